#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A lap's distance trace from its speed samples and their time stamps, in metres: the trapezoids
// between consecutive samples, one distance per sample. The time stamps count from the lap's start,
// where the trace is at 0 m: a lap's first sample lies some time after its start (one sample interval,
// more when its first rows have no speed), and the car covers that stretch at the first sample's
// speed, so laps logged at any rate measure the same distance to the same moment.
//
// The trace never goes back, so it can be searched (TimeDelta, LapStatistics):
//   - a speed that is not a number (NaN, infinite) counts as the last valid one, 0 before any;
//   - a negative speed (a sensor offset at standstill) counts as 0;
//   - a step whose time stamp goes back or repeats adds nothing; the next step is measured from that
//     stamp;
//   - a sample whose time stamp is not a number is passed over: it gets the distance so far;
//   - a distance too large to add up (not finite) is refused.
namespace LapDistance {

enum class SpeedUnit { KilometresPerHour, MetresPerSecond, MilesPerHour };

// "km/h", "m/s" or "mph", letter case ignored (ASCII), blanks around allowed; nothing for another text.
std::optional<SpeedUnit> ParseSpeedUnit(std::string_view text);
double MetresPerSecond(SpeedUnit unit); // one unit of speed in m/s

struct Trace {
    std::vector<double> metres; // one per sample; empty when `error` is set
    // The speed as counted at the last sample, in metres per second: the car carries it on to the
    // lap's end when the last rows have no speed.
    double lastMetresPerSecond = 0.0;
    std::string error; // why there is no trace, one sentence for the user; empty when there is
};

// `stampsMs`: the samples' time stamps in milliseconds since the lap's start. Speed and stamps must
// be as many.
Trace Integrate(std::span<const double> speed, std::span<const double> stampsMs, SpeedUnit unit);
Trace Integrate(std::span<const double> speed, std::span<const double> stampsMs, std::string_view unit);

} // namespace LapDistance
