#pragma once

#include "session/TextLines.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What lap cutting needs to know of a session's time stamps to find a lap's end by a search
// instead of reading every stamp: which lines have no stamp and where a stamp is smaller than the
// one on the line before. Every line is read once (two threads, half the lines each); after that
// lap cutting reads about log2(64) stamps a lap, however often the laps are cut again (a new
// laps start row re-cuts every lap). Stamps are read as lap cutting reads them (StampReader).
class StampIndex {
public:
    // Reads the stamps of field `field` of every line. A session with very many lines without a
    // stamp, or whose stamps go down very often, gets an index that is not Usable: the walk stays.
    static StampIndex Read(const TextLines& lines, int field);

    bool Usable() const { return usable_; }
    // The index was read from these lines (by their count) and field.
    bool Describes(const TextLines& lines, int field) const {
        return lines.size() == lineCount_ && field == field_;
    }
    // The first line at or after `from` without a stamp; the number of lines when there is none.
    std::size_t FirstWithoutStamp(std::size_t from) const;
    // True when no stamp of lines [from, to) is smaller than the stamp before it.
    bool RisesOver(std::size_t from, std::size_t to) const;
    // The first line of [from, to) whose stamp is above `limit`; `to` when there is none. Lines
    // [from, to) must all have stamps, rising (as RisesOver tells), in the lines the index was read
    // from. Reads a few stamps near each other: the rest of the search runs on the stamps of every
    // SampleStep-th line, kept from the reading.
    std::size_t FirstAbove(const TextLines& lines, int field, std::size_t from, std::size_t to,
                           std::int64_t limit) const;

    static constexpr std::size_t SampleStep = 64;

private:
    struct Part; // what one thread read of its lines
    static Part ReadPart(const TextLines& lines, int field, std::size_t from, std::size_t to,
                         std::int32_t* samples);

    bool usable_ = false;
    std::size_t lineCount_ = 0;
    int field_ = 0;
    std::vector<std::size_t> withoutStamp_; // ascending
    std::vector<std::size_t> descents_;     // lines whose stamp is below the line before's, ascending
    std::vector<std::int32_t> samples_;     // the stamp of every SampleStep-th line (from line 0)
};
