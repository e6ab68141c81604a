/*
 * Styles QCustomPlot axes for the chart. GridAndTicks gives the major grid and the zero line one
 * light grey pen whose dash style comes from ChartPens, hides the sub-grid and sub-ticks, and sets
 * the tick lengths. Outline turns a pane's top and right axes into a bare frame line.
 */
#include "graphs/ChartAxisStyle.h"

#include "graphs/ChartPens.h"

#include <qcustomplot.h>

void ChartAxisStyle::GridAndTicks(QCPAxis& axis, ChartPenStyle grid, ChartTickStyle ticks) {
    // Width 0 makes a cosmetic pen, one pixel wide at any painter scale.
    const QPen gridPen(QColor(210, 210, 210), 0, ChartPens::PenStyleOf(grid));
    axis.grid()->setVisible(grid != ChartPenStyle::None);
    axis.grid()->setPen(gridPen);
    axis.grid()->setZeroLinePen(gridPen);
    axis.grid()->setSubGridVisible(false);
    axis.setSubTicks(false);
    // Zero-length marks rather than setTicks(false), which would take the labels too.
    switch (ticks) {
    case ChartTickStyle::None:
        axis.setTickLength(0, 0);
        break;
    case ChartTickStyle::Centre:
        // setTickLength takes the inside length first and the outside second, so Centre reaches 3
        // pixels each way.
        axis.setTickLength(3, 3);
        break;
    case ChartTickStyle::Inside:
        axis.setTickLength(5, 0);
        break;
    case ChartTickStyle::Outside:
        axis.setTickLength(0, 5);
        break;
    }
}

void ChartAxisStyle::Outline(QCPAxisRect& pane, ChartPenStyle style) {
    for (QCPAxis* axis : {pane.axis(QCPAxis::atTop), pane.axis(QCPAxis::atRight)}) {
        axis->setVisible(style != ChartPenStyle::None);
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
        axis->setBasePen(QPen(Qt::black, 0, ChartPens::PenStyleOf(style)));
    }
}
