#pragma once

#include "session/TextLines.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// The time stamps of the lines from one line on, handed out a stretch of lines at a time and in
// order. Reading the stamps is most of a load's lap cutting and waits on memory: every other
// stretch is read on a second thread that keeps ahead of the caller, while the caller reads the
// stretches between and walks what it has. A stretch ends at the first line without a stamp;
// after it, and after the last line, come only empty stretches.
class StampStretches {
public:
    static constexpr std::size_t Lines = std::size_t(1) << 16;

    struct Stretch {
        std::vector<std::int32_t> stamps; // one a line read
        bool complete = false;            // every line of the stretch had a stamp
    };

    StampStretches(const TextLines& lines, int stampField, std::size_t begin);
    // Stops the second thread and waits for it.
    ~StampStretches();
    StampStretches(const StampStretches&) = delete;
    StampStretches& operator=(const StampStretches&) = delete;

    // The next stretch. Rethrows what reading it threw.
    Stretch Next();

private:
    // What the second thread read: a stretch, or the exception that ended its reading.
    struct Handed {
        Stretch stretch;
        std::exception_ptr failure;
    };

    Stretch Read(std::size_t index) const;
    std::size_t Count(std::size_t index) const;
    void ReadOddStretches();

    const TextLines& lines_;
    const int stampField_;
    const std::size_t begin_;
    const std::size_t stretches_; // how many stretches the lines make
    std::size_t next_ = 0;
    bool ended_ = false; // a stretch was incomplete: the rest are empty

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Handed> handed_; // the odd stretches read, in order
    bool stopping_ = false;
    std::thread worker_;
};
