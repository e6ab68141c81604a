#include "analysis/LapTimesCheck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace LapTimesCheck {

std::string FormatSeconds(double seconds) {
    if (std::isnan(seconds))
        return "not a number";
    if (std::isinf(seconds))
        return seconds > 0 ? "infinite" : "minus infinite";
    // Room for the largest double written out in full (309 digits), its sign, point and decimals.
    char text[320];
    const auto result = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 2);
    return std::string(text, result.ptr) + " s";
}

std::vector<std::string> Report::Warnings() const {
    std::vector<std::string> warnings;
    for (const LapCheck& lap : laps)
        if (!lap.warning.empty())
            warnings.push_back(lap.warning);
    if (!overrunWarning.empty())
        warnings.push_back(overrunWarning);
    return warnings;
}

Report Check(double startSeconds, std::span<const double> lapTimes, std::span<const double> boundarySeconds,
             double endSeconds, double toleranceSeconds) {
    Report report;
    if (!std::isfinite(startSeconds))
        return report; // no lap can be placed
    double end = startSeconds;
    for (std::size_t i = 0; i < lapTimes.size(); ++i) {
        // Lap cutting stops at a lap time that is not a number, and so does the check; so does a sum
        // too large to add up.
        if (!std::isfinite(end + lapTimes[i]))
            break;
        end += lapTimes[i];
        LapCheck check{static_cast<int>(i + 1), end, std::numeric_limits<double>::quiet_NaN(), {}};
        if (end <= endSeconds && !boundarySeconds.empty()) {
            const auto after = std::lower_bound(boundarySeconds.begin(), boundarySeconds.end(), end);
            double nearest = after == boundarySeconds.end() ? boundarySeconds.back() : *after;
            if (after != boundarySeconds.begin() && end - *(after - 1) < std::abs(nearest - end))
                nearest = *(after - 1);
            check.offsetSeconds = end - nearest;
            if (std::abs(check.offsetSeconds) > toleranceSeconds)
                check.warning = "The end of this lap is " + FormatSeconds(std::abs(check.offsetSeconds)) +
                                " from where the signal says the lap ends.";
        }
        report.laps.push_back(std::move(check));
    }
    // Less than half a hundredth past the end reads as 0.00 s: no warning for that.
    if (std::isfinite(endSeconds) && end - endSeconds >= 0.005) {
        report.overrunSeconds = end - endSeconds;
        report.overrunWarning =
            "The lap times run " + FormatSeconds(report.overrunSeconds) + " past the end of the recording.";
    }
    return report;
}

} // namespace LapTimesCheck
