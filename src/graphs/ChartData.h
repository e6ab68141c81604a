#pragma once

#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

// The data of the chart control's series, shared with whoever made it and never copied: a lap's
// channel of a whole session holds millions of values, and a redraw happens several times a click.

// The lowest and highest finite value of some values; empty when there is none.
struct ChartSpan {
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();

    bool Empty() const { return !(low <= high); }
    // Unset (NaN) and infinite values are left out.
    void Add(double value) {
        if (!std::isfinite(value))
            return;
        if (value < low)
            low = value;
        if (value > high)
            high = value;
    }
    void Add(const ChartSpan& other) {
        Add(other.low);
        Add(other.high);
    }
};

// One column's values (NaN where unset), with the span of every block of 2^k values (k >= 4),
// built once, on first use. A span over any run of values then takes a few block spans and at
// most 30 single values, so drawing millions of values per pixel column never reads them all.
class ChartValues {
public:
    // The same object for the same vector as long as it lives, so its blocks are built once
    // however often the vector is drawn again.
    static std::shared_ptr<const ChartValues> Of(std::shared_ptr<const std::vector<double>> values);
    // Single precision: half the memory, for values that fit it (a whole session's RPM).
    static std::shared_ptr<const ChartValues> Of(std::shared_ptr<const std::vector<float>> values);

    std::size_t Size() const { return doubles_ ? doubles_->size() : floats_ ? floats_->size() : 0; }
    double At(std::size_t i) const { return doubles_ ? (*doubles_)[i] : static_cast<double>((*floats_)[i]); }
    // The span of values [first, last), last at most Size().
    ChartSpan SpanOf(std::size_t first, std::size_t last) const;
    // Builds what SpanOf uses now rather than at its first call: on the thread that read the
    // values. Built once, whichever thread asks first; the others wait for it.
    void Prepare() const {
        std::call_once(built_, [this] { BuildLevels(); });
    }

private:
    static constexpr unsigned FirstLevelBits = 4; // blocks of 16 values and up

    // A block's span in single precision: the blocks cost an eighth of the values at most.
    struct BlockSpan {
        float low;
        float high;
    };

    void BuildLevels() const;

    std::shared_ptr<const std::vector<double>> doubles_;
    std::shared_ptr<const std::vector<float>> floats_;
    mutable std::once_flag built_;
    mutable std::vector<std::vector<BlockSpan>> levels_; // level j: blocks of 2^(j + 4) values
};

// A series as a plottable draws it: `count` values, value i at key Key(i) (ascending), shown
// as At(i) x scale, moved by a shift along both axes (the depth of 3D charts, side-by-side bars).
struct ChartSeriesView {
    std::shared_ptr<const ChartValues> values;
    std::size_t count = 0;
    double scale = 1;
    std::shared_ptr<const std::vector<double>> keys; // none: value i stands at i + 1 (its row)
    double keyShift = 0;
    double valueShift = 0;

    bool Empty() const { return count == 0 || !values; }
    double Key(std::size_t i) const { return (keys ? (*keys)[i] : static_cast<double>(i) + 1) + keyShift; }
    double Value(std::size_t i) const { return values->At(i) * scale + valueShift; }
    // The first value whose key is at least `key` (count when there is none).
    std::size_t LowerBound(double key) const;
    // The same, for a key at or after the key of value `from`: found near `from` first, where a
    // walk along the keys finds the next place, so that walk stays in memory it has just read.
    std::size_t LowerBound(double key, std::size_t from) const;
    // The span of the values [first, last) as shown.
    ChartSpan SpanOf(std::size_t first, std::size_t last) const;
    // The usual distance between two keys: 1 for rows, the mean step for keys.
    double KeyStep() const;
};
