/*
 * Paints one bar series as a QCustomPlot plottable from the view and geometry that SetBoxes
 * stores, which draw, selectTest and the range queries all read. Bars two pixels wide or more are
 * drawn as polygons per visible row through FacesOf. Narrower bars go through ChartPixelColumns as
 * per-pixel spans. A shared ChartSeriesStack can take over the painting entirely. RowsBetween
 * widens a key interval so that boxes only partly in sight are still visited.
 */
#include "graphs/ChartBoxSeries.h"

#include "graphs/ChartPixelColumns.h"
#include "graphs/ChartSeriesDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ChartSeriesDrawing;

ChartBoxSeries::ChartBoxSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void ChartBoxSeries::SetBoxes(ChartSeriesView series, const Geometry& geometry) {
    series_ = std::move(series);
    geometry_ = geometry;
}

std::size_t ChartBoxSeries::BoxCount() const {
    std::size_t count = 0;
    // Counts only finite values, since a NaN row has no bar; an empty view gives 0.
    for (std::size_t i = 0; !series_.Empty() && i < series_.count; ++i)
        count += std::isfinite(series_.Value(i)) ? 1 : 0;
    return count;
}

std::pair<std::size_t, std::size_t> ChartBoxSeries::RowsBetween(double fromKey, double toKey) const {
    // Example: halfWidth 0.35 and depthKey 0.2 give a reach of 0.55, so a view starting at key 10
    // still visits the bar at 9.5, whose back face reaches 10.05; abs covers depth shifted to the
    // left.
    const double reach = geometry_.halfWidth + std::abs(geometry_.depthKey);
    return {series_.LowerBound(fromKey - reach), series_.LowerBound(toKey + reach)};
}

ChartBoxSeries::Faces ChartBoxSeries::FacesOf(std::size_t i) const {
    const double key = series_.Key(i);
    const double value = series_.Value(i);
    // Ordering value and base lets a value below the base draw down from it with the same corners.
    const double low = std::min(value, geometry_.base);
    const double high = std::max(value, geometry_.base);
    const QPointF bottomLeft = coordsToPixels(key - geometry_.halfWidth, low);
    const QPointF bottomRight = coordsToPixels(key + geometry_.halfWidth, low);
    const QPointF topLeft = coordsToPixels(key - geometry_.halfWidth, high);
    const QPointF topRight = coordsToPixels(key + geometry_.halfWidth, high);
    Faces faces;
    faces.front << topLeft << topRight << bottomRight << bottomLeft;
    if (HasDepth()) {
        // The depth is measured in pixels as a difference at the bar's own base point, so it
        // follows each axis's scale and direction.
        const QPointF depth =
            coordsToPixels(key + geometry_.depthKey, low + geometry_.depthValue) - coordsToPixels(key, low);
        faces.top << topLeft << topRight << topRight + depth << topLeft + depth;
        faces.side << topRight << bottomRight << bottomRight + depth << topRight + depth;
    }
    return faces;
}

void ChartBoxSeries::SetStack(std::shared_ptr<ChartSeriesStack> stack) {
    stack_ = std::move(stack);
    // A null stack leaves the series painting itself in draw.
    if (stack_)
        stack_->Add(this, this);
}

double ChartBoxSeries::WidthInPixels() const {
    // Measured from key 0 so the result does not depend on the bar's position; halfWidth 0.35 at
    // 10 pixels per key unit gives 7.
    return std::abs(mKeyAxis->coordToPixel(2 * geometry_.halfWidth) - mKeyAxis->coordToPixel(0));
}

bool ChartBoxSeries::PaintsFlat() const {
    // This is the narrow branch of draw without depth, the only case offered as flat spans.
    return mKeyAxis && mValueAxis && !series_.Empty() && !HasDepth() && WidthInPixels() < 2;
}

ChartFlatPaint ChartBoxSeries::FlatPaint() const {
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
    // When the stack reports that it painted this series, nothing more is drawn here.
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
            // With columns one pixel wide, one shift taken at the origin serves every column.
            const QPointF depth =
                coordsToPixels(geometry_.depthKey, geometry_.depthValue) - coordsToPixels(0, 0);
            // Top surfaces and end faces go first so the front spans painted after them cover
            // their overlap.
            FillRects(painter, SurfaceSpans(columns, depth), Surface(colour, true));
            FillPolygons(painter, EndFaces(columns, depth, mValueAxis->coordToPixel(geometry_.base)),
                         EndFace(colour));
        }
        FillRects(painter, FaceSpans(columns), mBrush);
        return;
    }
    applyDefaultAntialiasingHint(painter);
    painter->setPen(mPen);
    const QBrush top(Surface(colour, true));
    const QBrush side(EndFace(colour));
    // The bars in sight only.
    const QCPRange shown = keyAxis->range();
    const auto [first, last] = RowsBetween(shown.lower, shown.upper);
    // Each box paints its front, then its top and side, before the next row is painted.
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
        // The front face is tested by its bounding box widened by half a pixel on each side, while
        // the top and side faces are tested as polygons.
        const QRectF front = faces.front.boundingRect().adjusted(-0.5, 0, 0.5, 0);
        if (front.contains(pos) || faces.top.containsPoint(pos, Qt::OddEvenFill) ||
            faces.side.containsPoint(pos, Qt::OddEvenFill))
            hit = i;
    }
    if (!hit)
        return -1;
    if (details) {
        const int row = static_cast<int>(*hit);
        // The hit is reported as the single-row data range [row, row + 1).
        details->setValue(QCPDataSelection(QCPDataRange(row, row + 1)));
    }
    return 0;
}

QCPRange ChartBoxSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = !series_.Empty();
    if (!foundRange)
        return {};
    // The right end adds depthKey so the back faces of the last box fit in the range.
    return {series_.Key(0) - geometry_.halfWidth,
            series_.Key(series_.count - 1) + geometry_.halfWidth + geometry_.depthKey};
}

QCPRange ChartBoxSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    ChartSpan span = series_.SpanOf(0, series_.count);
    if (span.Empty())
        return AsRange(span, foundRange);
    // The base is included so the bars reach down to it, and the top is raised for the top faces:
    // values 2 to 8 with base 0 and depthValue 0.5 give 0 to 8.5.
    span.Add(geometry_.base);
    span.high += geometry_.depthValue;
    return AsRange(span, foundRange);
}
