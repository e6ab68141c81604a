/*
 * Draws chart series as QCustomPlot plottables of three kinds: ChartLineSeries for lines and areas
 * over a key-sorted view, ChartBoxSeries for bars, and ChartCurveSeries for free x-y curves given
 * as two views. Lines with more rows in sight than pixels, and bars narrower than two pixels, are
 * binned into pixel columns by ChartPixelColumns and filled as spans with antialiasing off.
 * Sparser data is drawn as polygons and polylines. An optional depth vector in plot units adds a
 * receding surface and end faces. Line and bar series can be given a shared ChartSeriesStack; when
 * its Draw takes a series, that series paints nothing itself.
 */
#include "graphs/ChartSeries.h"

#include "graphs/ChartPixelColumns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The surface swept by depth is brightened by a factor of 1.3 for areas and bars and 1.6 for plain
// lines.
QColor Surface(const QColor& colour, bool area) {
    return colour.lighter(area ? 130 : 160);
}
// End faces use the series colour darkened by a factor of 1.4.
QColor EndFace(const QColor& colour) {
    return colour.darker(140);
}

// Spans are filled without a pen, so neighbouring pixel spans meet edge to edge instead of
// overlapping by an outline.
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
    // Starting from the first vertex gives a one-point piece a distance too. Pieces are never
    // empty, because both Pieces functions drop empty ones.
    double best = (point - QCPVector2D(piece.first())).lengthSquared();
    for (qsizetype i = 1; i < piece.size(); ++i)
        best = std::min(best, point.distanceSquaredToLine(piece[i - 1], piece[i]));
    return best;
}

// The squared pixel distance from the point to a column's span.
double NearestSquared(QPointF point, const ChartPixelColumns::Column& column) {
    // A column covers x from left to right - 1. A point at x 14 beside a column from 10 to 12 is 3
    // pixels off, and a point inside the column is 0 away.
    const double dx =
        std::max({0.0, column.left - point.x(), point.x() - static_cast<double>(column.right - 1)});
    const double dy = std::max({0.0, column.top - point.y(), point.y() - column.bottom});
    return dx * dx + dy * dy;
}

// What selectTest answers for a squared distance: -1 when nothing was near, else the distance.
double SelectDistance(double bestSquared, QVariant* details) {
    // An infinite distance means nothing was measured, and QCustomPlot reads the -1 returned here
    // as no hit.
    if (!std::isfinite(bestSquared))
        return -1;
    // A hit selects the series as a whole, so the selection holds no data range.
    if (details)
        details->setValue(QCPDataSelection());
    return std::sqrt(bestSquared);
}

// An empty span reports that no range was found, so a rescale leaves this series out.
QCPRange AsRange(const ChartSpan& span, bool& found) {
    found = !span.Empty();
    return found ? QCPRange(span.low, span.high) : QCPRange();
}

// The dashes of a polyline as separate segments: `pattern` alternates dash and space lengths in
// pixels, running on along the whole polyline.
void AddDashes(const QPolygonF& piece, const std::vector<double>& pattern, QVector<QLineF>& dashes) {
    // place indexes the pattern: even entries are dashes and odd entries are spaces. Both place
    // and left restart at the first dash for each piece.
    std::size_t place = 0;
    double left = pattern[0]; // of the current dash or space
    for (qsizetype i = 1; i < piece.size(); ++i) {
        QPointF from = piece[i - 1];
        const QPointF to = piece[i];
        double length = QLineF(from, to).length();
        // A NaN length fails this test, as does any length of 100000 pixels or more. Neither kind
        // of segment advances the dash pattern.
        if (!(length < 100000)) {
            // Far off the plot (or not a length at all): drawn whole, not cut into countless dashes.
            dashes.append(QLineF(from, to));
            continue;
        }
        // Each step runs to the end of the current dash or space, or to the end of the segment if
        // that is nearer; what remains carries into the next segment. With pattern {6, 4}, a
        // 15-pixel segment gives a dash from 0 to 6, a space from 6 to 10 and a dash from 10 to
        // 15. The next segment then starts with 1 pixel of dash.
        while (length > 0) {
            const double step = std::min(left, length);
            const QPointF at = from + (to - from) * (step / length);
            if (place % 2 == 0)
                dashes.append(QLineF(from, at));
            from = at;
            length -= step;
            left -= step;
            if (left <= 0) {
                place = (place + 1) % pattern.size();
                left = pattern[place];
            }
        }
    }
}

// Draws the pieces as lines with the painter's pen, dashed by `pattern` (pixels) when it has one.
void DrawPieces(QCPPainter* painter, const std::vector<QPolygonF>& pieces,
                const std::vector<double>& pattern) {
    // A pattern counts as dashed only with two or more lengths, all positive. This also keeps
    // every step in AddDashes positive, so its loop ends.
    const bool dashed = pattern.size() >= 2 &&
                        std::all_of(pattern.begin(), pattern.end(), [](double length) { return length > 0; });
    // Widths of 0 (cosmetic) and 1 both take this path.
    if (painter->pen().widthF() <= 1) {
        // Hairlines, dashed or not, are cheapest drawn whole.
        if (dashed)
            painter->setPen(DashedPen(painter->pen(), pattern));
        for (const QPolygonF& piece : pieces)
            painter->drawPolyline(piece);
        return;
    }
    // Segment by segment, and dashes as segments of their own: far cheaper than stroking one
    // long thick polyline, dashed or not.
    QVector<QLineF> lines;
    for (const QPolygonF& piece : pieces) {
        if (dashed) {
            AddDashes(piece, pattern, lines);
            continue;
        }
        for (qsizetype i = 1; i < piece.size(); ++i)
            lines.append(QLineF(piece[i - 1], piece[i]));
    }
    // Only dashes get flat caps; solid thick segments keep the cap style of the pen.
    if (dashed) {
        QPen solid = painter->pen();
        solid.setCapStyle(Qt::FlatCap); // a dash ends where it ends
        painter->setPen(solid);
    }
    painter->drawLines(lines);
}

} // namespace

// Pattern lengths are in pixels and are divided by the pen width. A 2-pixel pen with pattern {6,
// 4} gets {3, 2} pen widths, and no entry goes below half a pen width. A pattern with fewer than
// two entries leaves the pen unchanged.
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

// --- ChartLineSeries ---

ChartLineSeries::ChartLineSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

// Stores the view and geometry that drawing, hit tests and both range queries read.
void ChartLineSeries::SetLine(ChartSeriesView series, const Geometry& geometry) {
    series_ = std::move(series);
    geometry_ = geometry;
}

void ChartLineSeries::SetDash(std::vector<double> pattern) {
    dash_ = std::move(pattern);
}

// A copy of every value, unset ones included; it is empty for an empty view.
std::vector<double> ChartLineSeries::Values() const {
    std::vector<double> values(series_.Empty() ? 0 : series_.count);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = series_.Value(i);
    return values;
}

QPen ChartLineSeries::LinePen() const {
    return DashedPen(mPen, dash_);
}

// Depth as a pixel offset: the mapped depth point minus the mapped origin, so each axis's own
// pixel offset cancels.
QPointF ChartLineSeries::DepthInPixels() const {
    return coordsToPixels(geometry_.depthKey, geometry_.depthValue) - coordsToPixels(0, 0);
}

// The search for the first row starts |depthKey| before the shown range, because a row to the left
// can still reach into sight through its depth. With keys 10 to 20 shown and depthKey 2, the
// search starts at 8.
std::pair<std::size_t, std::size_t> ChartLineSeries::RowsInSight() const {
    const QCPRange shown = mKeyAxis->range();
    const std::size_t first = series_.LowerBound(shown.lower - std::abs(geometry_.depthKey));
    const std::size_t last = series_.LowerBound(shown.upper);
    // One row past either edge, so the line runs on out of sight.
    return {first > 0 ? first - 1 : 0, std::min(series_.count, last + 1)};
}

// A series is dense when it has more rows in sight than pixels between the first and last of them.
// For example, 1000 rows over 400 pixels are dense and 300 are not. Fewer than two rows are never
// dense.
bool ChartLineSeries::IsDense() const {
    if (series_.Empty())
        return false;
    const auto [first, last] = RowsInSight();
    if (last < first + 2)
        return false;
    const double span =
        std::abs(mKeyAxis->coordToPixel(series_.Key(last - 1)) - mKeyAxis->coordToPixel(series_.Key(first)));
    return static_cast<double>(last - first) > span;
}

// Unset values split the line, so values 1, 2, NaN, 4 give two pieces. A new piece starts only
// after a non-empty one, so a run of unset values leaves no empty pieces, and a trailing empty
// piece is dropped.
std::vector<QPolygonF> ChartLineSeries::Pieces() const {
    std::vector<QPolygonF> pieces(1);
    const auto [first, last] = RowsInSight();
    for (std::size_t i = first; i < last; ++i) {
        const double value = series_.Value(i);
        if (std::isfinite(value))
            pieces.back() << coordsToPixels(series_.Key(i), value);
        else if (!pieces.back().isEmpty())
            pieces.emplace_back();
    }
    if (pieces.back().isEmpty())
        pieces.pop_back();
    return pieces;
}

// Registers this series with the new stack. A null stack leaves draw on its own path.
void ChartLineSeries::SetStack(std::shared_ptr<ChartSeriesStack> stack) {
    stack_ = std::move(stack);
    if (stack_)
        stack_->Add(this, this);
}

// Only dense lines without depth have a flat paint. All other lines need the polygon or surface
// drawing below.
std::optional<ChartFlatPaint> ChartLineSeries::FlatPaint() const {
    if (!mKeyAxis || !mValueAxis || series_.Empty() || HasDepth() || !IsDense())
        return std::nullopt;
    const double pen = std::max(1.0, mPen.widthF());
    return FlatPaintOf(Columns(pen), Floor(), pen);
}

// The bucket is round(pen / 2) with a minimum of 1. A 1-pixel pen buckets by 1 pixel, and a
// 5-pixel pen by 3, because std::round rounds 2.5 up.
std::vector<ChartPixelColumns::Column> ChartLineSeries::Columns(double pen) const {
    // Buckets half a pen wide: finer steps than the pen shows, few enough spans.
    return ChartPixelColumns::Build(series_, *mKeyAxis, *mValueAxis, std::max(1.0, std::round(pen / 2)));
}

// The floor, moved by the series' valueShift and mapped to a pixel y; none when the line has no
// floor.
std::optional<double> ChartLineSeries::Floor() const {
    if (!geometry_.floor)
        return std::nullopt;
    return mValueAxis->coordToPixel(*geometry_.floor + series_.valueShift);
}

// Faces are filled down to the floor only when there is one. Lines, the dashes kept in them and
// the connectors between columns are always added, and the connectors use the dashed pen.
ChartFlatPaint ChartLineSeries::FlatPaintOf(const std::vector<ChartPixelColumns::Column>& columns,
                                            std::optional<double> floor, double pen) const {
    using namespace ChartPixelColumns;
    ChartFlatPaint paint;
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

// A stack that takes the series ends the call. Otherwise density, which changes with zoom, picks
// the pixel-column path or the polygon path on every draw.
void ChartLineSeries::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || series_.Empty())
        return;
    if (stack_ && stack_->Draw(this, painter))
        return;
    if (IsDense())
        DrawDense(painter);
    else
        DrawSparse(painter);
}

void ChartLineSeries::DrawDense(QCPPainter* painter) {
    using namespace ChartPixelColumns;
    // Antialiasing is off so the pixel-aligned spans stay crisp and do not bleed into each other.
    painter->setRenderHint(QPainter::Antialiasing, false);
    const double pen = std::max(1.0, mPen.widthF());
    const std::vector<Column> columns = Columns(pen);
    const std::optional<double> floor = Floor();
    // Depth surfaces and end faces are painted first, so the flat faces and the line lie on top of
    // them.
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
    // Pixel y of the floor. The 0 is never read when there is no floor.
    const double floor =
        geometry_.floor ? mValueAxis->coordToPixel(*geometry_.floor + series_.valueShift) : 0;
    const std::vector<QPolygonF> pieces = Pieces();
    for (const QPolygonF& piece : pieces) {
        if (HasDepth()) {
            // The ribbon runs along the piece and back along it shifted by depth, which closes the
            // surface the line sweeps. Its back edge is then drawn as a darker cosmetic line of
            // width 0.
            QPolygonF ribbon = piece;
            for (auto it = piece.crbegin(); it != piece.crend(); ++it)
                ribbon << *it + depth;
            painter->setPen(Qt::NoPen);
            painter->setBrush(Surface(colour, geometry_.floor.has_value()));
            painter->drawPolygon(ribbon, Qt::WindingFill);
            painter->setPen(QPen(colour.darker(160), 0));
            painter->drawPolyline(piece.translated(depth));
        }
        if (geometry_.floor) {
            // The face is closed down to the floor from the piece's last and first x. Only the
            // last point of each piece gets an end face.
            const QPointF first(piece.first().x(), floor);
            const QPointF last(piece.last().x(), floor);
            painter->setPen(Qt::NoPen);
            if (HasDepth()) {
                painter->setBrush(EndFace(colour));
                painter->drawPolygon(QPolygonF{piece.last(), last, last + depth, piece.last() + depth});
            }
            QPolygonF face = piece;
            face << last << first;
            painter->setBrush(mBrush);
            painter->drawPolygon(face, Qt::WindingFill);
        }
    }
    // The line goes last, over ribbons and faces, with no brush so the piece is not filled.
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    DrawPieces(painter, pieces, dash_);
}

void ChartLineSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    // In the icon, depth is 30% of the rectangle's height, up and to the right. The line stops
    // that much short of the right edge so the receding surface fits.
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
    // The icon line is at most 3 pixels wide, whatever the series pen.
    pen.setWidthF(std::min(pen.widthF(), 3.0));
    painter->setPen(DashedPen(pen, dash_));
    painter->drawLine(left, right);
}

// Returns a squared distance. Columns here are always 1 pixel wide, and they must be in x order
// for the lower_bound on their right edges. reach is the plot's selection tolerance plus the pen,
// or 8 plus the pen without a parent plot.
double ChartLineSeries::SelectDense(const QPointF& pos) const {
    using namespace ChartPixelColumns;
    const double pen = std::max(1.0, mPen.widthF());
    const std::vector<Column> columns = Build(series_, *mKeyAxis, *mValueAxis, 1.0);
    const double floor =
        geometry_.floor ? mValueAxis->coordToPixel(*geometry_.floor + series_.valueShift) : 0;
    const QPointF depth = DepthInPixels();
    const double reach = mParentPlot ? mParentPlot->selectionTolerance() + pen : 8 + pen;
    double best = std::numeric_limits<double>::infinity();
    // Along the ribbon that depth sweeps: the point moved back towards the line, in steps.
    const int steps = HasDepth() ? 8 : 0;
    // With depth, the point is moved back along the depth vector in 8 equal steps, where step 0 is
    // the point itself. Without depth there is only step 0.
    for (int step = 0; step <= steps; ++step) {
        const QPointF at = pos - depth * (steps == 0 ? 0.0 : static_cast<double>(step) / steps);
        const auto near = std::lower_bound(columns.begin(), columns.end(), at.x() - reach,
                                           [](const Column& c, double x) { return c.right < x; });
        for (auto it = near; it != columns.end() && it->left <= at.x() + reach; ++it) {
            Column column = *it;
            // With a floor, each column reaches down or up to it, so the filled area counts as
            // part of the series.
            if (geometry_.floor) {
                column.top = std::min(column.top, floor);
                column.bottom = std::max(column.bottom, floor);
            }
            const double distance = NearestSquared(at, column);
            // Inside the ribbon counts as on the series.
            best = std::min(best, step > 0 && distance <= 1 ? 0.0 : distance);
        }
    }
    // The connectors between columns are measured as segments too.
    for (const QLineF& line : Connectors(columns))
        best = std::min(best, QCPVector2D(pos).distanceSquaredToLine(line.p1(), line.p2()));
    return best;
}

// Dense series are tested against pixel columns. Sparse ones give 0 when the point lies inside a
// ribbon or a floor face, and otherwise the distance to the nearest polyline.
double ChartLineSeries::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || series_.Empty() || !mKeyAxis || !mValueAxis)
        return -1;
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

// The key range ends depthKey past the last key, so the receding surface stays within the axis.
QCPRange ChartLineSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = !series_.Empty();
    if (!foundRange)
        return {};
    return {series_.Key(0), series_.Key(series_.count - 1) + geometry_.depthKey};
}

// The value range covers the finite samples and the floor, with the same valueShift, when there is
// one. If anything was found, depthValue is added above the top.
QCPRange ChartLineSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    ChartSpan span = series_.SpanOf(0, series_.count);
    if (geometry_.floor)
        span.Add(*geometry_.floor + series_.valueShift);
    if (!span.Empty())
        span.high += geometry_.depthValue;
    return AsRange(span, foundRange);
}

// --- ChartBoxSeries ---

ChartBoxSeries::ChartBoxSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void ChartBoxSeries::SetBoxes(ChartSeriesView series, const Geometry& geometry) {
    series_ = std::move(series);
    geometry_ = geometry;
}

// Only bars with a finite value count, and the loop does not run on an empty view.
std::size_t ChartBoxSeries::BoxCount() const {
    std::size_t count = 0;
    for (std::size_t i = 0; !series_.Empty() && i < series_.count; ++i)
        count += std::isfinite(series_.Value(i)) ? 1 : 0;
    return count;
}

// Each bar reaches halfWidth either side of its key, plus |depthKey|. The rows returned are
// therefore every bar that can reach from fromKey to toKey.
std::pair<std::size_t, std::size_t> ChartBoxSeries::RowsBetween(double fromKey, double toKey) const {
    const double reach = geometry_.halfWidth + std::abs(geometry_.depthKey);
    return {series_.LowerBound(fromKey - reach), series_.LowerBound(toKey + reach)};
}

// A bar runs between the base and its value, whichever is larger, so bars below the base hang down
// from it. Top and side faces exist only with depth, and the depth vector is measured at this
// bar's key and lower end.
ChartBoxSeries::Faces ChartBoxSeries::FacesOf(std::size_t i) const {
    const double key = series_.Key(i);
    const double value = series_.Value(i);
    const double low = std::min(value, geometry_.base);
    const double high = std::max(value, geometry_.base);
    const QPointF bottomLeft = coordsToPixels(key - geometry_.halfWidth, low);
    const QPointF bottomRight = coordsToPixels(key + geometry_.halfWidth, low);
    const QPointF topLeft = coordsToPixels(key - geometry_.halfWidth, high);
    const QPointF topRight = coordsToPixels(key + geometry_.halfWidth, high);
    Faces faces;
    faces.front << topLeft << topRight << bottomRight << bottomLeft;
    if (HasDepth()) {
        const QPointF depth =
            coordsToPixels(key + geometry_.depthKey, low + geometry_.depthValue) - coordsToPixels(key, low);
        faces.top << topLeft << topRight << topRight + depth << topLeft + depth;
        faces.side << topRight << bottomRight << bottomRight + depth << topRight + depth;
    }
    return faces;
}

void ChartBoxSeries::SetStack(std::shared_ptr<ChartSeriesStack> stack) {
    stack_ = std::move(stack);
    if (stack_)
        stack_->Add(this, this);
}

// The full bar width, twice halfWidth, in pixels along the key axis.
double ChartBoxSeries::WidthInPixels() const {
    return std::abs(mKeyAxis->coordToPixel(2 * geometry_.halfWidth) - mKeyAxis->coordToPixel(0));
}

// Only flat bars under 2 pixels wide have a flat paint. It holds faces only: no lines and no
// connectors.
std::optional<ChartFlatPaint> ChartBoxSeries::FlatPaint() const {
    if (!mKeyAxis || !mValueAxis || series_.Empty() || HasDepth() || WidthInPixels() >= 2)
        return std::nullopt;
    ChartFlatPaint paint;
    paint.faces = ChartPixelColumns::FaceSpans(
        ChartPixelColumns::Build(series_, *mKeyAxis, *mValueAxis, 1.0, geometry_.base));
    paint.faceBrush = mBrush;
    return paint;
}

void ChartBoxSeries::draw(QCPPainter* painter) {
    QCPAxis* keyAxis = mKeyAxis.data();
    if (!keyAxis || !mValueAxis || series_.Empty())
        return;
    if (stack_ && stack_->Draw(this, painter))
        return;
    const QColor colour = mBrush.color();
    if (WidthInPixels() < 2) {
        // Bars narrower than two pixels: one column per pixel, without outlines (a pen wider
        // than the bar would hide it).
        using namespace ChartPixelColumns;
        painter->setRenderHint(QPainter::Antialiasing, false);
        const std::vector<Column> columns = Build(series_, *keyAxis, *mValueAxis, 1.0, geometry_.base);
        if (HasDepth()) {
            const QPointF depth =
                coordsToPixels(geometry_.depthKey, geometry_.depthValue) - coordsToPixels(0, 0);
            FillRects(painter, SurfaceSpans(columns, depth), Surface(colour, true));
            // End faces stand on the pixel row of the base.
            FillPolygons(painter, EndFaces(columns, depth, mValueAxis->coordToPixel(geometry_.base)),
                         EndFace(colour));
        }
        FillRects(painter, FaceSpans(columns), mBrush);
        return;
    }
    // Wide bars are drawn one by one in row order, so a later bar paints over an earlier one where
    // they overlap.
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    const QBrush top(Surface(colour, true));
    const QBrush side(EndFace(colour));
    // The bars in sight only.
    const QCPRange shown = keyAxis->range();
    const auto [first, last] = RowsBetween(shown.lower, shown.upper);
    for (std::size_t i = first; i < last; ++i) {
        if (!std::isfinite(series_.Value(i)))
            continue;
        const Faces faces = FacesOf(i);
        painter->setBrush(mBrush);
        painter->drawPolygon(faces.front);
        if (HasDepth()) {
            painter->setBrush(top);
            painter->drawPolygon(faces.top);
            painter->setBrush(side);
            painter->drawPolygon(faces.side);
        }
    }
}

void ChartBoxSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(mBrush);
    // The icon bar is half the icon's width and sits one pixel in from its top and bottom.
    painter->drawRect(rect.adjusted(rect.width() * 0.25, 1, -rect.width() * 0.25, -1));
}

double ChartBoxSeries::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || series_.Empty() || !mKeyAxis || !mValueAxis)
        return -1;
    double key = 0;
    double value = 0;
    pixelsToCoords(pos, key, value);
    // At least a pixel either side, so bars thinner than a pixel can be hit too.
    const double pixel = std::abs(mKeyAxis->pixelToCoord(1) - mKeyAxis->pixelToCoord(0));
    const auto [first, last] = RowsBetween(key - pixel, key + pixel);
    // The last bar hit is the one painted on top.
    std::optional<std::size_t> hit;
    for (std::size_t i = first; i < last; ++i) {
        if (!std::isfinite(series_.Value(i)))
            continue;
        const Faces faces = FacesOf(i);
        // The front is tested by its bounding rectangle, widened half a pixel each side, and the
        // top and side faces by polygon containment.
        const QRectF front = faces.front.boundingRect().adjusted(-0.5, 0, 0.5, 0);
        if (front.contains(pos) || faces.top.containsPoint(pos, Qt::OddEvenFill) ||
            faces.side.containsPoint(pos, Qt::OddEvenFill))
            hit = i;
    }
    if (!hit)
        return -1;
    // The hit bar's row becomes a one-row data selection, and any hit reports distance 0.
    if (details) {
        const int row = static_cast<int>(*hit);
        details->setValue(QCPDataSelection(QCPDataRange(row, row + 1)));
    }
    return 0;
}

// The key range runs half a bar width past both end keys, plus depthKey on the right.
QCPRange ChartBoxSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = !series_.Empty();
    if (!foundRange)
        return {};
    return {series_.Key(0) - geometry_.halfWidth,
            series_.Key(series_.count - 1) + geometry_.halfWidth + geometry_.depthKey};
}

// A series with samples always includes the base, so bars that are all above it still start from
// it. depthValue is added above the top.
QCPRange ChartBoxSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    ChartSpan span = series_.SpanOf(0, series_.count);
    if (span.Empty())
        return AsRange(span, foundRange);
    span.Add(geometry_.base);
    span.high += geometry_.depthValue;
    return AsRange(span, foundRange);
}

// --- ChartCurveSeries ---

ChartCurveSeries::ChartCurveSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

// x and y come as separate views, and points pair up by index.
void ChartCurveSeries::SetPoints(ChartSeriesView xs, ChartSeriesView ys) {
    xs_ = std::move(xs);
    ys_ = std::move(ys);
}

void ChartCurveSeries::SetDash(std::vector<double> pattern) {
    dash_ = std::move(pattern);
}

// Points are mapped with one origin and one scale per axis, taken from coordinates 0 and 1. A
// point nearer than spacing to the last kept point is skipped, but the last skipped point is added
// before a gap and at the end. With spacing 1 and pixel xs 0, 0.3, 0.6, 1.2, 1.5, the piece
// becomes 0, 1.2, 1.5.
std::vector<QPolygonF> ChartCurveSeries::Pieces(double spacing) const {
    std::vector<QPolygonF> pieces(1);
    if (xs_.Empty() || ys_.Empty())
        return {};
    const double keyOrigin = mKeyAxis->coordToPixel(0);
    const double keyScale = mKeyAxis->coordToPixel(1) - keyOrigin;
    const double valueOrigin = mValueAxis->coordToPixel(0);
    const double valueScale = mValueAxis->coordToPixel(1) - valueOrigin;
    const double spacingSquared = spacing * spacing;
    QPointF skipped;
    bool hasSkipped = false;
    const std::size_t count = Count();
    for (std::size_t i = 0; i < count; ++i) {
        QPolygonF& piece = pieces.back();
        const double x = xs_.Value(i);
        const double y = ys_.Value(i);
        if (!std::isfinite(x) || !std::isfinite(y)) {
            if (hasSkipped)
                piece << skipped;
            hasSkipped = false;
            if (!piece.isEmpty())
                pieces.emplace_back();
            continue;
        }
        const QPointF point(keyOrigin + x * keyScale, valueOrigin + y * valueScale);
        if (!piece.isEmpty()) {
            const QPointF step = point - piece.back();
            if (step.x() * step.x() + step.y() * step.y() < spacingSquared) {
                skipped = point;
                hasSkipped = true;
                continue;
            }
        }
        piece << point;
        hasSkipped = false;
    }
    if (hasSkipped)
        pieces.back() << skipped; // the last point always ends its piece
    if (pieces.back().isEmpty())
        pieces.pop_back();
    return pieces;
}

void ChartCurveSeries::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || Count() == 0)
        return;
    // Points are thinned to half a pen width apart, a finer step than a stroke that wide can show.
    const double pen = std::max(1.0, mPen.widthF());
    const std::vector<QPolygonF> pieces = Pieces(pen / 2);
    qsizetype points = 0;
    for (const QPolygonF& piece : pieces)
        points += piece.size();
    // Antialiasing is worth its cost on a few hundred segments, not on thousands.
    if (points > 2000)
        painter->setRenderHint(QPainter::Antialiasing, false);
    else
        applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    painter->setBrush(Qt::NoBrush);
    DrawPieces(painter, pieces, dash_);
}

void ChartCurveSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    QPen pen = mPen;
    pen.setWidthF(std::min(pen.widthF(), 3.0));
    painter->setPen(DashedPen(pen, dash_));
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

// Hit tests thin the points to a spacing of one pixel.
double ChartCurveSeries::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || Count() == 0 || !mKeyAxis || !mValueAxis)
        return -1;
    const QCPVector2D point(pos);
    double best = std::numeric_limits<double>::infinity();
    // Points nearer each other than a pixel add nothing to the distance.
    for (const QPolygonF& piece : Pieces(1.0))
        best = std::min(best, NearestSquared(point, piece));
    return SelectDistance(best, details);
}

// The ranges span the finite values among the first Count() points of each view.
QCPRange ChartCurveSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    return AsRange(xs_.SpanOf(0, Count()), foundRange);
}

QCPRange ChartCurveSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    return AsRange(ys_.SpanOf(0, Count()), foundRange);
}
