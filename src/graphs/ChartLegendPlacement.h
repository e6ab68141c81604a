#pragma once

#include "graphs/ChartCodes.h"

#include <optional>

#include <vector>

class QCustomPlot;
class QCPAbstractLegendItem;
class QCPLayoutGrid;

// Where the chart's legend sits: in a corner inside the plot, or in a cell of its own beside the
// plot (the panes' grid keeps the first cell of the layout). Moved only when the place changes.
class ChartLegendPlacement {
public:
    explicit ChartLegendPlacement(QCustomPlot& plot);
    void Place(bool show, ChartLegendPlace location);
    // The entries, all taken out or put in at once. QCustomPlot adds and removes them one at a
    // time, each time searching and re-packing the whole grid: a cost that grows with the square
    // of the entries, seconds for a few hundred laps.
    void Clear();
    // As many as fit the chart's height; the last line then counts those left out.
    void Fill(std::vector<QCPAbstractLegendItem*> items);

private:
    // The entries the legend has room for, at the plot's present size.
    int Room() const;

    QCustomPlot& plot_;
    QCPLayoutGrid* box_ = nullptr;
    std::optional<ChartLegendPlace> place_; // where the legend was put; none: hidden
    bool placed_ = false;
};
