#pragma once

#include "graphs/ChartCodes.h"
#include "graphs/ChartGrid.h"

#include <QString>
#include <qcustomplot.h>

#include <vector>

struct ChartRing;

// Small QCustomPlot pieces of the chart control: the row-label axis ticker, a legend entry that
// honours the text alignment, and the rings of an XY chart. The series themselves are
// ChartLineSeries, ChartBoxSeries and ChartCurveSeries.

// Ticks at whole rows with the row's own label. Reads the control's grid at every replot, so a
// rebuild never has to copy thousands of labels.
class RowLabelTicker : public QCPAxisTicker {
public:
    explicit RowLabelTicker(const ChartGrid& grid) : grid_(grid) {}

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    const ChartGrid& grid_;
};

// A legend entry whose icon and text are shifted within the legend column.
class ChartLegendItem : public QCPPlottableLegendItem {
public:
    ChartLegendItem(QCPLegend* legend, QCPAbstractPlottable* plottable, ChartLegendAlignment alignment)
        : QCPPlottableLegendItem(legend, plottable), alignment_(alignment) {}

protected:
    void draw(QCPPainter* painter) override;

private:
    ChartLegendAlignment alignment_;
};

// Rings round the origin, each labelled where it crosses the upper right diagonal, and a cross
// through the origin as far as the outer ring. Drawn below the series; never selected.
class ChartRings : public QCPAbstractPlottable {
public:
    ChartRings(QCPAxis* keyAxis, QCPAxis* valueAxis);
    void SetRings(const std::vector<ChartRing>& rings);

    double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details = nullptr) const override;
    QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth) const override;
    QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain = QCP::sdBoth,
                           const QCPRange& inKeyRange = QCPRange()) const override;

protected:
    void draw(QCPPainter* painter) override;
    void drawLegendIcon(QCPPainter*, const QRectF&) const override {}

private:
    std::vector<double> radii_;
    std::vector<QString> labels_;
};
