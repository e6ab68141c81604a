/*
 * Supplies three QCustomPlot pieces for the chart. The first is a ticker that puts ticks only on
 * whole rows and labels them from the grid, and the second is a legend entry that shifts its
 * drawing for right or centred alignment. The third is a plottable that draws labelled rings and
 * an axis cross around the origin. The ring plottable reports its outer radius as its key and
 * value range, so auto-ranging keeps every ring in sight, and it never reports a hit.
 */
#include "graphs/ChartPlotItems.h"

#include "graphs/ChartTypes.h"

#include <algorithm>
#include <cmath>

double RowLabelTicker::getTickStep(const QCPRange& range) {
    // Ticks only on whole rows: a row has a label, the space between two rows has none.
    return std::max(1.0, std::floor(QCPAxisTicker::getTickStep(range)));
}

QString RowLabelTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    const double row = std::round(tick);
    // A tick off a whole row, or outside rows 1..rowCount, gets no label. For example, tick 3.0
    // shows row 3's label.
    if (std::abs(tick - row) > 1e-6 || row < 1 || row > static_cast<double>(grid_.rowCount))
        return {};
    return grid_.RowLabelOf(static_cast<int>(row));
}

void ChartLegendItem::draw(QCPPainter* painter) {
    // Left alignment, or an entry with no plottable, keeps QCustomPlot's own drawing.
    if (alignment_ == ChartLegendAlignment::Left || !mPlottable) {
        QCPPlottableLegendItem::draw(painter);
        return;
    }
    const QFontMetrics metrics(getFont());
    const int content = mParentLegend->iconSize().width() + mParentLegend->iconTextPadding() +
                        metrics.horizontalAdvance(mPlottable->name());
    // The spare width is clamped at zero, so an entry wider than its cell is never shifted left.
    const int room = std::max(0, mRect.width() - content);
    // The translation is undone after drawing, so it does not carry over to what is painted next.
    painter->save();
    painter->translate(alignment_ == ChartLegendAlignment::Right ? room : room / 2, 0);
    QCPPlottableLegendItem::draw(painter);
    painter->restore();
}

ChartRings::ChartRings(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPAbstractPlottable(keyAxis, valueAxis) {
    setSelectable(QCP::stNone);
}

void ChartRings::SetRings(const std::vector<ChartRing>& rings) {
    radii_.clear();
    labels_.clear();
    for (const ChartRing& ring : rings) {
        // Only finite, positive radii are kept, with labels paired to them by index.
        if (std::isfinite(ring.radius) && ring.radius > 0) {
            radii_.push_back(ring.radius);
            labels_.push_back(ring.label);
        }
    }
}

double ChartRings::selectTest(const QPointF&, bool, QVariant*) const {
    return -1;
}

QCPRange ChartRings::getKeyRange(bool& foundRange, QCP::SignDomain) const {
    foundRange = !radii_.empty();
    // For example, rings of 2 and 5 give -5..5 for both axes. With no rings, foundRange is false.
    const double outer = foundRange ? *std::max_element(radii_.begin(), radii_.end()) : 0;
    return {-outer, outer};
}

QCPRange ChartRings::getValueRange(bool& foundRange, QCP::SignDomain, const QCPRange&) const {
    return getKeyRange(foundRange);
}

void ChartRings::draw(QCPPainter* painter) {
    if (!mKeyAxis || !mValueAxis || radii_.empty())
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    const QColor grey(150, 150, 150);
    const QPointF centre = coordsToPixels(0, 0);
    const double outer = *std::max_element(radii_.begin(), radii_.end());
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor(215, 215, 215), 0));
    painter->drawLine(coordsToPixels(-outer, 0), coordsToPixels(outer, 0));
    painter->drawLine(coordsToPixels(0, -outer), coordsToPixels(0, outer));
    QFont font = painter->font();
    font.setPointSize(8);
    painter->setFont(font);
    const double diagonal = std::sqrt(0.5);
    for (std::size_t i = 0; i < radii_.size(); ++i) {
        // The radii are measured in pixels along each axis separately, so each ring is drawn as an
        // ellipse when the two axes' scales differ.
        const double across = std::abs(coordsToPixels(radii_[i], 0).x() - centre.x());
        const double up = std::abs(coordsToPixels(0, radii_[i]).y() - centre.y());
        painter->setPen(QPen(grey, 0, Qt::DashLine));
        painter->drawEllipse(centre, across, up);
        // The label just outside the ring, on the diagonal up and to the right.
        const QPointF at = coordsToPixels(radii_[i] * diagonal, radii_[i] * diagonal) + QPointF(3, -3);
        painter->setPen(grey);
        painter->drawText(at, labels_[i]);
    }
}
