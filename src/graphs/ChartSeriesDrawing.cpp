#include "graphs/ChartSeriesDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

// The dashes of a polyline, each a polyline of its own: `pattern` alternates dash and space
// lengths in pixels, running on along the whole polyline.
void AddDashes(const QPolygonF& piece, const std::vector<double>& pattern, std::vector<QPolygonF>& dashes) {
    std::size_t place = 0;
    double left = pattern[0]; // of the current dash or space
    QPolygonF dash;
    const auto endDash = [&] {
        if (dash.size() >= 2)
            dashes.push_back(dash);
        dash.clear();
    };
    for (qsizetype i = 1; i < piece.size(); ++i) {
        QPointF from = piece[i - 1];
        const QPointF to = piece[i];
        double length = QLineF(from, to).length();
        if (!(length < 100000)) {
            // Far off the plot (or not a length at all): drawn whole, not cut into countless dashes.
            endDash();
            dashes.push_back(QPolygonF{from, to});
            continue;
        }
        while (length > 0) {
            const double step = std::min(left, length);
            const QPointF at = from + (to - from) * (step / length);
            if (place % 2 == 0) {
                if (dash.isEmpty())
                    dash << from;
                dash << at;
            }
            from = at;
            length -= step;
            left -= step;
            if (left <= 0) {
                if (place % 2 == 0)
                    endDash();
                place = (place + 1) % pattern.size();
                left = pattern[place];
            }
        }
    }
    endDash();
}

// What a pen `half` * 2 wide with flat ends covers along a dash, joints left open as segments
// stroked one by one leave them: each segment's two sides, out along one and back along the other.
QPolygonF DashOutline(const QPolygonF& dash, double half) {
    QPolygonF outline;
    outline.reserve(dash.size() * 4);
    std::vector<QPointF> across;
    across.reserve(static_cast<std::size_t>(dash.size()));
    for (qsizetype i = 1; i < dash.size(); ++i) {
        const QLineF segment(dash[i - 1], dash[i]);
        const double length = segment.length();
        across.push_back(length > 0 ? QPointF(-segment.dy(), segment.dx()) * (half / length) : QPointF());
        outline << segment.p1() + across.back() << segment.p2() + across.back();
    }
    for (qsizetype i = dash.size() - 1; i >= 1; --i) {
        const QPointF side = across[static_cast<std::size_t>(i - 1)];
        outline << dash[i] - side << dash[i - 1] - side;
    }
    return outline;
}

} // namespace

namespace ChartSeriesDrawing {

QColor Surface(const QColor& colour, bool area) {
    return colour.lighter(area ? 130 : 160);
}
QColor EndFace(const QColor& colour) {
    return colour.darker(140);
}

void FillRects(QCPPainter* painter, const std::vector<QRect>& rects, const QBrush& brush) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRects(rects.data(), static_cast<int>(rects.size()));
}

void FillPolygons(QCPPainter* painter, const std::vector<QPolygonF>& polygons, const QBrush& brush) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    for (const QPolygonF& polygon : polygons)
        painter->drawPolygon(polygon);
}

// The squared pixel distance from the point to the nearest point of the polyline.
double NearestSquared(const QCPVector2D& point, const QPolygonF& piece) {
    double best = (point - QCPVector2D(piece.first())).lengthSquared();
    for (qsizetype i = 1; i < piece.size(); ++i)
        best = std::min(best, point.distanceSquaredToLine(piece[i - 1], piece[i]));
    return best;
}

// The squared pixel distance from the point to a column's span.
double NearestSquared(QPointF point, const ChartPixelColumns::Column& column) {
    const double dx =
        std::max({0.0, column.left - point.x(), point.x() - static_cast<double>(column.right - 1)});
    const double dy = std::max({0.0, column.top - point.y(), point.y() - column.bottom});
    return dx * dx + dy * dy;
}

// What selectTest answers for a squared distance: -1 when nothing was near, else the distance.
double SelectDistance(double bestSquared, QVariant* details) {
    if (!std::isfinite(bestSquared))
        return -1;
    if (details)
        details->setValue(QCPDataSelection());
    return std::sqrt(bestSquared);
}

QCPRange AsRange(const ChartSpan& span, bool& found) {
    found = !span.Empty();
    return found ? QCPRange(span.low, span.high) : QCPRange();
}

// Draws the pieces as lines with the painter's pen, dashed by `pattern` (pixels) when it has one.
void DrawPieces(QCPPainter* painter, const std::vector<QPolygonF>& pieces,
                const std::vector<double>& pattern) {
    const bool dashed = pattern.size() >= 2 &&
                        std::all_of(pattern.begin(), pattern.end(), [](double length) { return length > 0; });
    if (painter->pen().widthF() <= 1) {
        // Hairlines, dashed or not, are cheapest drawn whole.
        if (dashed)
            painter->setPen(DashedPen(painter->pen(), pattern));
        for (const QPolygonF& piece : pieces)
            painter->drawPolyline(piece);
        return;
    }
    if (dashed) {
        // Each dash filled as the outline of what a flat-ended stroke covers: far cheaper than
        // stroking it, and at this width the stroke's soft edge is not what the eye follows.
        std::vector<QPolygonF> dashes;
        for (const QPolygonF& piece : pieces)
            AddDashes(piece, pattern, dashes);
        const double half = painter->pen().widthF() / 2;
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(painter->pen().brush());
        painter->setPen(Qt::NoPen);
        for (const QPolygonF& dash : dashes)
            painter->drawPolygon(DashOutline(dash, half), Qt::WindingFill);
        return;
    }
    // Segment by segment: far cheaper than stroking one long thick polyline.
    QVector<QLineF> lines;
    for (const QPolygonF& piece : pieces)
        for (qsizetype i = 1; i < piece.size(); ++i)
            lines.append(QLineF(piece[i - 1], piece[i]));
    painter->drawLines(lines);
}

} // namespace ChartSeriesDrawing

QPen DashedPen(QPen pen, const std::vector<double>& pattern) {
    if (pattern.size() < 2)
        return pen;
    // Qt counts a dash pattern in pen widths; a cosmetic hairline counts as one pixel wide.
    const double unit = std::max(1.0, pen.widthF());
    QList<qreal> scaled;
    for (double length : pattern)
        scaled << std::max(0.5, length / unit);
    pen.setDashPattern(scaled);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}
