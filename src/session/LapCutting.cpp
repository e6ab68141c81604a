#include "session/LapCutting.h"

#include "common/NumberConversion.h"
#include "session/CUtils.h"
#include "session/StampReader.h"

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
    // The stamps are read a batch of lines at a time; the walk ends at the first line without one.
    const StampReader::Reader readStamps = StampReader::Best();
    constexpr std::size_t Batch = 512;
    std::int32_t stamps[Batch];
    auto line = lines.IteratorAt(std::min(startRow, lines.size()));
    for (std::size_t i = startRow; i < lines.size();) {
        const std::size_t wanted = std::min(Batch, lines.size() - i);
        const std::size_t read = readStamps(line, wanted, stampField, stamps);
        for (std::size_t k = 0; k < read; ++k, ++i) {
            const std::int32_t stamp = stamps[k];
            const std::int64_t elapsed = std::int64_t(stamp) - lapStart;
            if (elapsed < std::numeric_limits<std::int32_t>::min() ||
                elapsed > std::numeric_limits<std::int32_t>::max())
                return laps;
            if (!dueKnown) {
                if (lapIndex > lapTimes.size())
                    return laps; // the lap times ran out
                const auto milliseconds = DueMilliseconds(lapTimes, lapIndex);
                if (!milliseconds)
                    return laps;
                due = *milliseconds;
                dueKnown = true;
            }
            if (elapsed > due) {
                laps.push_back({static_cast<std::int16_t>(lapIndex), collectedFrom, i});
                if (lapIndex == LastLapNumber)
                    return laps;
                ++lapIndex;
                dueKnown = false;
                collectedFrom = i;
                lapStart = stamp;
            }
        }
        if (read != wanted)
            return laps; // line i has no time stamp
    }
    return laps;
}

} // namespace LapCutting
