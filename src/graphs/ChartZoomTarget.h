#pragma once

#include <qcustomplot.h>

class ChartPanes;

// What zooming and panning act on: the panes as built, their shared time range and each pane's
// value range, with the ranges that show everything. The builder implements it; navigation sees
// no more of the builder than this.
class ChartZoomTarget {
public:
    virtual ~ChartZoomTarget() = default;

    virtual const ChartPanes& Panes() const = 0;
    // Only charts over time zoom (not XY charts).
    virtual bool Zoomable() const = 0;
    virtual QCPRange KeyRange() const = 0;
    virtual void ShowKeyRange(const QCPRange& range) = 0;
    virtual QCPRange HomeKeyRange() const = 0;
    // A pane's value axis back to the range its series span.
    virtual void ShowHomeValues(int pane) = 0;
    // The range ShowHomeValues gives the pane; an empty range outside the panes.
    virtual QCPRange HomeValueRange(int pane) const = 0;

protected:
    ChartZoomTarget() = default;
    ChartZoomTarget(const ChartZoomTarget&) = default;
    ChartZoomTarget& operator=(const ChartZoomTarget&) = default;
};
