/*
 * Reads series values at cursor times. NearestSample maps a time to a sample index, and ValueAt
 * and Read build on it for the readout of one series. The NextSampleTime overloads move a cursor
 * from sample to sample. The vector overloads run the single-series functions over each view and
 * keep the best answer. Every function only reads its views.
 */
#include "graphs/ChartReadings.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChartReadings {

std::optional<std::size_t> NearestSample(const ChartSeriesView& series, double time) {
    // An empty view or a time that is not finite (NaN or infinite) has no nearest sample.
    if (series.Empty() || !std::isfinite(time))
        return std::nullopt;
    const double half = series.KeyStep() / 2;
    // Times up to half a step beyond either end still count. With keys 0 to 9 one step apart, 9.4
    // reads sample 9 and 9.6 reads none.
    if (time < series.Key(0) - half || time > series.Key(series.count - 1) + half)
        return std::nullopt;
    // The cap keeps a time just past the last key on the last sample. On a tie the earlier sample
    // wins, so with keys 1 and 2 the time 1.5 reads sample 1.
    std::size_t at = std::min(series.LowerBound(time), series.count - 1);
    if (at > 0 && time - series.Key(at - 1) <= series.Key(at) - time)
        --at;
    return at;
}

std::optional<double> ValueAt(const ChartSeriesView& series, double time) {
    const auto at = NearestSample(series, time);
    if (!at)
        return std::nullopt;
    const double value = series.Value(*at);
    // A sample whose value is NaN or infinite reads as none, although the sample exists.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

ChartReading Read(const ChartSeriesView& series, double first, std::optional<double> second) {
    ChartReading reading;
    reading.first = ValueAt(series, first);
    // Without a second cursor only the first value is read, and low, high and mean stay empty.
    if (!second || series.Empty())
        return reading;
    reading.second = ValueAt(series, *second);
    // Cursor order does not matter, because the block always runs from the earlier time to the
    // later one.
    const double from = std::min(first, *second);
    const double to = std::max(first, *second);
    const std::size_t begin = series.LowerBound(from);
    std::size_t end = series.LowerBound(to);
    if (end < series.count && series.Key(end) <= to)
        ++end; // the sample at the later cursor counts too
    if (begin >= end)
        return reading;
    // The extremes from the block spans; the mean has to see every sample once.
    const ChartSpan span = series.SpanOf(begin, end);
    if (span.Empty())
        return reading;
    reading.low = span.low;
    reading.high = span.high;
    double sum = 0;
    std::size_t counted = 0;
    for (std::size_t i = begin; i < end; ++i) {
        const double value = series.Value(i);
        if (std::isfinite(value)) {
            sum += value;
            ++counted;
        }
    }
    // Unset values are left out, so the mean divides by the count of finite values only.
    if (counted > 0)
        reading.mean = sum / static_cast<double>(counted);
    return reading;
}

std::optional<double> NextSampleTime(const ChartSeriesView& series, double time, int direction) {
    if (series.Empty() || !std::isfinite(time))
        return std::nullopt;
    // A hair either way, so the sample the time stands on is not its own neighbour.
    const double hair = series.KeyStep() * 1e-6;
    // Any direction that is not positive steps earlier, 0 included.
    if (direction > 0) {
        const std::size_t at = series.LowerBound(time + hair);
        if (at >= series.count)
            return std::nullopt;
        return series.Key(at);
    }
    const std::size_t at = series.LowerBound(time - hair);
    if (at == 0)
        return std::nullopt;
    return series.Key(at - 1);
}

double NearestSampleTime(const std::vector<const ChartSeriesView*>& series, double time) {
    double best = time;
    double distance = std::numeric_limits<double>::infinity();
    // Each pointer must be non-null. Because the comparison is strict, the earlier view in the
    // list wins when two keys are equally near.
    for (const ChartSeriesView* view : series) {
        if (const auto at = NearestSample(*view, time)) {
            const double key = view->Key(*at);
            if (std::abs(key - time) < distance) {
                distance = std::abs(key - time);
                best = key;
            }
        }
    }
    return best;
}

std::optional<double> NextSampleTime(const std::vector<const ChartSeriesView*>& series, double time,
                                     int direction) {
    std::optional<double> next;
    for (const ChartSeriesView* view : series) {
        const auto key = NextSampleTime(*view, time, direction);
        // Stepping later keeps the smallest next time and stepping earlier keeps the largest, so
        // the cursor stops at the nearest sample of any series.
        if (key && (!next || (direction > 0 ? *key < *next : *key > *next)))
            next = key;
    }
    return next;
}

} // namespace ChartReadings
