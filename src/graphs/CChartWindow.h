#pragma once

#include "graphs/IGraphWindow.h"

#include <QMdiSubWindow>

class CChartControl;
class CGraphManager;
class IGraphHost;
class QLineEdit;

// What the two chart window kinds share: a child window of the main window holding the chart
// and the "Seconds:" boxes, placed on loading, laid out by ResizeMe, showing the time of a
// selected point, and reporting activation and closing to the graph manager (which links the
// windows' time ranges and cursors itself).
class CChartWindow : public QMdiSubWindow, public IGraphWindow {
    Q_OBJECT
public:
    CChartWindow(IGraphHost& host, CGraphManager* manager, const QString& designCaption, int clientWidthTwips,
                 int clientHeightTwips);
    ~CChartWindow() override;

    // The manager this window reports to; none while the environment is being released.
    void Manager(CGraphManager* manager) { manager_ = manager; }

    void Show() override;
    void Hide() override;
    QString Caption() const override;
    void Caption(const QString& caption) override;
    std::int16_t GraphNumber() const override { return graphNumber_; }
    void GraphNumber(std::int16_t number) override { graphNumber_ = number; }
    void SetGraphNumber(std::int16_t number) override;
    void ResizeMe() override;
    CChartControl& MSChart1() override { return *chart_; }
    int Top() const override;
    void Top(int twips) override;
    int Left() const override;
    void Left(int twips) override;
    int Width() const override;
    void Width(int twips) override;
    int Height() const override;
    void Height(int twips) override;
    void CloseWindow() override;

    // The time of the selected point, as the value box shows it.
    QString SelectedTime() const;

protected:
    // The kind's caption prefix, placement and reports.
    virtual QString CaptionPrefixOfKind() const = 0;
    virtual void PlaceOnLoading() = 0;
    virtual void ReportActive() = 0;
    virtual void ReportClosing() = 0;

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Twips of the stored layout: a box's left edge, top and size.
    struct Place {
        int left, top, width, height;
    };
    // Makes the chart and the two boxes at their stored places. Disabled boxes cannot take the
    // focus; read-only ones can, but cannot be edited.
    void BuildControls(Place chart, Place label, Place value, bool boxesDisabled);

    IGraphHost& host_;
    CGraphManager* manager_;
    CChartControl* chart_ = nullptr;
    QLineEdit* valueLabel_ = nullptr;
    QLineEdit* valueBox_ = nullptr;

private:
    void EnsureLoaded();
    // Converts a top edge in the outer frame's coordinates to the client widget's.
    int OuterToClientY(int outerPixels) const;

    std::int16_t graphNumber_ = 0;
    bool loaded_ = false;
    bool closed_ = false;
};
