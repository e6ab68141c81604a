#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Laps found in one channel that follows the car's speed: the speed itself, or the motor's RPM where
// there is no speed channel.
//
// The channel is resampled onto a uniform time grid, cleared of short spikes (a running median),
// integrated into a distance (in the channel's own units) and looked at over that distance, where
// every lap looks alike whatever its pace: a slow lap is only lower, and a pit stop, a stretch at
// about zero, takes no room at all. The lap length is the first strong peak of the autocorrelation
// within the lap times allowed. Each boundary is then found by sliding a template (the signal around
// the line) over the place one lap length after the previous boundary, refined between samples by a
// parabola through the best match; where one side of the line does not look like a lap (a pit stop
// within reach, a slow lap) the other side alone may decide, where nothing matches there a wider
// search picks the chain up again, and where that fails too the boundary is placed one lap length
// on. The template is the signal one lap after lap 1's start at first, then the median of the
// boundaries found, twice over; last, the laps are tied to lap 1's start by lap 1's own signal.
// The cost is linear in the rows, and a few milliseconds for a ten-minute session.
//
// Where the line is cannot be seen in the signal: lap 1 starts at the row the caller gives (the laps
// start row), or without one where the car first moves.
namespace LapDetection {

struct Options {
    double gridHz = 20.0;            // the uniform grid, 2 to 1000 points a second
    double shortestLapSeconds = 5.0; // the lap times searched for, at the mean driving speed
    double longestLapSeconds = 120.0;
    double minRepeat = 0.5; // autocorrelation at the lap length needed to call the signal periodic
    double minMatch = 0.6;  // template match needed to take a boundary as found
    std::optional<std::size_t> lapOneRow; // the row (index into the values) where lap 1 begins
};

struct Boundary {
    double seconds;  // on the time stamps' axis
    std::size_t row; // the first row at or after it: the first row of the lap that begins there
    double match;    // the template match there; NaN at lap 1's start
    bool reckoned;   // nothing matched: placed one lap length after the previous boundary
};

struct Detection {
    bool found = false;
    // Why nothing is proposed, one sentence for the user; empty when found.
    std::string reason;
    // The autocorrelation at the lap length, and the median lap time found.
    double repeat = std::numeric_limits<double>::quiet_NaN();
    double typicalLapSeconds = std::numeric_limits<double>::quiet_NaN();
    // Lap 1 starts at the given row (otherwise where the car first moves).
    bool startFromRow = false;
    // Lap 1's start, then the end of each lap.
    std::vector<Boundary> boundaries;
    // The last time stamp, in seconds, when there is one.
    double endSeconds = std::numeric_limits<double>::quiet_NaN();

    std::vector<double> LapTimes() const;
};

// `stampsMs`: the rows' time stamps in milliseconds, as many as the values.
Detection Detect(std::span<const double> values, std::span<const double> stampsMs,
                 const Options& options = {});

// Where a lap starting at `row` begins, in seconds: halfway between the row's time stamp and the one
// before, as the line was crossed somewhere between them. NaN for a row past the stamps.
double RowStartSeconds(std::span<const double> stampsMs, std::size_t row);

} // namespace LapDetection
