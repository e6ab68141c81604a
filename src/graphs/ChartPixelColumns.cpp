#include "graphs/ChartPixelColumns.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ChartPixelColumns {

std::vector<Column> Build(const std::vector<double>& keys, const std::vector<double>& values,
                          const QCPAxis& keyAxis, const QCPAxis& valueAxis, double bucket,
                          std::optional<double> base) {
    std::vector<Column> columns;
    // Both axes are linear: one multiply-add per coordinate instead of a call per point.
    const double keyOrigin = keyAxis.coordToPixel(0);
    const double keyScale = keyAxis.coordToPixel(1) - keyOrigin;
    const double valueOrigin = valueAxis.coordToPixel(0);
    const double valueScale = valueAxis.coordToPixel(1) - valueOrigin;
    const double perBucket = 1 / bucket;
    const double basePixel = base ? valueOrigin + *base * valueScale : 0;

    long number = 0;
    long previous = 0;
    bool open = false;
    bool gap = true;
    double top = 0;
    double bottom = 0;
    const auto flush = [&] {
        if (!open)
            return;
        const bool startsRun = gap || number != previous + 1;
        columns.push_back({static_cast<int>(std::lround(static_cast<double>(number) * bucket)),
                           static_cast<int>(std::lround(static_cast<double>(number + 1) * bucket)), top,
                           bottom, startsRun});
        previous = number;
        gap = false;
        open = false;
    };
    for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
        if (!std::isfinite(values[i])) {
            flush();
            gap = true;
            continue;
        }
        const double y = valueOrigin + values[i] * valueScale;
        const auto at = static_cast<long>(std::floor((keyOrigin + keys[i] * keyScale) * perBucket));
        if (open && at == number) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            continue;
        }
        flush();
        open = true;
        number = at;
        top = bottom = y;
        if (base) {
            top = std::min(top, basePixel);
            bottom = std::max(bottom, basePixel);
        }
    }
    flush();
    return columns;
}

namespace {
int Pixel(double y) {
    return static_cast<int>(std::lround(y));
}

QRect Span(int left, int right, double top, double bottom) {
    const int upper = Pixel(top);
    return QRect(left, upper, std::max(1, right - left), std::max(1, Pixel(bottom) - upper));
}
} // namespace

std::vector<QRect> LineSpans(const std::vector<Column>& columns, double width) {
    std::vector<QRect> spans;
    spans.reserve(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        double top = column.top;
        double bottom = column.bottom;
        if (!column.startsRun) {
            top = std::min(top, columns[i - 1].bottom);
            bottom = std::max(bottom, columns[i - 1].top);
        }
        // A span is a pen wide, reaching past its bucket where the bucket is narrower.
        const int reach =
            static_cast<int>(std::lround(std::max(0.0, (width - (column.right - column.left)) / 2)));
        spans.push_back(Span(column.left - reach, column.right + reach, top - width / 2, bottom + width / 2));
    }
    return spans;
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
// Calls visit(begin, end) for each run of columns.
template <typename Visit> void ForEachRun(const std::vector<Column>& columns, Visit visit) {
    std::size_t start = 0;
    for (std::size_t i = 1; i <= columns.size(); ++i) {
        if (i == columns.size() || columns[i].startsRun) {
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

} // namespace ChartPixelColumns
