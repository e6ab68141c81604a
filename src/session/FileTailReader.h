#pragma once

#include "session/TextLines.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

// Reads the tail of a file into a line builder's buffer and splits it, on a thread of its own,
// while the caller reads and splits the head: copying a large file from the page cache into fresh
// memory and splitting it is most of a load, and this puts the second core to half of it. Each
// thread splits the bytes it copied, while they are still in its cache. The destructor stops the
// thread and waits for it.
class FileTailReader {
public:
    struct Progress {
        std::size_t read = 0; // bytes of the tail
        bool done = false;    // the tail is read whole, or the file ended, or a read failed
        int error = 0;        // the failed read's errno, when done
    };

    // Reads from the tail's start to `end`. `fd` stays open while the reader lives; it is read
    // with pread, so the caller may read it too.
    FileTailReader(int fd, TextLines::Builder::Tail tail, std::size_t end);
    ~FileTailReader();
    FileTailReader(const FileTailReader&) = delete;
    FileTailReader& operator=(const FileTailReader&) = delete;

    // Waits until more than `known` bytes are read or the reading is done.
    Progress Wait(std::size_t known) const;
    // The tail split, once Wait said done: for the builder to join.
    TextLines::Builder::Tail Take();

private:
    static constexpr std::uint64_t DoneBit = std::uint64_t(1) << 63;

    void Read(int fd, std::size_t end);

    TextLines::Builder::Tail tail_;
    // The bytes read, with DoneBit once the reading ended: one value to wait on.
    std::atomic<std::uint64_t> state_{0};
    int error_ = 0; // written before DoneBit is set
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
