/*
 * Keys picks between a channel's times and its metres; metres come through DistanceOf, which
 * caches each lap's distance by the lap's address, so later calls for the same lap reuse the first
 * result.
 */
#include "graphs/ChartXAxis.h"

#include "session/CLap.h"

QString ChartXAxis::Title() const {
    return overDistance_ ? QStringLiteral("Metres") : QStringLiteral("Seconds");
}

const LapTraces::Distance& ChartXAxis::DistanceOf(const CLap& lap) {
    auto found = distances_.find(&lap);
    if (found == distances_.end()) {
        LapTraces::Distance distance;
        try {
            // A read that throws is stored as a distance with only `error` set, so a failing lap
            // is cached as well and not read again on later calls.
            distance = LapTraces::DistanceOf(lap, speed_.channel, speed_.unit);
        } catch (const std::exception& error) {
            distance.error = error.what();
        }
        found = distances_.emplace(&lap, std::move(distance)).first;
    }
    return found->second;
}

std::shared_ptr<const std::vector<double>> ChartXAxis::Keys(const CLap& lap, const std::string& channel) {
    if (!overDistance_)
        return lap.GetChannelTimes(channel);
    return LapTraces::DistanceAt(lap, DistanceOf(lap), channel);
}
