/*
 * Finds the channel that laps are found in, reads it once from the whole session into a Signal,
 * and runs lap detection and the lap times check on it. The CLap overloads read the signal afresh
 * and pass it on to the Signal overloads, so a caller that does both can read once and hand the
 * same Signal to each. Check turns the entered texts into seconds, takes the boundary times from
 * the detection, and starts lap 1 at the signal's first row. LapTimes turns detected durations
 * into the stored texts.
 */
#include "analysis/SessionSignal.h"

#include "analysis/StoredLapTime.h"
#include "common/NumberConversion.h"
#include "session/CLap.h"
#include "session/ChannelField.h"

#include <cmath>
#include <vector>

namespace SessionSignal {

std::string Channel(const CLap& wholeSession, const std::string& speedChannel) {
    const auto& map = wholeSession.ChannelMapping();
    if (!map)
        return {};
    // The speed channel is tried first, then RPM, and an empty speed name is skipped. A name
    // counts only if ChannelField finds it in the session's channel mapping.
    for (const std::string& name : {speedChannel, std::string("RPM")})
        if (!name.empty() && ChannelField(*map, name))
            return name;
    return {};
}

Signal Read(const CLap& wholeSession, const std::string& speedChannel) {
    Signal signal;
    signal.channel = Channel(wholeSession, speedChannel);
    if (signal.channel.empty())
        return signal;
    const auto values = wholeSession.GetChannelValues(signal.channel);
    const auto seconds = wholeSession.GetChannelTimes(signal.channel);
    // On failure the channel name stays set while values stays null and stampsMs stays empty, so
    // Detect reports too few samples rather than a missing channel.
    if (!values || !seconds || seconds->size() != values->size())
        return signal;
    signal.values = values;
    signal.stampsMs.reserve(seconds->size());
    // The stamps are converted to milliseconds because LapDetection::Detect and RowStartSeconds
    // take them in that unit.
    for (const double time : *seconds)
        signal.stampsMs.push_back(time * 1000.0);
    return signal;
}

LapDetection::Detection Detect(const CLap& wholeSession, const std::string& speedChannel, bool fromFirstRow) {
    return Detect(Read(wholeSession, speedChannel), speedChannel, fromFirstRow);
}

LapDetection::Detection Detect(const Signal& signal, const std::string& speedChannel, bool fromFirstRow) {
    if (signal.channel.empty()) {
        LapDetection::Detection none;
        none.reason =
            "The session has no channel \"" + speedChannel + "\" and no channel \"RPM\" to find laps in.";
        return none;
    }
    if (!signal.values || signal.values->size() < 2) {
        LapDetection::Detection none;
        none.reason = "The session has too few samples of " + signal.channel + " to find laps in.";
        return none;
    }
    LapDetection::Options options;
    // Row 0 is the signal's first row; without fromFirstRow, the Options default is kept.
    if (fromFirstRow)
        options.lapOneRow = 0;
    return LapDetection::Detect(*signal.values, signal.stampsMs, options);
}

LapTimesCheck::Report Check(const CLap& wholeSession, const std::string& speedChannel,
                            const LapTimesList& lapTimes, const LapDetection::Detection& detection) {
    // This test comes before Read, so a detection that found nothing costs no channel read.
    if (!detection.found || detection.boundaries.empty())
        return {};
    return Check(Read(wholeSession, speedChannel), lapTimes, detection);
}

LapTimesCheck::Report Check(const Signal& signal, const LapTimesList& lapTimes,
                            const LapDetection::Detection& detection) {
    // With no stamps there is no row 0 to start lap 1 at.
    if (!detection.found || detection.boundaries.empty() || signal.stampsMs.empty())
        return {};
    std::vector<double> times;
    // For example, entries "14.63", "x", "15.02" give a single lap time; the third entry is never
    // checked.
    for (const auto& text : lapTimes) {
        const auto time = NumberConversion::ToDouble(text);
        if (!time)
            break; // lap cutting stops at the first lap time that is not a number
        times.push_back(*time);
    }
    std::vector<double> boundaries;
    for (const auto& boundary : detection.boundaries)
        boundaries.push_back(boundary.seconds);
    // The check's tolerance keeps its default, and detection.endSeconds serves as the recording's
    // end for the overrun warning.
    return LapTimesCheck::Check(LapDetection::RowStartSeconds(signal.stampsMs, 0), times, boundaries,
                                detection.endSeconds);
}

LapTimesList LapTimes(const LapDetection::Detection& detection) {
    LapTimesList list;
    // A detected time that FromSeconds rejects still adds an entry, an empty one, so the list
    // keeps one entry per detected lap.
    for (const double seconds : detection.LapTimes())
        list.push_back(StoredLapTime::FromSeconds(seconds));
    return list;
}

} // namespace SessionSignal
