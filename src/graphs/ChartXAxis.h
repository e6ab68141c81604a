#pragma once

#include "analysis/LapTraces.h"

#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CLap;

// Where a graph's samples stand along the X axis: at their times, or over distance at the metres
// the lap had covered (integrated from its speed channel), so the same corner lines up across
// laps. A lap's distance is worked out once per redraw.
class ChartXAxis {
public:
    struct Speed {
        std::string channel = "Speed";
        LapDistance::SpeedUnit unit = LapDistance::SpeedUnit::KilometresPerHour;
    };

    ChartXAxis(bool overDistance, Speed speed) : overDistance_(overDistance), speed_(std::move(speed)) {}

    bool OverDistance() const { return overDistance_; }
    QString Title() const;
    // The keys of a channel's values: its times, or its metres; none when the lap has no distance.
    std::shared_ptr<const std::vector<double>> Keys(const CLap& lap, const std::string& channel);
    // The lap's distance, read at the first call (`error` says why there is none).
    const LapTraces::Distance& DistanceOf(const CLap& lap);

private:
    bool overDistance_;
    Speed speed_;
    std::unordered_map<const CLap*, LapTraces::Distance> distances_;
};
