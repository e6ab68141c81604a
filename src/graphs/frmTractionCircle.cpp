/*
 * Sets up the traction circle window: its controls, a white background, and the hooks its base
 * class calls for placement and for reporting activation and closing to the graph manager.
 */
#include "graphs/frmTractionCircle.h"

#include "diagnostics/MDebug.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphHost.h"

#include <QPalette>

frmTractionCircle::frmTractionCircle(IGraphHost& host, CGraphManager* manager)
    : CChartWindow(host, manager, QStringLiteral("Traction Circle"), 7860, 8085) {
    BuildControls({0, 0, 7500, 7500}, {480, 7560, 855, 285}, {1440, 7560, 735, 285}, false);
    txtSelectedValueLabel = valueLabel_;
    txtSelectedValue = valueBox_;
    // The Window role of the content widget's palette is set to white, so the area round the chart
    // is drawn white.
    QPalette white = widget()->palette();
    white.setColor(QPalette::Window, Qt::white);
    widget()->setPalette(white);
}

void frmTractionCircle::PlaceOnLoading() {
    // Only the left edge is set; the top and the size stay as they are.
    Left(host_.PanelLeft() + host_.PanelWidth());
}

void frmTractionCircle::ReportActive() {
    if (manager_)
        manager_->TractionCircleWindowActivated(GraphNumber());
}

void frmTractionCircle::ReportClosing() {
    MDebug::DebugMessage("traction Circle Form_Unload: " + std::to_string(GraphNumber()));
    try {
        // An exception from the manager is swallowed, so the unload still completes.
        if (manager_)
            manager_->CloseTractionCircleGraph(GraphNumber());
    } catch (const std::exception&) {
        // the window is going either way; the manager has already let go of it
    }
}
