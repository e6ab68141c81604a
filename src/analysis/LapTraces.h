#pragma once

#include "analysis/LapDistance.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLap;

// A lap's distance and its time lost against another lap, for charts drawn over distance: the
// distance at every value of any channel (the speed channel's trace, read at that channel's times),
// and the time difference at every sample of the speed channel.
namespace LapTraces {

struct Distance {
    // Seconds since the lap began and metres from 0 m there, one per speed sample; none when `error`
    // is set.
    std::shared_ptr<const std::vector<double>> seconds;
    std::shared_ptr<const std::vector<double>> metres;
    double lastMetresPerSecond = 0.0; // the speed at the last sample, carried on to the lap's end
    std::string error;                // why the lap has no distance, one sentence for the user
};

// Integrated from the speed channel over the lap's own time stamps, from the lap's start.
Distance DistanceOf(const CLap& lap, const std::string& speedChannel, LapDistance::SpeedUnit unit);

// The distance at each of the channel's values (as CLap::GetChannelValues gives them): the trace
// at the value's time, linear between speed samples and from 0 m at the lap's start to its first
// one, and after the last one on at the speed there.
std::shared_ptr<const std::vector<double>> DistanceAt(const CLap& lap, const Distance& distance,
                                                      std::string_view channel);

// The lap's time minus the reference's at the same distance, at each of the lap's speed samples
// (above zero: slower than the reference so far); NaN where the reference never got that far.
std::shared_ptr<const std::vector<double>> DeltaSeconds(const Distance& reference, const Distance& lap);

} // namespace LapTraces
