#pragma once

#include "common/Collection.h"
#include "graphs/CGraph.h"

#include <cstdint>
#include <memory>

class IGraphHost;

// Owns every chart window: numbers the graphs (graph n is item n), tracks the active one,
// creates and closes graphs, keeps at most one traction circle, and passes the graph type and
// line width commands on. Creating it opens graph 1 and prepares a hidden traction circle;
// destroying it closes every window without reports.
class CGraphManager {
public:
    using GraphList = Collection<std::shared_ptr<CGraph>>;

    explicit CGraphManager(IGraphHost& host);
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

    void CloseGraph(std::int16_t iCloseId, bool bRenumber);
    void CloseGraphOnly(std::int16_t iCloseId);
    void CloseAllGraphs();
    void CloseAllGraphsExceptActive();
    void CloseTractionCircleGraph(std::int16_t iCloseId);

    // Throw std::out_of_range when no graph (or no traction circle) is open; nothing is created.
    void SetActiveGraphType(std::int16_t iGraphType);
    void SetActiveGraphLineWidth(std::int16_t iLineWidth);
    void SetActiveTractionCircleGraphLineWidth(std::int16_t iLineWidth);

    std::int16_t LineWidth() const { return lineWidth_; }
    void LineWidth(std::int16_t width);
    std::int16_t PenWidth() const { return penWidth_; }

    const GraphList& GraphCollection() const { return graphs_; }
    const GraphList& TractionCircleCollection() const { return tractionCircles_; }
    std::int16_t GraphIdCounter() const { return graphIdCounter_; }
    std::int16_t GraphIdActive() const { return graphIdActive_; }
    std::int16_t TractionCircleGraphIdActive() const { return tractionCircleGraphIdActive_; }

private:
    void Renumber();
    CGraph& GraphAt(std::int16_t position) const;

    IGraphHost& host_;
    GraphList graphs_;
    GraphList tractionCircles_;
    std::int16_t graphIdCounter_ = 1;
    std::int16_t graphIdActive_ = 1;
    std::int16_t tractionCircleGraphIdActive_ = 0;
    std::int16_t lineWidth_ = 0;
    std::int16_t penWidth_ = 0;
    bool closing_ = false;
    int closingWindows_ = 0; // depth of the manager's own closing of windows
};
