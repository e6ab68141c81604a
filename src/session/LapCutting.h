#pragma once

#include "session/SessionLinks.h"
#include "session/StampIndex.h"
#include "session/TextLines.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Cutting a session's lines into laps, as a function of the lines alone. Lap k (from 1) begins at
// the first row of the walk (the laps start row) or where lap k − 1 ended, and is complete at the
// first line whose time since the lap's first row is strictly greater than lap k's time cut down
// to tenths of a second. The walk ends, keeping the laps made so far, at the first line without a
// time stamp, when the lap times run out, at a lap time that is not a number, when the elapsed
// time leaves 32 bits, or at lap 32767. A lap may hold any number of rows (a 40 s lap logged at
// 1,000 samples a second has 40,000).
//
// Where the stamps from the start row to the first line without one never go down, a lap's end is
// the first line past its own first line whose stamp is more than the lap's time above it: it is
// found by a search over those lines, which gives the walk's laps while reading a few stamps a lap.
namespace LapCutting {

struct LapSpan {
    std::int16_t lapNumber;
    std::size_t from; // first line of the lap
    std::size_t to;   // the line that completed it (not part of the lap)
};

// `firstStamp` is the time stamp of line `startRow`, which the caller has read (its failure ends
// lap cutting before any lap). With an `index` of these lines and field, laps are found by a
// search where the stamps allow it; without one every stamp is walked.
std::vector<LapSpan> Cut(const TextLines& lines, int stampField, std::size_t startRow,
                         std::int32_t firstStamp, const LapTimesList& lapTimes,
                         const StampIndex* index = nullptr);

// The same laps, always by walking every stamp (tests compare both ways).
std::vector<LapSpan> Walk(const TextLines& lines, int stampField, std::size_t startRow,
                          std::int32_t firstStamp, const LapTimesList& lapTimes);

} // namespace LapCutting
