#include "graphs/ChartData.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>

namespace {

// The objects made for each vector while they live; a dead entry goes at a later look-up. Values
// read ahead on another thread are looked up there too.
template <typename Value> class ValuesCache {
public:
    std::shared_ptr<const ChartValues> Find(const std::shared_ptr<const std::vector<Value>>& values,
                                            const std::function<std::shared_ptr<const ChartValues>()>& make) {
        const std::lock_guard lock(mutex_);
        if (auto found = entries_.find(values.get()); found != entries_.end()) {
            if (auto alive = found->second.lock())
                return alive; // it holds the vector: the address cannot have been reused
        }
        if (++lookups_ % 64 == 0)
            std::erase_if(entries_, [](const auto& entry) { return entry.second.expired(); });
        auto made = make();
        entries_[values.get()] = made;
        return made;
    }

private:
    std::mutex mutex_;
    std::map<const void*, std::weak_ptr<const ChartValues>> entries_;
    unsigned lookups_ = 0;
};

float Narrow(double value, bool up) {
    // A span stays a span in single precision: the low end rounded down, the high end up.
    constexpr double Largest = std::numeric_limits<float>::max();
    if (std::isinf(value))
        return static_cast<float>(value);
    const double clamped = std::clamp(value, -Largest, Largest);
    const auto narrow = static_cast<float>(clamped);
    if (up && static_cast<double>(narrow) < clamped)
        return std::nextafter(narrow, std::numeric_limits<float>::infinity());
    if (!up && static_cast<double>(narrow) > clamped)
        return std::nextafter(narrow, -std::numeric_limits<float>::infinity());
    return narrow;
}

} // namespace

std::shared_ptr<const ChartValues> ChartValues::Of(std::shared_ptr<const std::vector<double>> values) {
    static ValuesCache<double> cache;
    if (!values)
        values = std::make_shared<const std::vector<double>>();
    return cache.Find(values, [&values] {
        auto made = std::shared_ptr<ChartValues>(new ChartValues);
        made->doubles_ = values;
        return std::shared_ptr<const ChartValues>(std::move(made));
    });
}

std::shared_ptr<const ChartValues> ChartValues::Of(std::shared_ptr<const std::vector<float>> values) {
    static ValuesCache<float> cache;
    if (!values)
        values = std::make_shared<const std::vector<float>>();
    return cache.Find(values, [&values] {
        auto made = std::shared_ptr<ChartValues>(new ChartValues);
        made->floats_ = values;
        return std::shared_ptr<const ChartValues>(std::move(made));
    });
}

void ChartValues::BuildLevels() const {
    const std::size_t size = Size();
    constexpr std::size_t Block = std::size_t(1) << FirstLevelBits;
    if (size < 2 * Block)
        return; // single values are as quick
    std::vector<BlockSpan> level((size + Block - 1) / Block);
    for (std::size_t b = 0; b < level.size(); ++b) {
        ChartSpan span;
        const std::size_t end = std::min(size, (b + 1) * Block);
        for (std::size_t i = b * Block; i < end; ++i)
            span.Add(At(i));
        level[b] = {Narrow(span.low, false), Narrow(span.high, true)};
    }
    levels_.push_back(std::move(level));
    while (levels_.back().size() > 1) {
        const std::vector<BlockSpan>& below = levels_.back();
        std::vector<BlockSpan> above((below.size() + 1) / 2);
        for (std::size_t b = 0; b < above.size(); ++b) {
            BlockSpan span = below[2 * b];
            if (2 * b + 1 < below.size()) {
                span.low = std::min(span.low, below[2 * b + 1].low);
                span.high = std::max(span.high, below[2 * b + 1].high);
            }
            above[b] = span;
        }
        levels_.push_back(std::move(above));
    }
}

ChartSpan ChartValues::SpanOf(std::size_t first, std::size_t last) const {
    ChartSpan span;
    last = std::min(last, Size());
    if (first >= last)
        return span;
    Prepare();
    constexpr std::size_t Block = std::size_t(1) << FirstLevelBits;
    // Single values up to the first block boundary and back from the last one.
    while (first < last && (first % Block != 0 || levels_.empty()))
        span.Add(At(first++));
    while (last > first && last % Block != 0)
        span.Add(At(--last));
    // Whole blocks, climbing the levels: a block on an odd place is taken alone, the rest pair up.
    std::size_t from = first / Block;
    std::size_t to = last / Block;
    for (const std::vector<BlockSpan>& level : levels_) {
        if (from >= to)
            break;
        if (from % 2 == 1) {
            span.Add(static_cast<double>(level[from].low));
            span.Add(static_cast<double>(level[from].high));
            ++from;
        }
        if (to % 2 == 1 && to > from) {
            --to;
            span.Add(static_cast<double>(level[to].low));
            span.Add(static_cast<double>(level[to].high));
        }
        from /= 2;
        to /= 2;
    }
    return span;
}

std::size_t ChartSeriesView::LowerBound(double key) const {
    if (!keys) {
        // Rows: value i at i + 1 + keyShift.
        const double position = std::ceil(key - keyShift - 1);
        if (!(position > 0))
            return 0;
        return position >= static_cast<double>(count) ? count : static_cast<std::size_t>(position);
    }
    // A binary search of our own: keys that are not in order give a wrong place, never a fault.
    const double wanted = key - keyShift;
    std::size_t low = 0;
    std::size_t high = std::min(count, keys->size());
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*keys)[middle] < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::size_t ChartSeriesView::LowerBound(double key, std::size_t from) const {
    const std::size_t size = keys ? std::min(count, keys->size()) : count;
    if (!keys || from >= size)
        return LowerBound(key);
    const double wanted = key - keyShift;
    if (!((*keys)[from] < wanted))
        return LowerBound(key); // not after `from`: no help
    // From the guess the mean step gives, steps growing either way until the key is passed: a
    // few reads where keys are even.
    const double guess = (wanted - (*keys)[from]) / KeyStep();
    std::size_t at = size - 1;
    if (std::isfinite(guess) && guess < static_cast<double>(size - 1 - from))
        at = from + std::max<std::size_t>(1, static_cast<std::size_t>(guess));
    std::size_t low = from;  // keys[low] < wanted
    std::size_t high = size; // keys[high] >= wanted, or the end
    std::size_t step = 1;
    if ((*keys)[at] < wanted) {
        low = at;
        while (low + step < size && (*keys)[low + step] < wanted) {
            low += step;
            step *= 2;
        }
        high = std::min(size, low + step);
    } else {
        high = at;
        while (high - from > step && !((*keys)[high - step] < wanted)) {
            high -= step;
            step *= 2;
        }
        low = high - from > step ? high - step : from;
    }
    // keys[low] < wanted <= keys[high] (or high is the end): search between.
    while (low + 1 < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*keys)[middle] < wanted)
            low = middle;
        else
            high = middle;
    }
    return high;
}

ChartSpan ChartSeriesView::SpanOf(std::size_t first, std::size_t last) const {
    ChartSpan span;
    if (Empty())
        return span;
    const ChartSpan raw = values->SpanOf(first, std::min(last, count));
    if (raw.Empty())
        return span;
    span.Add(raw.low * scale + valueShift);
    span.Add(raw.high * scale + valueShift);
    return span;
}

double ChartSeriesView::KeyStep() const {
    if (!keys || count < 2)
        return 1;
    const double step = ((*keys)[count - 1] - (*keys)[0]) / static_cast<double>(count - 1);
    return std::isfinite(step) && step > 0 ? step : 1;
}
