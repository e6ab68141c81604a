#pragma once

#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/GraphTestHost.h"
#include "graphs/IGraphWindow.h"

#include <memory>
#include <optional>

// A graph manager over a bare MDI area, made afresh for every test function: a test class derives
// from it (after QObject) and calls Start() in init() and Stop() in cleanup().
class GraphFixture {
protected:
    void Start() {
        host = std::make_unique<GraphTestHost>();
        manager = std::make_unique<CGraphManager>(*host);
    }
    // The manager goes first: it closes its windows in the host's area.
    void Stop() {
        manager.reset();
        host.reset();
    }

    CGraph& Graph() { return manager->GetActiveGraph(); }
    CChartControl& Chart() { return Graph().GraphForm()->MSChart1(); }

    std::unique_ptr<GraphTestHost> host;
    std::unique_ptr<CGraphManager> manager;
};

// The value of a cell of the chart's data grid (rows and columns from 1); none where nothing was
// written.
inline std::optional<double> Cell(CChartControl& chart, int row, int column) {
    chart.Row(row);
    chart.Column(column);
    return chart.Data();
}
