/*
 * Sets up the numbered graph window's controls and supplies the hooks its base class calls:
 * placement on loading, and reporting activation and closing to the graph manager when there is
 * one.
 */
#include "graphs/frmGraph.h"

#include "diagnostics/MDebug.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphHost.h"

frmGraph::frmGraph(IGraphHost& host, CGraphManager* manager)
    : CChartWindow(host, manager, QStringLiteral("Graph"), 14850, 5160) {
    BuildControls({120, 480, 14415, 4335}, {720, 4440, 735, 285}, {1440, 4440, 615, 285}, true);
    txtCurrentValueLabel = valueLabel_;
    txtCurrentValue = valueBox_;
}

void frmGraph::PlaceOnLoading() {
    // Only graph 1 is moved to the top; the other graphs keep the top they already have.
    if (GraphNumber() == 1)
        Top(0);
    Height(5400);
    // The left edge meets the panel's right edge: a panel at 0 that is 3000 wide puts the window
    // at 3000.
    Left(host_.PanelLeft() + host_.PanelWidth());
}

void frmGraph::ReportActive() {
    if (manager_)
        manager_->GraphWindowActivated(GraphNumber());
}

void frmGraph::ReportClosing() {
    MDebug::DebugMessage("Graph Form_Unload: " + std::to_string(GraphNumber()));
    try {
        if (manager_)
            manager_->CloseGraph(GraphNumber(), true);
    } catch (const std::exception&) {
        // a failure while reporting the closing is ignored
    }
}
