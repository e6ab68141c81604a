#include "session/LapCuttingNotes.h"

#include "common/Excerpt.h"
#include "common/NumberConversion.h"
#include "session/CUtils.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace LapCuttingNotes {
namespace {

const std::string NoLap = "No lap was cut: ";

std::string Line(std::size_t index) {
    return "line " + std::to_string(index + 1);
}

// A line of samples: its first field is a number other than 0.
bool IsSample(std::string_view line) {
    const auto first = NumberConversion::ToDouble(CUtils::GetFieldVal(line, 0).value_or(""));
    return first && *first != 0;
}

std::string Seconds(double milliseconds) {
    return NumberConversion::FormatNumber(milliseconds / 1000) + " s";
}

} // namespace

std::string WhyNoLap(const TextLines& lines, std::optional<int> stampField, std::string_view stampChannel,
                     std::size_t startRow, const LapTimesList& lapTimes) {
    if (lapTimes.empty())
        return {};
    if (!stampField)
        return NoLap + "the time stamp channel '" + Excerpt(stampChannel) + "' is not in the file.";
    if (startRow >= lines.size())
        return NoLap + "the laps start row lies past the recording.";
    const auto seconds = NumberConversion::ToDouble(lapTimes.front());
    const auto due =
        seconds ? NumberConversion::RoundToInt32(CUtils::RoundDown(*seconds) * 1000) : std::nullopt;
    if (!due)
        return NoLap + "lap 1's time '" + Excerpt(lapTimes.front()) + "' is not a time in seconds.";
    const std::string lapOne = "lap 1's time of " + Excerpt(lapTimes.front()) + " s";

    // The walk of lap cutting up to the end of lap 1, reading each time stamp as it does.
    std::optional<std::int32_t> first;
    std::optional<std::int32_t> previous;
    std::optional<std::size_t> backAt; // the first line whose stamp is below the one before
    std::int32_t backFrom = 0;
    std::int32_t backTo = 0;
    std::optional<std::int32_t> latest; // the latest stamp of a sample
    for (std::size_t i = startRow; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        std::int32_t stamp = 0; // an empty line reads 0
        if (!line.empty()) {
            const auto text = CUtils::GetFieldVal(line, *stampField);
            if (!text || text->empty())
                return NoLap + Line(i) + " has no time stamp (channel '" + Excerpt(stampChannel) + "').";
            const auto value = NumberConversion::ToDouble(*text);
            if (!value)
                return NoLap + "the time stamp on " + Line(i) + ", '" + Excerpt(*text) +
                       "', is not a number.";
            const auto whole = NumberConversion::RoundToInt32(*value);
            if (!whole)
                return NoLap + "the time stamp on " + Line(i) + ", " + Excerpt(*text) +
                       " ms, is beyond the range of time stamps, -2147483648 to 2147483647 ms (24.8 days).";
            stamp = *whole;
        }
        if (!first)
            first = stamp;
        const std::int64_t elapsed = std::int64_t(stamp) - *first;
        if (elapsed > std::numeric_limits<std::int32_t>::max() ||
            elapsed < std::numeric_limits<std::int32_t>::min())
            return NoLap + "the time stamp on " + Line(i) +
                   " is more than 24.8 days from the laps start row's.";
        if (elapsed > *due)
            return {}; // lap 1 ends here
        // How the stamps ran is told from the samples alone: the lines after them (a first field
        // of 0, as lap 0's time leaves out) read 0 and would look like a step back.
        if (!IsSample(line))
            continue;
        if (previous && stamp < *previous && !backAt) {
            backAt = i;
            backFrom = *previous;
            backTo = stamp;
        }
        previous = stamp;
        latest = latest ? std::max(*latest, stamp) : stamp;
    }
    if (backAt)
        return NoLap + "the time stamps go back on " + Line(*backAt) + " (from " + std::to_string(backFrom) +
               " ms to " + std::to_string(backTo) +
               " ms), and the time since the laps start row never passes " + lapOne + ".";
    if (!latest || *latest == *first)
        return NoLap + "the time stamps do not advance: every line from the laps start row on reads " +
               std::to_string(*first) + " ms.";
    return NoLap + "the recording from the laps start row lasts " + Seconds(double(*latest) - *first) +
           ", not more than " + lapOne + ".";
}

std::string LapTimeNote(std::string_view lapTime) {
    const auto seconds = NumberConversion::ToDouble(lapTime);
    if (!seconds)
        return {}; // cutting stops before such a lap: it is never listed
    const std::string time = "The lap time " + Excerpt(lapTime) + " s";
    if (*seconds < 0)
        return time + " is below 0 s: the lap ends where it begins and holds no rows.";
    if (CUtils::RoundDown(*seconds) <= 0)
        return time + (*seconds > 0 ? " is cut down to tenths of a second, 0.0 s" : " is not above 0 s") +
               ": the lap ends at the first time stamp after its first row's.";
    return {};
}

} // namespace LapCuttingNotes
