#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// Where lap 1 begins, found from the lap times the timing system gave.
//
// The car covers one lap's distance between two crossings of the line, whatever each lap's pace.
// Placed at the right start, the entered lap times put every crossing at the line, and the
// distance driven between them (the channel integrated over time: speed, or RPM where there is no
// speed) is the same for every lap. Placed anywhere else, they put the crossings at another point,
// and the laps' distances differ by where each lap lost or gained time between that point and the
// line. Each candidate start is scored by that difference, converted to seconds at each lap's mean
// pace: the RMS of the lap times measured between passes of the candidate's point minus the
// entered ones. How well the start can be told apart therefore depends on how much laps vary;
// laps driven alike leave the score flat.
namespace LapOneFinder {

struct Options {
    double stepSeconds = 0.01;   // the candidates' spacing: the timing system's resolution
    double coarseSeconds = 0.05; // first pass; the best places are looked at again at stepSeconds
    double searchSeconds = 600;  // lap 1 is looked for within this long after the first sample
    std::size_t candidates = 3;  // best places returned, each a local minimum of the score
};

struct Candidate {
    double seconds;    // lap 1's start on the time stamps' axis
    std::size_t row;   // the first row at or after it: lap 1's first row
    double rmsSeconds; // the match: RMS of measured minus entered lap times
};

struct Result {
    std::vector<Candidate> candidates; // best first; empty when nothing could be scored
    std::string reason;                // why there is none, one sentence for the user
};

// `values`: the channel that follows the car's speed; `stampsMs`: each value's time stamp, in
// milliseconds, ascending; `lapTimes`: the entered lap times in seconds, lap 1 first.
Result Find(std::span<const double> values, std::span<const double> stampsMs,
            std::span<const double> lapTimes, const Options& options = {});

} // namespace LapOneFinder
