#include "graphs/ChartPixelColumns.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace ChartPixelColumns {

namespace {
// How far outside the pane a column may reach, in pixels.
constexpr double Far = 1 << 24;
} // namespace

std::vector<Column> Build(const ChartSeriesView& series, const QCPAxis& keyAxis, const QCPAxis& valueAxis,
                          double bucket, std::optional<double> base) {
    std::vector<Column> columns;
    if (series.Empty() || !(bucket > 0))
        return columns;
    // Both axes are linear: one multiply-add per coordinate instead of a call per point.
    const double keyOrigin = keyAxis.coordToPixel(0);
    const double keyScale = keyAxis.coordToPixel(1) - keyOrigin;
    const double valueOrigin = valueAxis.coordToPixel(0);
    const double valueScale = valueAxis.coordToPixel(1) - valueOrigin;
    if (!(keyScale > 0) || !std::isfinite(valueScale))
        return columns;
    // Deep in a value zoom a value may lie billions of pixels off the pane, past what whole pixels
    // (int) hold. Columns are upright, so pulling their ends in to far outside the pane draws the
    // same; a line from such an end still crosses the pane within a fraction of a pixel of where it
    // would.
    const QRect pane = valueAxis.axisRect() ? valueAxis.axisRect()->rect() : QRect();
    const double nearest = static_cast<double>(pane.top()) - Far;
    const double farthest = static_cast<double>(pane.bottom()) + Far;
    const auto pixelOf = [&](double value) {
        return std::clamp(valueOrigin + value * valueScale, nearest, farthest);
    };
    const double basePixel = base ? pixelOf(*base) : 0;

    // Only the buckets in sight; the first one holding the first value in sight.
    const QRect area = keyAxis.axisRect() ? keyAxis.axisRect()->rect() : QRect();
    const double leftPixel = std::max(static_cast<double>(area.left()), keyOrigin + series.Key(0) * keyScale);
    const double rightPixel = std::min(static_cast<double>(area.right() + 1),
                                       keyOrigin + series.Key(series.count - 1) * keyScale + 1);
    if (!(leftPixel < rightPixel))
        return columns;
    const auto keyAt = [&](double pixel) { return (pixel - keyOrigin) / keyScale; };
    auto bucketNumber = static_cast<long>(std::floor(leftPixel / bucket));
    const auto lastBucket = static_cast<long>(std::floor(rightPixel / bucket));
    std::size_t from = series.LowerBound(keyAt(static_cast<double>(bucketNumber) * bucket));

    bool gap = true;
    columns.reserve(static_cast<std::size_t>(lastBucket - bucketNumber + 1));
    for (; bucketNumber <= lastBucket && from < series.count; ++bucketNumber) {
        const double bucketRight = static_cast<double>(bucketNumber + 1) * bucket;
        const std::size_t to = std::max(from, series.LowerBound(keyAt(bucketRight), from));
        if (to == from)
            continue; // no value here: the line goes on to the next bucket that has one
        const ChartSpan span = series.SpanOf(from, to);
        const double first = series.Value(from);
        const double last = series.Value(to - 1);
        from = to;
        if (span.Empty()) {
            gap = true;
            continue;
        }
        double top = std::min(pixelOf(span.low), pixelOf(span.high));
        double bottom = std::max(pixelOf(span.low), pixelOf(span.high));
        if (base) {
            top = std::min(top, basePixel);
            bottom = std::max(bottom, basePixel);
        }
        const double firstY = std::isfinite(first) ? pixelOf(first) : top;
        const double lastY = std::isfinite(last) ? pixelOf(last) : bottom;
        columns.push_back({static_cast<int>(std::lround(static_cast<double>(bucketNumber) * bucket)),
                           static_cast<int>(std::lround(bucketRight)), top, bottom,
                           gap || !std::isfinite(first), firstY, lastY});
        gap = !std::isfinite(last);
    }
    // Buckets left empty between two joined columns by keys a little uneven: the left column
    // reaches over them.
    for (std::size_t i = 1; i < columns.size(); ++i) {
        Column& previous = columns[i - 1];
        if (!columns[i].startsRun && columns[i].left > previous.right &&
            columns[i].left - previous.right <= static_cast<int>(std::ceil(2 * bucket)))
            previous.right = columns[i].left;
    }
    return columns;
}

namespace {
// Whole pixels, held within reach of the pane: a floor far off it (an area deep in a value zoom)
// comes here unclamped.
int Pixel(double y) {
    return static_cast<int>(std::lround(std::clamp(y, -Far, Far)));
}

QRect Span(int left, int right, double top, double bottom) {
    const int upper = Pixel(top);
    return QRect(left, upper, std::max(1, right - left), std::max(1, Pixel(bottom) - upper));
}

bool Joined(const std::vector<Column>& columns, std::size_t i) {
    return i > 0 && !columns[i].startsRun && columns[i].left == columns[i - 1].right;
}
} // namespace

std::vector<QRect> LineSpans(const std::vector<Column>& columns, double width) {
    std::vector<QRect> spans;
    spans.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        double top = column.top;
        double bottom = column.bottom;
        if (Joined(columns, i)) {
            // Down (or up) from where the line left the column before.
            top = std::min(top, columns[i - 1].lastY);
            bottom = std::max(bottom, columns[i - 1].lastY);
        }
        // A span is a pen wide, reaching past its bucket where the bucket is narrower.
        const int reach =
            static_cast<int>(std::lround(std::max(0.0, (width - (column.right - column.left)) / 2)));
        spans.push_back(Span(column.left - reach, column.right + reach, top - width / 2, bottom + width / 2));
    }
    return spans;
}

std::vector<QLineF> Connectors(const std::vector<Column>& columns) {
    std::vector<QLineF> lines;
    for (std::size_t i = 1; i < columns.size(); ++i) {
        if (!columns[i].startsRun && columns[i].left > columns[i - 1].right)
            lines.emplace_back(columns[i - 1].right, columns[i - 1].lastY, columns[i].left,
                               columns[i].firstY);
    }
    return lines;
}

std::vector<QRect> FaceSpans(const std::vector<Column>& columns, std::optional<double> floor) {
    std::vector<QRect> spans;
    spans.reserve(columns.size());
    for (const Column& column : columns) {
        const double top = floor ? std::min(column.top, *floor) : column.top;
        const double bottom = floor ? std::max(column.bottom, *floor) : column.bottom;
        spans.push_back(Span(column.left, column.right, top, bottom));
    }
    return spans;
}

namespace {
// Calls visit(begin, end) for each run of joined columns.
template <typename Visit> void ForEachRun(const std::vector<Column>& columns, Visit visit) {
    std::size_t start = 0;
    for (std::size_t i = 1; i <= columns.size(); ++i) {
        if (i == columns.size() || !Joined(columns, i)) {
            visit(start, i);
            start = i;
        }
    }
}
} // namespace

std::vector<QRect> SurfaceSpans(const std::vector<Column>& columns, QPointF depth) {
    std::vector<QRect> spans;
    const int reach = static_cast<int>(std::lround(depth.x()));
    if (reach < 1 || columns.empty())
        return spans;
    const double slope = depth.y() / depth.x();
    ForEachRun(columns, [&](std::size_t begin, std::size_t end) {
        const int left = columns[begin].left;
        const int right = columns[end - 1].right;
        std::vector<double> tops(static_cast<std::size_t>(right - left));
        for (std::size_t c = begin; c < end; ++c) {
            for (int x = columns[c].left; x < columns[c].right; ++x)
                tops[static_cast<std::size_t>(x - left)] = columns[c].top;
        }
        // At pixel column x the surface holds every top from up to `reach` columns to the left,
        // lifted by the depth's slope.
        for (int x = left; x < right + reach; ++x) {
            double high = std::numeric_limits<double>::infinity();
            double low = -high;
            for (int s = std::max(0, x - right + 1); s <= reach && x - s >= left; ++s) {
                const double y = tops[static_cast<std::size_t>(x - s - left)] + s * slope;
                high = std::min(high, y);
                low = std::max(low, y);
            }
            if (high <= low)
                spans.push_back(Span(x, x + 1, high, low));
        }
    });
    return spans;
}

std::vector<QPolygonF> EndFaces(const std::vector<Column>& columns, QPointF depth, double floor) {
    std::vector<QPolygonF> faces;
    ForEachRun(columns, [&](std::size_t, std::size_t end) {
        const QPointF corner(columns[end - 1].right, std::min(columns[end - 1].top, floor));
        const QPointF foot(corner.x(), std::max(columns[end - 1].bottom, floor));
        faces.push_back(QPolygonF{corner, foot, foot + depth, corner + depth});
    });
    return faces;
}

void KeepDashes(std::vector<QRect>& spans, const std::vector<Column>& columns,
                const std::vector<double>& pattern) {
    const double period = std::accumulate(pattern.begin(), pattern.end(), 0.0);
    if (pattern.size() < 2 || !(period > 0) || spans.size() != columns.size())
        return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        double at = std::fmod(static_cast<double>(columns[i].left), period);
        if (at < 0)
            at += period;
        // Even places of the pattern are dashes, odd places spaces.
        std::size_t place = 0;
        while (place + 1 < pattern.size() && at >= pattern[place]) {
            at -= pattern[place];
            ++place;
        }
        if (place % 2 == 0)
            spans[kept++] = spans[i];
    }
    spans.resize(kept);
}

} // namespace ChartPixelColumns
