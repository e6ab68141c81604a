/*
 * Draws one line or area series on a QCustomPlot and answers its hit tests and axis ranges.
 * SetLine supplies the data view and geometry, and SetDash sets the dash pattern. draw first lets
 * a joined stack paint the series; otherwise it picks a path by density. Dense data is built into
 * pixel columns and painted through FlatPaintOf, with a depth surface and end faces under it when
 * there is depth. Sparse data is drawn as Pieces, polygons split at unset values within the rows
 * in sight. selectTest makes the same dense or sparse choice, so hits follow what is drawn.
 */
#include "graphs/ChartLineSeries.h"

#include "graphs/ChartPenBand.h"
#include "graphs/ChartPixelColumns.h"
#include "graphs/ChartSeriesDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ChartSeriesDrawing;

ChartLineSeries::ChartLineSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void ChartLineSeries::SetLine(ChartSeriesView series, const Geometry& geometry) {
    series_ = std::move(series);
    geometry_ = geometry;
}

void ChartLineSeries::SetDash(std::vector<double> pattern) {
    dash_ = std::move(pattern);
}

std::vector<double> ChartLineSeries::Values() const {
    // An empty view gives an empty vector; otherwise there is one slot per row.
    std::vector<double> values(series_.Empty() ? 0 : series_.count);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = series_.Value(i);
    return values;
}

QPen ChartLineSeries::LinePen() const {
    return DashedPen(mPen, dash_);
}

QPointF ChartLineSeries::DepthInPixels() const {
    // Subtracting the mapped origin cancels the axes' offsets, leaving only the depth as a pixel
    // shift. For example, a depth mapping to 10 pixels right and 5 up gives (10, -5) on an
    // unreversed value axis.
    return coordsToPixels(geometry_.depthKey, geometry_.depthValue) - coordsToPixels(0, 0);
}

std::pair<std::size_t, std::size_t> ChartLineSeries::RowsInSight() const {
    const QCPRange shown = mKeyAxis->range();
    // The lower edge reaches back by the key depth, so rows left of the view whose ribbon sweeps
    // into sight are still drawn.
    const std::size_t first = series_.LowerBound(shown.lower - std::abs(geometry_.depthKey));
    const std::size_t last = series_.LowerBound(shown.upper);
    // One row past either edge, so the line runs on out of sight.
    return {first > 0 ? first - 1 : 0, std::min(series_.count, last + 1)};
}

bool ChartLineSeries::IsDense() const {
    if (series_.Empty())
        return false;
    const auto [first, last] = RowsInSight();
    // Fewer than two rows in sight never count as dense.
    if (last < first + 2)
        return false;
    const double span =
        std::abs(mKeyAxis->coordToPixel(series_.Key(last - 1)) - mKeyAxis->coordToPixel(series_.Key(first)));
    // Dense when the rows outnumber the pixels between the first and last key in sight: 2,000 rows
    // over 500 pixels is dense, 100 rows over 500 pixels is sparse.
    return static_cast<double>(last - first) > span;
}

std::vector<QPolygonF> ChartLineSeries::Pieces() const {
    // Starts with one empty piece. A NaN opens a new piece only when the current one holds points,
    // so values 1, NaN, NaN, 2, 3 give two pieces, of one and two points.
    std::vector<QPolygonF> pieces(1);
    const auto [first, last] = RowsInSight();
    for (std::size_t i = first; i < last; ++i) {
        const double value = series_.Value(i);
        if (std::isfinite(value))
            pieces.back() << coordsToPixels(series_.Key(i), value);
        else if (!pieces.back().isEmpty())
            pieces.emplace_back();
    }
    // A trailing NaN leaves an empty last piece, which is dropped; with no finite rows in sight
    // the result is empty.
    if (pieces.back().isEmpty())
        pieces.pop_back();
    return pieces;
}

void ChartLineSeries::SetStack(std::shared_ptr<ChartSeriesStack> stack) {
    stack_ = std::move(stack);
    if (stack_)
        stack_->Add(this, this);
}

bool ChartLineSeries::PaintsFlat() const {
    // Only flat, dense series are painted flat through the stack; series with depth or sparse data
    // keep their own drawing.
    return mKeyAxis && mValueAxis && !series_.Empty() && !HasDepth() && IsDense();
}

ChartFlatPaint ChartLineSeries::FlatPaint() const {
    // Pen widths below 1, including a cosmetic 0, count as one pixel.
    const double pen = std::max(1.0, mPen.widthF());
    return FlatPaintOf(Columns(pen), Floor(), pen);
}

// A 3-pixel pen gives round(1.5) = 2-pixel buckets, and a 1-pixel pen gives round(0.5) = 1.
std::vector<ChartPixelColumns::Column> ChartLineSeries::Columns(double pen) const {
    // Buckets half a pen wide: finer steps than the pen shows, few enough spans.
    return ChartPixelColumns::Build(series_, *mKeyAxis, *mValueAxis, std::max(1.0, std::round(pen / 2)));
}

std::optional<double> ChartLineSeries::Floor() const {
    if (!geometry_.floor)
        return std::nullopt;
    // The floor is shifted by valueShift like the values, so the face ends where the drawn line's
    // offset puts it.
    return mValueAxis->coordToPixel(*geometry_.floor + series_.valueShift);
}

ChartFlatPaint ChartLineSeries::FlatPaintOf(const std::vector<ChartPixelColumns::Column>& columns,
                                            std::optional<double> floor, double pen) const {
    using namespace ChartPixelColumns;
    ChartFlatPaint paint;
    // Only areas have a floor; a line series gets no faces.
    if (floor)
        paint.faces = FaceSpans(columns, floor);
    paint.faceBrush = mBrush;
    paint.lines = LineSpans(columns, pen);
    KeepDashes(paint.lines, columns, dash_);
    paint.lineColour = mPen.color();
    paint.connectors = Connectors(columns);
    paint.connectorPen = LinePen();
    return paint;
}

void ChartLineSeries::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || series_.Empty())
        return;
    // When the stack paints this series itself, it reports true, and the series is not drawn a
    // second time.
    if (stack_ && stack_->Draw(this, painter))
        return;
    if (IsDense())
        DrawDense(painter);
    else
        DrawSparse(painter);
}

void ChartLineSeries::DrawDense(QCPPainter* painter) {
    using namespace ChartPixelColumns;
    painter->setRenderHint(QPainter::Antialiasing, false);
    const double pen = std::max(1.0, mPen.widthF());
    const std::vector<Column> columns = Columns(pen);
    const std::optional<double> floor = Floor();
    // The depth surface and end faces are painted first, so the flat face and line from
    // FlatPaintOf lie on top of them.
    if (HasDepth()) {
        const QColor colour = mBrush.color();
        const QPointF depth = DepthInPixels();
        FillRects(painter, SurfaceSpans(columns, depth), Surface(colour, floor.has_value()));
        if (floor)
            FillPolygons(painter, EndFaces(columns, depth, *floor), EndFace(colour));
    }
    FlatPaintOf(columns, floor, pen).Paint(painter);
}

void ChartLineSeries::DrawSparse(QCPPainter* painter) {
    applyDefaultAntialiasingHint(painter);
    const QPointF depth = DepthInPixels();
    const QColor colour = mBrush.color();
    // This pixel is read only when a floor is set; 0 is never used otherwise.
    const double floor =
        geometry_.floor ? mValueAxis->coordToPixel(*geometry_.floor + series_.valueShift) : 0;
    const std::vector<QPolygonF> pieces = Pieces();
    for (const QPolygonF& piece : pieces) {
        if (HasDepth()) {
            // The ribbon runs forward along the piece, then back along the same points shifted by
            // depth, closing a band between the line and its far copy.
            QPolygonF ribbon = piece;
            for (auto it = piece.crbegin(); it != piece.crend(); ++it)
                ribbon << *it + depth;
            painter->setPen(Qt::NoPen);
            painter->setBrush(Surface(colour, geometry_.floor.has_value()));
            painter->drawPolygon(ribbon, Qt::WindingFill);
            // Pen width 0 is cosmetic, giving a one-pixel darker back edge.
            painter->setPen(QPen(colour.darker(160), 0));
            painter->drawPolyline(piece.translated(depth));
        }
        if (geometry_.floor) {
            const QPointF first(piece.first().x(), floor);
            const QPointF last(piece.last().x(), floor);
            painter->setPen(Qt::NoPen);
            if (HasDepth()) {
                painter->setBrush(EndFace(colour));
                // The slab's right end runs from the last point down to the floor, then back along
                // the depth and up again.
                painter->drawPolygon(QPolygonF{piece.last(), last, last + depth, piece.last() + depth});
            }
            QPolygonF face = piece;
            // The face is the piece closed down to the floor at its last and then its first x.
            face << last << first;
            painter->setBrush(mBrush);
            painter->drawPolygon(face, Qt::WindingFill);
        }
    }
    // Only thick, solid pens with no dash pattern take the filled-outline path; a pattern with
    // fewer than two entries counts as solid.
    if (mPen.widthF() > 1 && dash_.size() < 2 && mPen.style() == Qt::SolidLine) {
        // A thick solid line: the pixels its stroke covers, filled (ChartPenBand.h).
        painter->setRenderHint(QPainter::Antialiasing, false);
        FillPolygons(painter, ChartPenBand::Outlines(pieces, mPen.widthF(), mKeyAxis->axisRect()->rect()),
                     mPen.color());
        return;
    }
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    DrawPieces(painter, pieces, dash_);
}

void ChartLineSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    // The icon's depth is 30% of its height, to the right and up. The line drops half of that
    // below the centre and ends that much short on the right, so the swept surface stays inside
    // the rect.
    const QPointF depth = HasDepth() ? QPointF(rect.height() * 0.3, -rect.height() * 0.3) : QPointF();
    const QPointF left(rect.left(), rect.center().y() + depth.x() / 2);
    const QPointF right(rect.right() - depth.x(), left.y());
    painter->setPen(Qt::NoPen);
    if (HasDepth()) {
        painter->setBrush(Surface(mBrush.color(), geometry_.floor.has_value()));
        painter->drawPolygon(QPolygonF{left, right, right + depth, left + depth});
    }
    if (geometry_.floor) {
        painter->setBrush(mBrush);
        painter->drawRect(QRectF(left, QPointF(right.x(), rect.bottom())));
    }
    QPen pen = mPen;
    // The pen is capped at 3 pixels so a thick line does not fill the icon.
    pen.setWidthF(std::min(pen.widthF(), 3.0));
    painter->setPen(DashedPen(pen, dash_));
    painter->drawLine(left, right);
}

double ChartLineSeries::SelectDense(const QPointF& pos) const {
    using namespace ChartPixelColumns;
    const double pen = std::max(1.0, mPen.widthF());
    // One-pixel buckets here, finer than the half-pen buckets used for drawing, so distances
    // follow each pixel.
    const std::vector<Column> columns = Build(series_, *mKeyAxis, *mValueAxis, 1.0);
    const double floor =
        geometry_.floor ? mValueAxis->coordToPixel(*geometry_.floor + series_.valueShift) : 0;
    const QPointF depth = DepthInPixels();
    // The reach is the selection tolerance plus the pen width, or 8 plus the pen width without a
    // parent plot.
    const double reach = mParentPlot ? mParentPlot->selectionTolerance() + pen : 8 + pen;
    double best = std::numeric_limits<double>::infinity();
    // Along the ribbon that depth sweeps: the point moved back towards the line, in steps.
    const int steps = HasDepth() ? 8 : 0;
    for (int step = 0; step <= steps; ++step) {
        // Step 0 tests pos itself and the last step moves it back by the whole depth. For example,
        // a depth of (16, -8) moves it by (2, -1) per step.
        const QPointF at = pos - depth * (steps == 0 ? 0.0 : static_cast<double>(step) / steps);
        // The columns are in x order: the search starts at the first whose right edge reaches
        // at.x() - reach, and the loop stops past at.x() + reach.
        const auto near = std::lower_bound(columns.begin(), columns.end(), at.x() - reach,
                                           [](const Column& c, double x) { return c.right < x; });
        for (auto it = near; it != columns.end() && it->left <= at.x() + reach; ++it) {
            Column column = *it;
            // For areas each column is stretched to the floor, so the face between the line and
            // the floor counts as part of the column.
            if (geometry_.floor) {
                column.top = std::min(column.top, floor);
                column.bottom = std::max(column.bottom, floor);
            }
            const double distance = NearestSquared(at, column);
            // Inside the ribbon counts as on the series.
            best = std::min(best, step > 0 && distance <= 1 ? 0.0 : distance);
        }
    }
    // Connectors join neighbouring columns and are tested against pos unshifted.
    for (const QLineF& line : Connectors(columns))
        best = std::min(best, QCPVector2D(pos).distanceSquaredToLine(line.p1(), line.p2()));
    return best;
}

double ChartLineSeries::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || series_.Empty() || !mKeyAxis || !mValueAxis)
        return -1;
    // Dense data is hit-tested on its pixel columns, the same split draw makes.
    if (IsDense())
        return SelectDistance(SelectDense(pos), details);
    const QPointF depth = DepthInPixels();
    const double floor =
        geometry_.floor ? mValueAxis->coordToPixel(*geometry_.floor + series_.valueShift) : 0;
    const QCPVector2D point(pos);
    double best = std::numeric_limits<double>::infinity();
    for (const QPolygonF& piece : Pieces()) {
        if (HasDepth()) {
            QPolygonF ribbon = piece;
            for (auto it = piece.crbegin(); it != piece.crend(); ++it)
                ribbon << *it + depth;
            // A point inside the ribbon or the face is a hit at distance 0; otherwise the squared
            // distance to the piece counts.
            if (ribbon.containsPoint(pos, Qt::WindingFill))
                best = 0;
        }
        if (geometry_.floor) {
            QPolygonF face = piece;
            face << QPointF(piece.last().x(), floor) << QPointF(piece.first().x(), floor);
            if (face.containsPoint(pos, Qt::WindingFill))
                best = 0;
        }
        best = std::min(best, NearestSquared(point, piece));
    }
    return SelectDistance(best, details);
}

QCPRange ChartLineSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = !series_.Empty();
    if (!foundRange)
        return {};
    // The upper end is extended by depthKey, so the ribbon's far end stays inside the key range.
    return {series_.Key(0), series_.Key(series_.count - 1) + geometry_.depthKey};
}

QCPRange ChartLineSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    ChartSpan span = series_.SpanOf(0, series_.count);
    // Areas include their shifted floor, so positive values with a floor of 0 range down to 0.
    if (geometry_.floor)
        span.Add(*geometry_.floor + series_.valueShift);
    // Depth raises only the high end, and only when there is a span at all.
    if (!span.Empty())
        span.high += geometry_.depthValue;
    return AsRange(span, foundRange);
}
