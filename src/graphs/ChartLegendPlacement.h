#pragma once

#include "graphs/ChartCodes.h"

#include <optional>

class QCustomPlot;
class QCPLayoutGrid;

// Where the chart's legend sits: in a corner inside the plot, or in a cell of its own beside the
// plot (the panes' grid keeps the first cell of the layout). Moved only when the place changes.
class ChartLegendPlacement {
public:
    explicit ChartLegendPlacement(QCustomPlot& plot);
    void Place(bool show, ChartLegendPlace location);

private:
    QCustomPlot& plot_;
    QCPLayoutGrid* box_ = nullptr;
    std::optional<ChartLegendPlace> place_; // where the legend was put; none: hidden
    bool placed_ = false;
};
