#include "session/LapCutting.h"

#include "common/NumberConversion.h"
#include "session/CUtils.h"
#include "session/StampReader.h"

#include <algorithm>
#include <functional>
#include <future>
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

// The time stamps of `count` lines from `begin` on, up to the first line without one.
struct Stretch {
    std::vector<std::int32_t> stamps;
    std::size_t read = 0;
    bool complete = false; // every line of the stretch had a stamp
};

constexpr std::size_t StretchLines = std::size_t(1) << 16;

Stretch ReadStretch(const TextLines& lines, int stampField, std::size_t begin, std::size_t count) {
    const StampReader::Reader readStamps = StampReader::Best();
    constexpr std::size_t Batch = 512;
    Stretch stretch;
    stretch.stamps.resize(count);
    auto line = lines.IteratorAt(begin);
    while (stretch.read < count) {
        const std::size_t wanted = std::min(Batch, count - stretch.read);
        const std::size_t got = readStamps(line, wanted, stampField, stretch.stamps.data() + stretch.read);
        stretch.read += got;
        if (got != wanted)
            return stretch;
    }
    stretch.complete = true;
    return stretch;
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

    // Reading the stamps is most of the work, and waits on memory: two stretches of lines are read
    // at a time, one on a second thread, and then walked in order. The walk ends at the first line
    // without a stamp, as if every stamp were read in turn.
    const std::size_t end = lines.size();
    for (std::size_t i = std::min(startRow, end); i < end;) {
        const std::size_t firstCount = std::min(StretchLines, end - i);
        const std::size_t secondBegin = i + firstCount;
        const std::size_t secondCount = std::min(StretchLines, end - secondBegin);
        std::future<Stretch> firstRead;
        if (secondCount > 0)
            firstRead =
                std::async(std::launch::async, ReadStretch, std::cref(lines), stampField, i, firstCount);
        const Stretch second =
            secondCount > 0 ? ReadStretch(lines, stampField, secondBegin, secondCount) : Stretch{};
        const Stretch first =
            firstRead.valid() ? firstRead.get() : ReadStretch(lines, stampField, i, firstCount);
        for (const Stretch* stretch : {&first, &second}) {
            for (std::size_t k = 0; k < stretch->read; ++k, ++i)
                if (!walk(i, stretch->stamps[k]))
                    return laps;
            if (!stretch->complete)
                return laps; // line i has no time stamp, or the lines ran out
        }
    }
    return laps;
}

} // namespace LapCutting
