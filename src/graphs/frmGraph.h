#pragma once

#include "graphs/CChartWindow.h"

// A numbered graph window: "Graph - n", placed right of the environment panel (graph 1 at the
// top), 5400 twips high.
class frmGraph : public CChartWindow {
    Q_OBJECT
public:
    frmGraph(IGraphHost& host, CGraphManager* manager);

    QLineEdit* txtCurrentValueLabel;
    QLineEdit* txtCurrentValue;

protected:
    QString CaptionPrefixOfKind() const override { return QStringLiteral("Graph - "); }
    void PlaceOnLoading() override;
    void ReportActive() override;
    void ReportClosing() override;
};
