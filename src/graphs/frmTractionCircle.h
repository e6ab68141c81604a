#pragma once

#include "graphs/CChartWindow.h"

// The traction circle's window: "Traction Circle - n", placed right of the environment panel.
class frmTractionCircle : public CChartWindow {
    Q_OBJECT
public:
    frmTractionCircle(IGraphHost& host, CGraphManager* manager);

    QLineEdit* txtSelectedValueLabel;
    QLineEdit* txtSelectedValue;

protected:
    QString CaptionPrefixOfKind() const override { return QStringLiteral("Traction Circle - "); }
    void PlaceOnLoading() override;
    void ReportActive() override;
    void ReportClosing() override;
};
