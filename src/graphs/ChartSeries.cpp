#include "graphs/ChartSeries.h"

#include "graphs/ChartPixelColumns.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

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

// What selectTest answers for a squared distance: -1 when nothing was near, else the distance.
double SelectDistance(double bestSquared, QVariant* details) {
    if (!std::isfinite(bestSquared))
        return -1;
    if (details)
        details->setValue(QCPDataSelection());
    return std::sqrt(bestSquared);
}

} // namespace

// --- ChartLineSeries ---

ChartLineSeries::ChartLineSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void ChartLineSeries::SetLine(std::vector<double> keys, std::vector<double> values,
                              const Geometry& geometry) {
    keys_ = std::move(keys);
    values_ = std::move(values);
    geometry_ = geometry;
}

QPointF ChartLineSeries::DepthInPixels() const {
    return coordsToPixels(geometry_.depthKey, geometry_.depthValue) - coordsToPixels(0, 0);
}

std::vector<QPolygonF> ChartLineSeries::Pieces() const {
    std::vector<QPolygonF> pieces(1);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (std::isfinite(values_[i]))
            pieces.back() << coordsToPixels(keys_[i], values_[i]);
        else if (!pieces.back().isEmpty())
            pieces.emplace_back();
    }
    if (pieces.back().isEmpty())
        pieces.pop_back();
    return pieces;
}

void ChartLineSeries::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || keys_.empty())
        return;
    const double span =
        std::abs(mKeyAxis->coordToPixel(keys_.back()) - mKeyAxis->coordToPixel(keys_.front()));
    if (static_cast<double>(keys_.size()) > span)
        DrawDense(painter);
    else
        DrawSparse(painter);
}

void ChartLineSeries::DrawDense(QCPPainter* painter) {
    using namespace ChartPixelColumns;
    painter->setRenderHint(QPainter::Antialiasing, false);
    const double pen = std::max(1.0, mPen.widthF());
    // Buckets half a pen wide: finer steps than the pen shows, few enough spans.
    const std::vector<Column> columns =
        Build(keys_, values_, *mKeyAxis, *mValueAxis, std::max(1.0, std::round(pen / 2)));
    std::optional<double> floor;
    if (geometry_.floor)
        floor = mValueAxis->coordToPixel(*geometry_.floor);
    const QColor colour = mBrush.color();
    if (HasDepth()) {
        const QPointF depth = DepthInPixels();
        FillRects(painter, SurfaceSpans(columns, depth), Surface(colour, floor.has_value()));
        if (floor)
            FillPolygons(painter, EndFaces(columns, depth, *floor), EndFace(colour));
    }
    if (floor)
        FillRects(painter, FaceSpans(columns, floor), mBrush);
    FillRects(painter, LineSpans(columns, pen), mPen.color());
}

void ChartLineSeries::DrawSparse(QCPPainter* painter) {
    applyDefaultAntialiasingHint(painter);
    const QPointF depth = DepthInPixels();
    const QColor colour = mBrush.color();
    const double floor = geometry_.floor ? mValueAxis->coordToPixel(*geometry_.floor) : 0;
    for (const QPolygonF& piece : Pieces()) {
        if (HasDepth()) {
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
        painter->setPen(mPen);
        painter->setBrush(Qt::NoBrush);
        if (mPen.widthF() <= 1) {
            painter->drawPolyline(piece);
        } else {
            // Segment by segment: far cheaper than stroking one long thick polyline.
            QVector<QLineF> lines;
            lines.reserve(piece.size());
            for (qsizetype i = 1; i < piece.size(); ++i)
                lines.append(QLineF(piece[i - 1], piece[i]));
            painter->drawLines(lines);
        }
    }
}

void ChartLineSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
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
    pen.setWidthF(std::min(pen.widthF(), 3.0));
    painter->setPen(pen);
    painter->drawLine(left, right);
}

double ChartLineSeries::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || keys_.empty() || !mKeyAxis || !mValueAxis)
        return -1;
    const QPointF depth = DepthInPixels();
    const double floor = geometry_.floor ? mValueAxis->coordToPixel(*geometry_.floor) : 0;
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

QCPRange ChartLineSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = !keys_.empty();
    if (!foundRange)
        return {};
    return {keys_.front(), keys_.back() + geometry_.depthKey};
}

QCPRange ChartLineSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    double low = geometry_.floor.value_or(std::numeric_limits<double>::infinity());
    double high = -std::numeric_limits<double>::infinity();
    for (double value : values_) {
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    foundRange = high >= low;
    if (!foundRange)
        return {};
    return {low, high + geometry_.depthValue};
}

// --- ChartBoxSeries ---

ChartBoxSeries::ChartBoxSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void ChartBoxSeries::SetBoxes(std::vector<double> keys, std::vector<double> values, std::vector<int> index,
                              const Geometry& geometry) {
    keys_ = std::move(keys);
    values_ = std::move(values);
    index_ = std::move(index);
    geometry_ = geometry;
}

ChartBoxSeries::Faces ChartBoxSeries::FacesOf(std::size_t i) const {
    const double key = keys_[i];
    const double low = std::min(values_[i], geometry_.base);
    const double high = std::max(values_[i], geometry_.base);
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

void ChartBoxSeries::draw(QCPPainter* painter) {
    QCPAxis* keyAxis = mKeyAxis.data();
    if (!keyAxis || !mValueAxis || keys_.empty())
        return;
    const QColor colour = mBrush.color();
    const double width = std::abs(keyAxis->coordToPixel(2 * geometry_.halfWidth) - keyAxis->coordToPixel(0));
    if (width < 2) {
        // Bars narrower than two pixels: one column per pixel, without outlines (a pen wider
        // than the bar would hide it).
        using namespace ChartPixelColumns;
        painter->setRenderHint(QPainter::Antialiasing, false);
        const std::vector<Column> columns = Build(keys_, values_, *keyAxis, *mValueAxis, 1.0, geometry_.base);
        if (HasDepth()) {
            const QPointF depth =
                coordsToPixels(geometry_.depthKey, geometry_.depthValue) - coordsToPixels(0, 0);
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
    for (std::size_t i = 0; i < keys_.size(); ++i) {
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
    if ((onlySelectable && mSelectable == QCP::stNone) || keys_.empty() || !mKeyAxis || !mValueAxis)
        return -1;
    double key = 0;
    double value = 0;
    pixelsToCoords(pos, key, value);
    // At least a pixel either side, so bars thinner than a pixel can be hit too.
    const double pixel = std::abs(mKeyAxis->pixelToCoord(1) - mKeyAxis->pixelToCoord(0));
    const double reach = std::max(geometry_.halfWidth, pixel);
    const auto begin =
        std::lower_bound(keys_.begin(), keys_.end(), key - reach - std::abs(geometry_.depthKey));
    const auto end = std::upper_bound(keys_.begin(), keys_.end(), key + reach);
    // The last bar hit is the one painted on top.
    std::optional<std::size_t> hit;
    for (auto it = begin; it != end; ++it) {
        const auto i = static_cast<std::size_t>(it - keys_.begin());
        const Faces faces = FacesOf(i);
        const QRectF front = faces.front.boundingRect().adjusted(-0.5, 0, 0.5, 0);
        if (front.contains(pos) || faces.top.containsPoint(pos, Qt::OddEvenFill) ||
            faces.side.containsPoint(pos, Qt::OddEvenFill))
            hit = i;
    }
    if (!hit)
        return -1;
    if (details)
        details->setValue(QCPDataSelection(QCPDataRange(index_[*hit], index_[*hit] + 1)));
    return 0;
}

QCPRange ChartBoxSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = !keys_.empty();
    if (!foundRange)
        return {};
    return {keys_.front() - geometry_.halfWidth, keys_.back() + geometry_.halfWidth + geometry_.depthKey};
}

QCPRange ChartBoxSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    foundRange = !values_.empty();
    if (!foundRange)
        return {};
    const auto [low, high] = std::minmax_element(values_.begin(), values_.end());
    return {std::min(*low, geometry_.base), std::max(*high, geometry_.base) + geometry_.depthValue};
}

// --- ChartCurveSeries ---

namespace {
QCPRange FiniteRange(const std::vector<double>& values, bool& found) {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (double value : values) {
        if (std::isfinite(value)) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
    }
    found = low <= high;
    return found ? QCPRange(low, high) : QCPRange();
}
} // namespace

ChartCurveSeries::ChartCurveSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void ChartCurveSeries::SetPoints(std::vector<double> xs, std::vector<double> ys) {
    xs_ = std::move(xs);
    ys_ = std::move(ys);
}

std::vector<QPolygonF> ChartCurveSeries::Pieces(double spacing) const {
    std::vector<QPolygonF> pieces(1);
    const double keyOrigin = mKeyAxis->coordToPixel(0);
    const double keyScale = mKeyAxis->coordToPixel(1) - keyOrigin;
    const double valueOrigin = mValueAxis->coordToPixel(0);
    const double valueScale = mValueAxis->coordToPixel(1) - valueOrigin;
    const double spacingSquared = spacing * spacing;
    QPointF skipped;
    bool hasSkipped = false;
    for (std::size_t i = 0; i < xs_.size() && i < ys_.size(); ++i) {
        QPolygonF& piece = pieces.back();
        if (!std::isfinite(xs_[i]) || !std::isfinite(ys_[i])) {
            if (hasSkipped)
                piece << skipped;
            hasSkipped = false;
            if (!piece.isEmpty())
                pieces.emplace_back();
            continue;
        }
        const QPointF point(keyOrigin + xs_[i] * keyScale, valueOrigin + ys_[i] * valueScale);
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
    if (!mKeyAxis || !mValueAxis || xs_.empty())
        return;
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
    if (mPen.widthF() <= 1) {
        for (const QPolygonF& piece : pieces)
            painter->drawPolyline(piece);
        return;
    }
    // All segments in one call: far cheaper than stroking long thick polylines.
    QVector<QLineF> lines;
    lines.reserve(points);
    for (const QPolygonF& piece : pieces) {
        for (qsizetype i = 1; i < piece.size(); ++i)
            lines.append(QLineF(piece[i - 1], piece[i]));
    }
    painter->drawLines(lines);
}

void ChartCurveSeries::drawLegendIcon(QCPPainter* painter, const QRectF& rect) const {
    applyDefaultAntialiasingHint(painter);
    QPen pen = mPen;
    pen.setWidthF(std::min(pen.widthF(), 3.0));
    painter->setPen(pen);
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

double ChartCurveSeries::selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const {
    if ((onlySelectable && mSelectable == QCP::stNone) || xs_.empty() || !mKeyAxis || !mValueAxis)
        return -1;
    const QCPVector2D point(pos);
    double best = std::numeric_limits<double>::infinity();
    for (const QPolygonF& piece : Pieces(0)) {
        best = std::min(best, NearestSquared(point, piece));
    }
    return SelectDistance(best, details);
}

QCPRange ChartCurveSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    return FiniteRange(xs_, foundRange);
}

QCPRange ChartCurveSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    return FiniteRange(ys_, foundRange);
}
