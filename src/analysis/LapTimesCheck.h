#pragma once

#include <span>
#include <string>
#include <vector>

// The lap times the user entered, held against the lap boundaries found in the signal
// (LapDetection): a lap whose entered end lies more than a tolerance from the nearest boundary found,
// and lap times that add up to more than the recording holds. Warnings are plain sentences.
namespace LapTimesCheck {

struct LapCheck {
    int lap;           // from 1
    double endSeconds; // where the entered times put the lap's end
    // The entered end minus the nearest boundary found, in seconds; NaN when there is none to compare
    // with (nothing found, or the lap ends past the recording).
    double offsetSeconds;
    std::string warning; // empty when the lap is fine
};

struct Report {
    std::vector<LapCheck> laps;
    double overrunSeconds = 0.0; // how far the lap times run past the recording's end; 0 when not
    std::string overrunWarning;

    // Every warning, the laps' in order, then the overrun.
    std::vector<std::string> Warnings() const;
};

// Lap k ends at `startSeconds` plus the first k lap times. `boundarySeconds`: where the signal puts
// the boundaries, ascending; `endSeconds`: the recording's last time stamp. The laps end at the first
// lap time that is not a number (or would put the end out of reach), as lap cutting ends there; with a
// start that is not a number there is nothing to check.
Report Check(double startSeconds, std::span<const double> lapTimes, std::span<const double> boundarySeconds,
             double endSeconds, double toleranceSeconds = 0.3);

// Seconds with two decimals and "." whatever the locale; "not a number", "infinite" or "minus
// infinite" for a value that is not a finite number.
std::string FormatSeconds(double seconds);

} // namespace LapTimesCheck
