#pragma once

#include "graphs/ChartCodes.h"

#include <QList>
#include <QString>
#include <qcustomplot.h>

// Small QCustomPlot pieces of the chart control: the row-label axis ticker and a legend entry
// that honours the text alignment. The series themselves are in ChartSeries.h.

// Ticks at whole rows with the row's own label. Reads the control's label list at every replot,
// so a rebuild never has to copy thousands of labels.
class RowLabelTicker : public QCPAxisTicker {
public:
    explicit RowLabelTicker(const QList<QString>& rowLabels) : rowLabels_(rowLabels) {}

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    const QList<QString>& rowLabels_;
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
