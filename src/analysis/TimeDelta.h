#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Time lost or gained against a reference lap, at equal distance: for every sample of a lap, its time
// since the lap's start minus the reference's time at the same distance (positive: slower than the
// reference so far). Every lap is at 0 m at its start (0 s), before its first sample; the reference's
// time at a distance is interpolated linearly from there and between its samples; where it stood
// still, the moment it got there counts. Before 0 m, beyond the reference's last distance, and for a
// sample whose distance or time is not a number, the difference is NaN.
namespace TimeDelta {

struct Lap {
    std::span<const double> metres;  // since the lap's start, non-decreasing (LapDistance::Integrate)
    std::span<const double> seconds; // since the lap's start, one per distance
};

struct Result {
    std::vector<double> seconds; // one per sample of the lap; empty when `error` is set
    std::string error;           // why there is no result, one sentence for the user
};

Result Compute(const Lap& reference, const Lap& lap);

// The reference's time at `metres`; NaN below 0 m or past its last distance. The reference must be
// valid (Compute checks it).
double TimeAtDistance(const Lap& reference, double metres);

// Seconds since the first time stamp, from time stamps in milliseconds.
std::vector<double> SecondsSinceStart(std::span<const double> stampsMs);

// The position of the smallest lap time above 0 (the first of equal ones); nothing when no time is
// a number above 0.
std::optional<std::size_t> FastestLap(std::span<const double> lapTimes);

} // namespace TimeDelta
