/*
 * Turns a lap's speed channel into a distance trace and reads that trace in two other ways.
 * DistanceOf integrates speed over the lap's own time stamps, which go to LapDistance::Integrate
 * in milliseconds. It keeps the seconds list it read next to the resulting metres. DistanceAt
 * reads that trace at another channel's time stamps, and DeltaSeconds passes two traces to
 * TimeDelta::Compute. DistanceOf has to run first: the other two read only its Distance, and they
 * return null for one that carries an error, since its lists are then null.
 */
#include "analysis/LapTraces.h"

#include "analysis/TimeDelta.h"
#include "session/CLap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LapTraces {

Distance DistanceOf(const CLap& lap, const std::string& speedChannel, LapDistance::SpeedUnit unit) {
    Distance distance;
    const auto speed = lap.GetChannelValues(speedChannel);
    const auto seconds = lap.GetChannelTimes(speedChannel);
    // A missing list, counts that differ or fewer than two samples all end here, with an error
    // sentence and null lists.
    if (!speed || !seconds || speed->size() != seconds->size() || speed->size() < 2) {
        distance.error = "The lap has too few samples of " + speedChannel + " to measure its distance.";
        return distance;
    }
    // Only the integration takes milliseconds. The seconds list is kept unchanged for the result,
    // so metres and seconds stay one per speed sample.
    std::vector<double> stampsMs(seconds->size());
    std::transform(seconds->begin(), seconds->end(), stampsMs.begin(), [](double s) { return s * 1000.0; });
    LapDistance::Trace trace = LapDistance::Integrate(*speed, stampsMs, unit);
    if (!trace.error.empty()) {
        distance.error = trace.error;
        return distance;
    }
    distance.seconds = seconds;
    distance.metres = std::make_shared<const std::vector<double>>(std::move(trace.metres));
    distance.lastMetresPerSecond = trace.lastMetresPerSecond;
    return distance;
}

std::shared_ptr<const std::vector<double>> DistanceAt(const CLap& lap, const Distance& distance,
                                                      std::string_view channel) {
    if (!distance.metres || !distance.seconds || distance.metres->empty() ||
        distance.metres->size() != distance.seconds->size())
        return nullptr;
    const auto times = lap.GetChannelTimes(channel);
    if (!times)
        return nullptr;
    // This compares the shared lists by identity, not by content. A channel whose times are equal
    // but held in a separate list still takes the walk below.
    if (times == distance.seconds)
        return distance.metres; // the channel has a value wherever the speed has one
    const std::vector<double>& at = *distance.seconds;
    const std::vector<double>& metres = *distance.metres;
    auto keys = std::make_shared<std::vector<double>>();
    keys->reserve(times->size());
    std::size_t i = 0; // both time lists never decrease: one walk
    for (const double time : *times) {
        // The loop stops on the first speed sample at or after this time, so the time lies between
        // at[i-1] and at[i].
        while (i < at.size() && at[i] < time)
            ++i;
        // For example, with a first sample at 0.2 s and 3 m, a value at 0.1 s gets 1.5 m. A time
        // below 0 s clamps to 0 m.
        if (i == 0) // from the lap's start (0 s, 0 m) to the first speed sample
            keys->push_back(at.front() > 0.0 ? metres.front() * std::clamp(time / at.front(), 0.0, 1.0)
                                             : metres.front());
        else if (i == at.size())
            keys->push_back(metres.back() + distance.lastMetresPerSecond * (time - at.back()));
        else {
            // Two speed samples with the same time give a span of 0, and a share of 1 then takes
            // the later sample's distance. For example, samples at 1.0 s and 10 m and at 1.5 s and
            // 20 m give 14 m at 1.2 s.
            const double span = at[i] - at[i - 1];
            const double share = span > 0.0 ? (time - at[i - 1]) / span : 1.0;
            keys->push_back(metres[i - 1] + share * (metres[i] - metres[i - 1]));
        }
    }
    return keys;
}

// Returns null when either trace is missing or when TimeDelta rejects a lap; its error sentence is
// dropped.
std::shared_ptr<const std::vector<double>> DeltaSeconds(const Distance& reference, const Distance& lap) {
    if (!reference.metres || !reference.seconds || !lap.metres || !lap.seconds)
        return nullptr;
    TimeDelta::Result result =
        TimeDelta::Compute({*reference.metres, *reference.seconds}, {*lap.metres, *lap.seconds});
    if (!result.error.empty())
        return nullptr;
    return std::make_shared<const std::vector<double>>(std::move(result.seconds));
}

} // namespace LapTraces
