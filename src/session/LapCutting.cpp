#include "session/LapCutting.h"

#include "common/NumberConversion.h"
#include "session/CUtils.h"
#include "session/StampReader.h"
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

// The stamp of line `index`, which has one.
std::int32_t StampAt(const TextLines& lines, int stampField, std::size_t index) {
    auto line = lines.IteratorAt(index);
    std::int32_t stamp = 0;
    StampReader::Portable()(line, 1, stampField, &stamp);
    return stamp;
}

// The walk's laps where lines [startRow, end) all have stamps that never go down and line `end`
// has none (or is past the last). Lap k's end is looked for from the line after lap k − 1's end
// (lap 1's from the start row itself): the first line there whose stamp is more than the lap's
// time above the lap's first stamp. Lines before it are no further from the lap's first stamp, so
// none of them would have ended the walk by leaving 32 bits either.
std::vector<LapSpan> Search(const TextLines& lines, int stampField, std::size_t startRow, std::size_t end,
                            std::int32_t firstStamp, const LapTimesList& lapTimes, const StampIndex& index) {
    std::vector<LapSpan> laps;
    std::size_t from = startRow;
    std::size_t lookFrom = startRow;
    std::int32_t lapStart = firstStamp;
    for (std::size_t lapIndex = 1;; ++lapIndex) {
        if (lookFrom >= end || lapIndex > lapTimes.size())
            return laps;
        const auto due = DueMilliseconds(lapTimes, lapIndex);
        if (!due)
            return laps;
        // The lap ends at the first line above its first stamp plus its time.
        const std::size_t low =
            index.FirstAbove(lines, stampField, lookFrom, end, std::int64_t(lapStart) + *due);
        if (low == end)
            return laps; // the stamps end inside the lap
        const std::int32_t stamp = StampAt(lines, stampField, low);
        if (std::int64_t(stamp) - lapStart > std::numeric_limits<std::int32_t>::max())
            return laps;
        laps.push_back({static_cast<std::int16_t>(lapIndex), from, low});
        if (lapIndex == LastLapNumber)
            return laps;
        from = low;
        lookFrom = low + 1;
        lapStart = stamp;
    }
}

} // namespace

std::vector<LapSpan> Cut(const TextLines& lines, int stampField, std::size_t startRow,
                         std::int32_t firstStamp, const LapTimesList& lapTimes, const StampIndex* index) {
    if (index && index->Usable() && index->Describes(lines, stampField) && startRow < lines.size()) {
        const std::size_t end = index->FirstWithoutStamp(startRow);
        if (end > startRow && index->RisesOver(startRow, end) &&
            StampAt(lines, stampField, startRow) == firstStamp)
            return Search(lines, stampField, startRow, end, firstStamp, lapTimes, *index);
    }
    return Walk(lines, stampField, startRow, firstStamp, lapTimes);
}

std::vector<LapSpan> Walk(const TextLines& lines, int stampField, std::size_t startRow,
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
