#include "session/LapCutting.h"

#include "common/NumberConversion.h"
#include "session/CUtils.h"
#include "session/StampStretches.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace LapCutting {
namespace {

constexpr std::size_t LastLapNumber = static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max());

// Lap `index`'s time in milliseconds, cut down to tenths; none for an empty or wordy lap time.
std::optional<std::int32_t> DueMilliseconds(const LapTimesList& lapTimes, std::size_t index) {
    const auto seconds = NumberConversion::ToDouble(lapTimes[index - 1]);
    if (!seconds)
        return std::nullopt;
    return NumberConversion::RoundToInt32(CUtils::RoundDown(*seconds) * 1000);
}

} // namespace

std::vector<LapSpan> Cut(const TextLines& lines, int stampField, std::size_t startRow,
                         std::int32_t firstStamp, const LapTimesList& lapTimes) {
    std::vector<LapSpan> laps;
    std::size_t lapIndex = 1;
    std::size_t collectedFrom = startRow;
    std::int32_t lapStart = firstStamp;
    std::int32_t due = 0;
    bool dueKnown = false; // `due` holds lap lapIndex's time
    // False when the walk ends at line `i`, whose stamp is `stamp`.
    const auto walk = [&](std::size_t i, std::int32_t stamp) {
        const std::int64_t elapsed = std::int64_t(stamp) - lapStart;
        if (elapsed < std::numeric_limits<std::int32_t>::min() ||
            elapsed > std::numeric_limits<std::int32_t>::max())
            return false;
        if (!dueKnown) {
            if (lapIndex > lapTimes.size())
                return false; // the lap times ran out
            const auto milliseconds = DueMilliseconds(lapTimes, lapIndex);
            if (!milliseconds)
                return false;
            due = *milliseconds;
            dueKnown = true;
        }
        if (elapsed > due) {
            laps.push_back({static_cast<std::int16_t>(lapIndex), collectedFrom, i});
            if (lapIndex == LastLapNumber)
                return false;
            ++lapIndex;
            dueKnown = false;
            collectedFrom = i;
            lapStart = stamp;
        }
        return true;
    };

    // The walk ends at the first line without a stamp, as if every stamp were read in turn.
    StampStretches stretches(lines, stampField, startRow);
    for (std::size_t i = std::min(startRow, lines.size());;) {
        const StampStretches::Stretch stretch = stretches.Next();
        for (const std::int32_t stamp : stretch.stamps) {
            if (!walk(i, stamp))
                return laps;
            ++i;
        }
        if (!stretch.complete)
            return laps; // line i has no time stamp, or the lines ran out
    }
}

} // namespace LapCutting
