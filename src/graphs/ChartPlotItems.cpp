#include "graphs/ChartPlotItems.h"

#include <algorithm>
#include <cmath>

double RowLabelTicker::getTickStep(const QCPRange& range) {
    // Ticks only on whole rows: a row has a label, the space between two rows has none.
    return std::max(1.0, std::floor(QCPAxisTicker::getTickStep(range)));
}

QString RowLabelTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    const double row = std::round(tick);
    if (std::abs(tick - row) > 1e-6 || row < 1 || row > static_cast<double>(rowLabels_.size()))
        return {};
    return rowLabels_.at(static_cast<qsizetype>(row) - 1);
}

void ChartLegendItem::draw(QCPPainter* painter) {
    if (alignment_ == ChartLegendAlignment::Left || !mPlottable) {
        QCPPlottableLegendItem::draw(painter);
        return;
    }
    const QFontMetrics metrics(getFont());
    const int content = mParentLegend->iconSize().width() + mParentLegend->iconTextPadding() +
                        metrics.horizontalAdvance(mPlottable->name());
    const int room = std::max(0, mRect.width() - content);
    painter->save();
    painter->translate(alignment_ == ChartLegendAlignment::Right ? room : room / 2, 0);
    QCPPlottableLegendItem::draw(painter);
    painter->restore();
}
