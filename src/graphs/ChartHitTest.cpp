/*
 * Works out what a click on a chart means from the series views and axis scales alone. PointCoords
 * places a row in plot coordinates, PointPixel maps it through the two scales, and NearestRow
 * compares those pixels with the click, narrowing the search by key where keys ascend.
 * NearestSeries then picks among the per-series distances, and RowAtTime finds a row by its time.
 */
#include "graphs/ChartHitTest.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<QPointF> ChartHitTest::PointCoords(ChartKind kind, const ChartSeriesView& view,
                                                 const ChartSeriesView& yView, int row) {
    // Rows count from 1; 0 or less is never a point.
    if (row < 1)
        return std::nullopt;
    const auto at = static_cast<std::size_t>(row - 1);
    if (kind == ChartKind::XY) {
        // The row must exist in both series, so the shorter one sets the limit.
        if (view.Empty() || yView.Empty() || at >= std::min(view.count, yView.count))
            return std::nullopt;
        const double x = view.Value(at);
        const double y = yView.Value(at);
        // An unset value leaves a gap that cannot be hit.
        if (!std::isfinite(x) || !std::isfinite(y))
            return std::nullopt;
        return QPointF(x, y);
    }
    if (view.Empty() || at >= view.count)
        return std::nullopt;
    const double value = view.Value(at);
    if (!std::isfinite(value))
        return std::nullopt;
    return QPointF(view.Key(at), value);
}

std::optional<QPointF> ChartHitTest::PointPixel(ChartKind kind, const ChartSeriesView& view,
                                                const ChartSeriesView& yView, int row,
                                                const ChartAxisScale& key, const ChartAxisScale& value) {
    const auto point = PointCoords(kind, view, yView, row);
    if (!point)
        return std::nullopt;
    return QPointF(key.Pixel(point->x()), value.Pixel(point->y()));
}

int ChartHitTest::NearestRow(ChartKind kind, const ChartSeriesView& view, const ChartSeriesView& yView,
                             const ChartAxisScale& key, const ChartAxisScale& value, QPointF pixel,
                             double reach) {
    std::size_t first = 0;
    std::size_t last = view.Empty() ? 0 : view.count;
    const bool byKey = ChartCodes::IsBarOrArea(kind);
    // With key axis 0 to 10 over pixels 0 to 200, a click at x 100 with reach 5 gives keys 4.75 to
    // 5.25. Min and max allow for a reversed axis. The +1 and -1 take in the nearest row beyond
    // each end. XY X values need not ascend, so XY scans every row.
    if (kind != ChartKind::XY && last > 0) {
        // Keys ascend: a click costs the same on a lap of millions of rows.
        const double low = key.Coord(pixel.x() - reach);
        const double high = key.Coord(pixel.x() + reach);
        first = view.LowerBound(std::min(low, high));
        last = std::min(view.count, view.LowerBound(std::max(low, high)) + 1);
        first = first > 0 ? first - 1 : 0;
    }
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t at = first; at < last; ++at) {
        const auto point = PointCoords(kind, view, yView, static_cast<int>(at + 1));
        if (!point)
            continue;
        const double dx = key.Pixel(point->x()) - pixel.x();
        const double dy = byKey ? 0.0 : value.Pixel(point->y()) - pixel.y();
        const double distance = dx * dx + dy * dy;
        // Squared distances compare like distances; the strict test keeps the earlier row on a
        // tie.
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(at + 1);
        }
    }
    return nearest;
}

int ChartHitTest::NearestSeries(const std::vector<double>& distances, double tolerance, bool frontFirst) {
    int found = 0;
    // Starting at the tolerance means a series exactly at it is not hit.
    double nearest = tolerance;
    const int count = static_cast<int>(distances.size());
    // The last painted first: a later series as near does not take its place.
    for (int i = 0; i < count; ++i) {
        // With 3 series and not frontFirst the order is 3, 2, 1; the strict test below keeps the
        // first one met among ties.
        const int series = frontFirst ? i + 1 : count - i;
        const double distance = distances[static_cast<std::size_t>(series - 1)];
        if (distance >= 0 && distance < nearest) {
            nearest = distance;
            found = series;
        }
    }
    return found;
}

int ChartHitTest::RowAtTime(const ChartSeriesView& view, std::size_t count, double time) {
    count = std::min(count, view.Empty() ? 0 : view.count);
    if (count == 0 || !view.keys || time < view.Key(0) || time > view.Key(count - 1))
        return 0;
    // Keys 1.0 and 1.2 with time 1.05: LowerBound gives 1.2, and 1.0 is nearer (0.05 against
    // 0.15), so row 1. At equal distance the later row stays.
    std::size_t at = std::min(view.LowerBound(time), count - 1);
    if (at > 0 && time - view.Key(at - 1) < view.Key(at) - time)
        --at;
    return static_cast<int>(at + 1);
}
