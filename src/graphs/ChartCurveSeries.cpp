/*
 * Draws an XY curve as a QCustomPlot plottable, where point i pairs value i of xs with value i of
 * ys over the rows both have. Pieces turns the rows into pixel polylines, splitting them at
 * non-finite points and thinning out points near the last kept one. draw thins by half the pen
 * width and selectTest by one pixel, and both then work on those polylines. The key and value
 * ranges are the spans of each column over the shared row count.
 */
#include "graphs/ChartCurveSeries.h"

#include "graphs/ChartSeriesDrawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ChartSeriesDrawing;

ChartCurveSeries::ChartCurveSeries(QCPAxis* keyAxis, QCPAxis* valueAxis)
    : QCPAbstractPlottable(keyAxis, valueAxis) {}

void ChartCurveSeries::SetPoints(ChartSeriesView xs, ChartSeriesView ys) {
    xs_ = std::move(xs);
    ys_ = std::move(ys);
}

void ChartCurveSeries::SetDash(std::vector<double> pattern) {
    dash_ = std::move(pattern);
}

std::vector<QPolygonF> ChartCurveSeries::Pieces(double spacing) const {
    // The loop fills this first piece; an empty view returns no pieces at all.
    std::vector<QPolygonF> pieces(1);
    if (xs_.Empty() || ys_.Empty())
        return {};
    // Each axis is mapped as origin plus value × pixels per unit, read once from two coordToPixel
    // probes instead of once per point.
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
            // Before a gap, the last skipped point is appended so the piece ends where the data
            // does.
            if (hasSkipped)
                piece << skipped;
            hasSkipped = false;
            // A new piece opens only after a non-empty one, so a run of NaN rows makes no empty
            // pieces.
            if (!piece.isEmpty())
                pieces.emplace_back();
            continue;
        }
        const QPointF point(keyOrigin + x * keyScale, valueOrigin + y * valueScale);
        if (!piece.isEmpty()) {
            const QPointF step = point - piece.back();
            // Example: spacing 0.5 compares against 0.25, so a step 0.3 pixels across and 0.3 down
            // (0.18) is skipped.
            if (step.x() * step.x() + step.y() * step.y() < spacingSquared) {
                skipped = point;
                hasSkipped = true;
                continue;
            }
        }
        piece << point;
        // A kept point clears the pending skipped one, which lay nearer the piece than the
        // spacing.
        hasSkipped = false;
    }
    if (hasSkipped)
        pieces.back() << skipped; // the last point always ends its piece
    // A trailing NaN leaves an empty last piece, which is dropped here.
    if (pieces.back().isEmpty())
        pieces.pop_back();
    return pieces;
}

void ChartCurveSeries::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || Count() == 0)
        return;
    // A pen under 1 pixel wide, a cosmetic width of 0 included, still thins by half a pixel.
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
    // The legend line is capped at 3 pixels so a thick pen stays within the icon.
    pen.setWidthF(std::min(pen.widthF(), 3.0));
    painter->setPen(DashedPen(pen, dash_));
    painter->drawLine(QLineF(rect.left(), rect.center().y(), rect.right(), rect.center().y()));
}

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

QCPRange ChartCurveSeries::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    // Both ranges use Count(), so rows that only one column has are ignored.
    return AsRange(xs_.SpanOf(0, Count()), foundRange);
}

QCPRange ChartCurveSeries::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    return AsRange(ys_.SpanOf(0, Count()), foundRange);
}
