#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// Figures per lap for a table of laps: lap time, gap to the session's best lap, rank within the
// session, per channel minimum, maximum and mean; and per session the ideal lap, the sum of the best
// time of each sector.
//
// The caller chooses the laps: lap 0 (the whole session) is no lap here and should not be passed,
// nor laps that are not wanted in the ranking (an out lap, say). A lap whose time is not a number
// above 0 gets its channel figures but no rank, gap or sectors.
namespace LapStatistics {

struct LapInput {
    int session = 0;
    int lap = 0;
    double lapTime = 0.0; // seconds
    // The lap's values of each channel, in the order of the caller's channel names. Not a number
    // (NaN) marks a missing value.
    std::vector<std::span<const double>> channels;
    // Optional, as many as each other: the distance trace (LapDistance) and the seconds since the
    // lap's start. Without them the sectors are equal shares of the lap's time.
    std::span<const double> metres;
    std::span<const double> seconds;
};

struct ChannelFigures {
    double min;
    double max;
    double mean; // all three NaN for a channel with no value that is a number
};

struct LapRow {
    int session;
    int lap;
    double lapTime;
    double gapToBest; // seconds behind the session's best lap; NaN without a lap time
    int rank;         // 1 = fastest in the session, equal times share a rank; 0 without a lap time
    bool best;
    std::vector<ChannelFigures> channels;
};

enum class SectorBasis { Distance, Time };

struct IdealLap {
    int session;
    double time;                     // the sum of the best sector times; NaN without any timed lap
    std::vector<double> sectorTimes; // the best time of each sector
    std::vector<int> sectorLaps;     // the lap that set it
    SectorBasis basis;               // distance only when every timed lap of the session has a trace
};

struct Result {
    std::vector<LapRow> rows;    // in the order of the input
    std::vector<IdealLap> ideal; // one per session, in the order sessions first appear
    std::string error;           // why there is no result; empty when there is
};

// `sectors`: the number of sectors a lap is split into for the ideal lap, 1 to 1000. With a
// distance trace the boundaries are at k/N of that lap's own distance, each crossed at the time
// interpolated from its trace; the last sector ends at the lap time, so a lap's sectors add up to it.
Result Compute(std::span<const LapInput> laps, int sectors = 3);

} // namespace LapStatistics
