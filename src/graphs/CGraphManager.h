#pragma once

#include "common/Collection.h"
#include "graphs/CGraph.h"
#include "graphs/LapColours.h"

#include <QMetaObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CChartControl;
class IGraphHost;

// Owns every chart window: numbers the graphs (graph n is item n), tracks the active one,
// creates and closes graphs, keeps at most one traction circle, and passes the graph type and
// line width commands on. Creating it opens graph 1 and prepares a hidden traction circle;
// destroying it closes every window without reports.
class CGraphManager {
public:
    using GraphList = Collection<std::shared_ptr<CGraph>>;

    // `style` applies the stored settings to graph 1 and the traction circle made here.
    explicit CGraphManager(IGraphHost& host, const std::function<void(CGraphManager&)>& style = {});
    ~CGraphManager();
    CGraphManager(const CGraphManager&) = delete;
    CGraphManager& operator=(const CGraphManager&) = delete;

    void CreateGraph();
    void CreateTractionCircle(bool bDisplay);
    // The active graph; when none is open, one is created first.
    CGraph& GetActiveGraph();
    CGraph& GetActiveTractionCircleGraph();

    // A chart window became the active child window. Ignored while the manager closes windows
    // itself: the main window then activates whichever child is left, and that must not move
    // the active graph.
    void GraphWindowActivated(std::int16_t graphNumber);
    void TractionCircleWindowActivated(std::int16_t graphNumber);

    // 0 and negative numbers are refused without a message.
    void SetGraphIdActive(std::int16_t iGraphIdActive);
    void SetTractionCircleGraphIdActive(std::int16_t iGraphIdActive);
    void SetGraphIdCounter(std::int16_t iGraphId);

    // Every graph and the traction circle swap each lap for what `replacement` returns (null: the
    // lap is dropped) and redraw, so closed sessions and re-cut laps never stay drawn.
    void ReplaceLaps(const std::function<std::shared_ptr<CLap>(const std::shared_ptr<CLap>&)>& replacement);
    // The graph and traction circle style that the stored settings ask for, taken by every window
    // created from now on. A line width that is missing or out of range changes nothing; an
    // unknown chart type code throws std::invalid_argument and changes nothing.
    void DefaultStyle(std::int16_t chartType, std::optional<std::int16_t> lineWidth,
                      std::optional<std::int16_t> tractionCircleLineWidth);

    // View ▸ Graph ▸ Close: closes the active graph window, if any.
    void CloseActiveGraph();
    void CloseGraph(std::int16_t iCloseId, bool bRenumber);
    void CloseGraphOnly(std::int16_t iCloseId);
    void CloseAllGraphs();
    void CloseAllGraphsExceptActive();
    void CloseTractionCircleGraph(std::int16_t iCloseId);

    // Throw std::out_of_range when no graph (or no traction circle) is open; nothing is created.
    void SetActiveGraphType(std::int16_t iGraphType);
    void SetActiveGraphLineWidth(std::int16_t iLineWidth);
    void SetActiveTractionCircleGraphLineWidth(std::int16_t iLineWidth);

    // Tools ▸ Graph ▸ Layout: every graph, open and to come, draws line and area charts with one
    // pane per channel, or all channels on one axis.
    bool PanePerChannel() const { return panePerChannel_; }
    void PanePerChannel(bool value);
    // Tools ▸ Graph ▸ Link Time Axes: zooming, panning and the cursors of one graph window reach
    // every other. The traction circle always shows the cursor's time.
    bool LinkTimeAxes() const { return linkTimeAxes_; }
    void LinkTimeAxes(bool value) { linkTimeAxes_ = value; }
    // Tools ▸ Graph ▸ X Axis: every graph, open and to come, draws line and area charts over
    // distance (from `speed`) or over time.
    bool OverDistance() const { return overDistance_; }
    void OverDistance(bool value, ChartXAxis::Speed speed);
    // What a chart's user did, passed on to the linked windows (NaN: no cursor).
    void ShareTimeRange(const CChartControl& from, double low, double high);
    void ShareCursors(const CChartControl& from, double first, double second);

    std::int16_t LineWidth() const { return lineWidth_; }
    void LineWidth(std::int16_t width);
    std::int16_t PenWidth() const { return penWidth_; }

    // The lap colours every graph and the traction circle share.
    const std::shared_ptr<LapColours>& Colours() const { return colours_; }

    const GraphList& GraphCollection() const { return graphs_; }
    const GraphList& TractionCircleCollection() const { return tractionCircles_; }
    std::int16_t GraphIdCounter() const { return graphIdCounter_; }
    std::int16_t GraphIdActive() const { return graphIdActive_; }
    std::int16_t TractionCircleGraphIdActive() const { return tractionCircleGraphIdActive_; }

private:
    void Renumber();
    // Tells the host which graph is active now, so its lists can show that graph's selection.
    void ReportActiveGraph();
    // Lets the window's chart share its time range and cursors with the linked windows.
    void Link(IGraphWindow& window);
    CGraph& GraphAt(std::int16_t position) const;

    IGraphHost& host_;
    std::shared_ptr<LapColours> colours_ = std::make_shared<LapColours>();
    GraphList graphs_;
    GraphList tractionCircles_;
    std::int16_t graphIdCounter_ = 1;
    std::int16_t graphIdActive_ = 1;
    std::int16_t tractionCircleGraphIdActive_ = 0;
    std::int16_t lineWidth_ = 0;
    std::int16_t penWidth_ = 0;
    ChartKind defaultKind_ = ChartKind::Line2D;    // of every graph made from now on
    std::optional<std::int16_t> defaultCirclePen_; // of a new traction circle; else the shared pen
    bool panePerChannel_ = true;
    bool linkTimeAxes_ = true;
    bool overDistance_ = false;
    ChartXAxis::Speed speed_;
    // While above 0 the manager is closing windows itself: their close and activation reports
    // are ignored (the main window activates whichever child is left).
    int managerClosingWindows_ = 0;
    // The charts' time range and cursor signals, cut when the manager goes.
    std::vector<QMetaObject::Connection> links_;
};
