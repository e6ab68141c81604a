#include "session/StampIndex.h"

#include "session/StampReader.h"

#include <algorithm>
#include <array>
#include <exception>
#include <thread>

namespace {

// Beyond this many lines without a stamp, or descents, a session is no case for a search (a
// column that is not a time stamp at all): the index gives up and keeps its memory small.
constexpr std::size_t MostPositions = std::size_t(1) << 16;
constexpr std::size_t TwoThreadsFrom = std::size_t(1) << 16; // lines

} // namespace

struct StampIndex::Part {
    bool usable = true;
    std::vector<std::size_t> withoutStamp;
    std::vector<std::size_t> descents;
    bool firstStamped = false; // the part's first line has a stamp
    std::int32_t firstStamp = 0;
    bool lastStamped = false; // the part's last line has a stamp
    std::int32_t lastStamp = 0;
};

StampIndex::Part StampIndex::ReadPart(const TextLines& lines, int field, std::size_t from, std::size_t to,
                                      std::int32_t* samples) {
    const StampReader::Reader readStamps = StampReader::Best();
    constexpr std::size_t Batch = 512;
    std::array<std::int32_t, Batch> stamps{};
    Part part;
    bool previousStamped = false; // line i − 1 has a stamp, `previous`
    std::int32_t previous = 0;
    auto line = lines.IteratorAt(from);
    for (std::size_t i = from; i < to;) {
        const std::size_t wanted = std::min(Batch, to - i);
        const std::size_t got = readStamps(line, wanted, field, stamps.data());
        for (std::size_t k = 0; k < got; ++k, ++i) {
            if (i % SampleStep == 0)
                samples[i / SampleStep] = stamps[k];
            if (i == from) {
                part.firstStamped = true;
                part.firstStamp = stamps[k];
            } else if (previousStamped && stamps[k] < previous) {
                part.descents.push_back(i);
            }
            previousStamped = true;
            previous = stamps[k];
        }
        if (got != wanted) {
            part.withoutStamp.push_back(i); // the reader stopped on it
            previousStamped = false;
            ++line;
            ++i;
        }
        if (part.withoutStamp.size() > MostPositions || part.descents.size() > MostPositions) {
            part.usable = false;
            return part;
        }
    }
    part.lastStamped = previousStamped;
    part.lastStamp = previous;
    return part;
}

StampIndex StampIndex::Read(const TextLines& lines, int field) {
    StampIndex index;
    index.lineCount_ = lines.size();
    index.field_ = field;
    // A second thread pays only on long sessions: starting one costs as much as reading a few
    // thousand lines.
    index.samples_.resize((lines.size() + SampleStep - 1) / SampleStep);
    const std::size_t middle = lines.size() >= TwoThreadsFrom ? lines.size() / 2 : lines.size();
    Part second;
    std::exception_ptr secondFailure;
    const auto readSecond = [&] {
        try {
            second = ReadPart(lines, field, middle, lines.size(), index.samples_.data());
        } catch (...) {
            secondFailure = std::current_exception();
        }
    };
    std::thread reader;
    if (middle < lines.size())
        reader = std::thread(readSecond);
    Part first;
    try {
        first = ReadPart(lines, field, 0, middle, index.samples_.data());
    } catch (...) {
        first.usable = false;
    }
    if (reader.joinable())
        reader.join();
    if (secondFailure || !first.usable || !second.usable)
        return index;

    index.withoutStamp_ = std::move(first.withoutStamp);
    index.withoutStamp_.insert(index.withoutStamp_.end(), second.withoutStamp.begin(),
                               second.withoutStamp.end());
    index.descents_ = std::move(first.descents);
    if (middle > 0 && first.lastStamped && second.firstStamped && second.firstStamp < first.lastStamp)
        index.descents_.push_back(middle);
    index.descents_.insert(index.descents_.end(), second.descents.begin(), second.descents.end());
    index.usable_ = true;
    return index;
}

std::size_t StampIndex::FirstAbove(const TextLines& lines, int field, std::size_t from, std::size_t to,
                                   std::int64_t limit) const {
    const auto stampAt = [&](std::size_t line) {
        auto it = lines.IteratorAt(line);
        std::int32_t stamp = 0;
        StampReader::Portable()(it, 1, field, &stamp);
        return stamp;
    };
    // First among the sampled lines inside [from, to), then among the lines between two samples.
    std::size_t low = (from + SampleStep - 1) / SampleStep;
    std::size_t high = (to + SampleStep - 1) / SampleStep;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (samples_[middle] > limit)
            high = middle;
        else
            low = middle + 1;
    }
    std::size_t lowLine = low > 0 ? std::max(from, (low - 1) * SampleStep + 1) : from;
    std::size_t highLine = std::min(to, low * SampleStep);
    while (lowLine < highLine) {
        const std::size_t middle = lowLine + (highLine - lowLine) / 2;
        if (stampAt(middle) > limit)
            highLine = middle;
        else
            lowLine = middle + 1;
    }
    return lowLine;
}

std::size_t StampIndex::FirstWithoutStamp(std::size_t from) const {
    const auto at = std::lower_bound(withoutStamp_.begin(), withoutStamp_.end(), from);
    return at == withoutStamp_.end() ? lineCount_ : *at;
}

bool StampIndex::RisesOver(std::size_t from, std::size_t to) const {
    // A descent on line `from` itself compares with a line outside the range.
    const auto at = std::upper_bound(descents_.begin(), descents_.end(), from);
    return at == descents_.end() || *at >= to;
}
