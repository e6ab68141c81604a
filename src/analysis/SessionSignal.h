#pragma once

#include "analysis/LapDetection.h"
#include "analysis/LapTimesCheck.h"
#include "session/SessionLinks.h"

#include <memory>
#include <string>
#include <vector>

class CLap;

// Lap detection and the lap times check on a whole session (its lap 0), for the dialogs and the
// laps list: the channel is the speed channel when the session has it, else RPM.
namespace SessionSignal {

// The channel laps are found in; empty when the session has neither.
std::string Channel(const CLap& wholeSession, const std::string& speedChannel);

// The channel's values and their time stamps in milliseconds, as many as each other; read once
// for a detection and the check held against it.
struct Signal {
    std::string channel; // empty when the session has neither channel
    std::shared_ptr<const std::vector<double>> values;
    std::vector<double> stampsMs;
};
Signal Read(const CLap& wholeSession, const std::string& speedChannel);

LapDetection::Detection Detect(const Signal& signal, const std::string& speedChannel, bool fromFirstRow);
LapTimesCheck::Report Check(const Signal& signal, const LapTimesList& lapTimes,
                            const LapDetection::Detection& detection);

// Laps found in the session. With `fromFirstRow`, lap 1 begins at the session lap's first row
// (the laps start row, when it is set); otherwise where the car first moves.
LapDetection::Detection Detect(const CLap& wholeSession, const std::string& speedChannel, bool fromFirstRow);

// The entered lap times held against a detection made with `fromFirstRow` (lap 1 begins at the
// session lap's first row). Without a detection that found laps, a report with no warning.
LapTimesCheck::Report Check(const CLap& wholeSession, const std::string& speedChannel,
                            const LapTimesList& lapTimes, const LapDetection::Detection& detection);

// Detected lap times as the lap times list holds them and the file stores them (StoredLapTime).
LapTimesList LapTimes(const LapDetection::Detection& detection);

} // namespace SessionSignal
