/*
 * Implements the manager of chart windows: the constructor builds graph 1 and a hidden traction
 * circle, and each window created is linked so its chart's time range and cursor signals reach the
 * others through ShareTimeRange and ShareCursors. Graphs sit in a collection addressed from 1,
 * whose positions double as graph numbers; the active graph and traction circle are tracked by
 * position. Closing shifts the active position and counter down, and Renumber restores number =
 * position. A nesting counter marks spans in which the manager closes windows itself, so the close
 * and activation reports those windows send back are ignored.
 */
#include "graphs/CGraphManager.h"

#include "diagnostics/MDebug.h"
#include "graphs/CChartControl.h"
#include "graphs/CChartWindow.h"
#include "graphs/IGraphHost.h"
#include "graphs/frmGraph.h"
#include "graphs/frmTractionCircle.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Counts the manager's own closing of windows for as long as it lives.
class ClosingWindows {
public:
    // Nested guards add up: CloseAllGraphs calling CloseGraphOnly raises the depth to 2 and back
    // to 1, so the count returns to 0 only when the outermost guard ends.
    explicit ClosingWindows(int& depth) : depth_(depth) { ++depth_; }
    ~ClosingWindows() { --depth_; }
    ClosingWindows(const ClosingWindows&) = delete;
    ClosingWindows& operator=(const ClosingWindows&) = delete;

private:
    int& depth_;
};

// The window of a graph stops reporting to the manager (the manager is going away).
void Silence(CGraph& graph) {
    // Only windows of type CChartWindow are told; other IGraphWindow types are left as they are.
    if (auto* window = dynamic_cast<CChartWindow*>(graph.GraphForm()))
        window->Manager(nullptr);
}

} // namespace

CGraphManager::CGraphManager(IGraphHost& host, const std::function<void(CGraphManager&)>& style)
    : host_(host) {
    if (style)
        style(*this);
    CreateGraph();
    CreateTractionCircle(false);
}

CGraphManager::~CGraphManager() {
    // The guard makes close reports reaching CloseGraph return early and activation reports be
    // ignored. Disconnecting first stops chart signals from calling lambdas that capture this
    // manager.
    ClosingWindows guard(managerClosingWindows_);
    // Release: every window is closed without reporting back; the collections go last.
    for (const QMetaObject::Connection& link : links_)
        QObject::disconnect(link);
    for (const GraphList* list : {&graphs_, &tractionCircles_}) {
        for (const auto& graph : *list) {
            // Each window has its own try, so a throw from one still lets the loop close the rest.
            try {
                Silence(*graph);
                graph->DisplayGraph(false);
                if (IGraphWindow* form = graph->GraphForm())
                    form->CloseWindow();
            } catch (const std::exception&) {
                // releasing: one window that cannot close must not keep the others open
            }
        }
    }
}

CGraph& CGraphManager::GraphAt(std::int16_t position) const {
    // Item is addressed from 1 here: with 3 graphs, positions 0 and 4 throw, while 1 to 3 are
    // valid.
    if (position < 1 || static_cast<std::size_t>(position) > graphs_.Count())
        throw std::out_of_range("Subscript out of range: no graph " + std::to_string(position));
    return *graphs_.Item(static_cast<std::size_t>(position));
}

void CGraphManager::CreateGraph() {
    // The window exists before the graph, so Link can hook its chart and the graph can be bound to
    // it.
    auto* window = new frmGraph(host_, this);
    Link(*window);
    auto graph = std::make_shared<CGraph>();
    graph->Colours(colours_);
    graph->GraphForm(window);
    // The counter sits one above the count after CreateGraph and CloseGraph: with graphs 1 and 2
    // open it is 3, so the new graph gets number 3 at position 3.
    graph->GraphNumber(graphIdCounter_);
    graph->LineWidth(penWidth_);
    graph->PanePerChannel(panePerChannel_);
    graph->OverDistance(overDistance_);
    graph->DistanceSpeed(speed_);
    graph->Kind(defaultKind_);
    // The width is 95% of the host's space beside the panel, rounded: (20000 − 4000) × 0.95 =
    // 15200 twips.
    const double width = (host_.MainWindowWidth() - host_.PanelWidth()) * 0.95;
    graph->GraphFormWidth(static_cast<int>(std::nearbyint(width)));
    graphs_.Add(graph);
    SetGraphIdActive(graph->GraphNumber());
    ++graphIdCounter_;
    // SetGraphIdActive has just made the new number active, so this shows the new graph.
    GraphAt(graphIdActive_).DisplayGraph(true);
    ReportActiveGraph();
}

// Linked windows follow this chart's time range and cursors, for as long as the manager lives.
void CGraphManager::Link(IGraphWindow& window) {
    // The chart is the connection's context object, so Qt drops a link once its chart is
    // destroyed; the destructor cuts the rest.
    CChartControl* chart = &window.MSChart1();
    links_.push_back(
        QObject::connect(chart, &CChartControl::TimeRangeChanged, chart,
                         [this, chart](double low, double high) { ShareTimeRange(*chart, low, high); }));
    links_.push_back(QObject::connect(
        chart, &CChartControl::CursorsChanged, chart,
        [this, chart](double first, double second) { ShareCursors(*chart, first, second); }));
}

void CGraphManager::ReportActiveGraph() {
    // The range check lets this run with no graph open, as after closing the last one, without
    // GraphAt throwing; the host then hears nothing.
    if (graphIdActive_ >= 1 && static_cast<std::size_t>(graphIdActive_) <= graphs_.Count())
        host_.ActiveGraphChanged(GraphAt(graphIdActive_));
}

void CGraphManager::CreateTractionCircle(bool bDisplay) {
    auto* window = new frmTractionCircle(host_, this);
    Link(*window);
    auto graph = std::make_shared<CGraph>();
    graph->Colours(colours_);
    graph->IsTractionCircle(true);
    // The circle is always numbered 1, so active index 1 addresses the first item of
    // tractionCircles_.
    tractionCircleGraphIdActive_ = 1;
    graph->GraphForm(window);
    graph->GraphNumber(1);
    graph->CaptionPrefix(QStringLiteral("Traction Circle - "));
    // defaultCirclePen_ comes from DefaultStyle or SetActiveTractionCircleGraphLineWidth; without
    // it the circle takes the graphs' pen.
    graph->LineWidth(defaultCirclePen_.value_or(penWidth_));
    graph->ShowXAxisBars(false);
    graph->ShowYAxisBars(false);
    graph->ShowBorder(false);
    graph->IsShowLegend(true);
    graph->ShowLegendChannelLabel(false);
    graph->Kind(ChartKind::XY);
    graph->LoadChannelSet({QStringLiteral("GForceX*100"), QStringLiteral("GForceY*100")});
    // The circle's width is fixed and does not follow the host's size.
    graph->GraphFormWidth(9000);
    tractionCircles_.Add(graph);
    SetTractionCircleGraphIdActive(graph->GraphNumber());
    tractionCircles_.Item(static_cast<std::size_t>(tractionCircleGraphIdActive_))->DisplayGraph(bDisplay);
}

CGraph& CGraphManager::GetActiveGraph() {
    if (graphs_.Empty())
        CreateGraph();
    return GraphAt(graphIdActive_);
}

CGraph& CGraphManager::GetActiveTractionCircleGraph() {
    // 0 means no circle is open, as CloseTractionCircleGraph leaves it; the one made here is shown
    // at once.
    if (tractionCircleGraphIdActive_ == 0)
        CreateTractionCircle(true);
    return *tractionCircles_.Item(static_cast<std::size_t>(tractionCircleGraphIdActive_));
}

void CGraphManager::GraphWindowActivated(std::int16_t graphNumber) {
    if (managerClosingWindows_ == 0) {
        SetGraphIdActive(graphNumber);
        ReportActiveGraph();
    }
}

void CGraphManager::TractionCircleWindowActivated(std::int16_t graphNumber) {
    if (managerClosingWindows_ == 0)
        SetTractionCircleGraphIdActive(graphNumber);
}

void CGraphManager::SetGraphIdActive(std::int16_t iGraphIdActive) {
    // Refusing 0 and negatives keeps the active position at 1 or above.
    if (iGraphIdActive > 0)
        graphIdActive_ = iGraphIdActive;
}

void CGraphManager::SetTractionCircleGraphIdActive(std::int16_t iGraphIdActive) {
    if (iGraphIdActive > 0)
        tractionCircleGraphIdActive_ = iGraphIdActive;
}

void CGraphManager::SetGraphIdCounter(std::int16_t iGraphId) {
    if (iGraphId > 0)
        graphIdCounter_ = iGraphId;
}

void CGraphManager::ReplaceLaps(
    const std::function<std::shared_ptr<CLap>(const std::shared_ptr<CLap>&)>& replacement) {
    for (const GraphList* list : {&graphs_, &tractionCircles_}) {
        for (const auto& graph : *list) {
            // Graphs without laps are skipped, so they are not redrawn.
            if (graph->LapSet().Empty())
                continue;
            CGraph::LapList kept;
            for (const auto& lap : graph->LapSet())
                if (auto swapped = replacement(lap))
                    kept.Add(std::move(swapped));
            graph->LapSet(std::move(kept)); // redraws: session numbers in legends may have changed too
            // A redraw without laps leaves the columns drawn before; those of dropped laps go.
            if (graph->LapSet().Empty() && graph->GraphForm())
                graph->GraphForm()->MSChart1().ShowNothing();
        }
    }
}

namespace {

// The pen width a stored line width choice stands for; none when it does not fit.
std::optional<std::int16_t> PenFor(std::optional<std::int16_t> lineWidth) {
    if (!lineWidth)
        return std::nullopt;
    // pen = (width + 1) × 10: 2 gives 30, −1 gives 0 (kept), −2 gives −10 (refused), 3276 gives
    // 32770 (above 32767, refused).
    const int pen = (static_cast<int>(*lineWidth) + 1) * 10;
    if (pen > std::numeric_limits<std::int16_t>::max() || pen < 0)
        return std::nullopt;
    return static_cast<std::int16_t>(pen);
}

} // namespace

void CGraphManager::DefaultStyle(std::int16_t chartType, std::optional<std::int16_t> lineWidth,
                                 std::optional<std::int16_t> tractionCircleLineWidth) {
    // The type is parsed before anything is stored, so a throw leaves all three defaults as they
    // were. The PenFor check also keeps LineWidth from throwing.
    defaultKind_ = ChartCodes::KindFrom(chartType);
    if (PenFor(lineWidth))
        LineWidth(*lineWidth);
    // A missing or unfitting circle width clears the stored pen, so new circles fall back to the
    // graphs' pen.
    defaultCirclePen_ = PenFor(tractionCircleLineWidth);
}

void CGraphManager::CloseActiveGraph() {
    if (!graphs_.Empty())
        CloseGraph(graphIdActive_, true);
}

void CGraphManager::CloseGraph(std::int16_t iCloseId, bool bRenumber) {
    if (managerClosingWindows_ > 0)
        return; // the report of a window the manager is closing itself
    ClosingWindows guard(managerClosingWindows_);
    try {
        GraphAt(iCloseId).DisplayGraph(false);
        GraphAt(iCloseId).CloseGraph();
        graphs_.Remove(static_cast<std::size_t>(iCloseId));
        // The active position drops whenever above 1, whichever graph closed: closing graph 1 of 2
        // with graph 2 active makes 1 active, which is the old graph 2.
        if (graphIdActive_ > 1)
            --graphIdActive_;
        if (graphIdCounter_ > 1)
            --graphIdCounter_;
        // Without renumbering, every graph after the closed one keeps a number one above its
        // position.
        if (bRenumber)
            Renumber();
        ReportActiveGraph();
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CGraphManager::") + "CloseGraph- " + error.what());
    }
}

// Unlike CloseGraph this ignores the closing depth and leaves the active position and counter
// untouched; callers set them afterwards.
void CGraphManager::CloseGraphOnly(std::int16_t iCloseId) {
    ClosingWindows guard(managerClosingWindows_);
    try {
        GraphAt(iCloseId).DisplayGraph(false);
        GraphAt(iCloseId).CloseGraph();
        graphs_.Remove(static_cast<std::size_t>(iCloseId));
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CGraphManager::") + "CloseGraph- " + error.what());
    }
}

void CGraphManager::Renumber() {
    for (std::size_t position = 1; position <= graphs_.Count(); ++position)
        graphs_.Item(position)->GraphNumber(static_cast<std::int16_t>(position));
}

void CGraphManager::CloseAllGraphs() {
    ClosingWindows guard(managerClosingWindows_);
    // Closing from the last position down keeps the positions still to close from shifting: with 3
    // graphs it closes 3, 2, then 1.
    const auto count = static_cast<std::int16_t>(graphs_.Count());
    for (std::int16_t n = count; n >= 1; --n)
        CloseGraphOnly(n);
    // Resetting the counter gives the next CreateGraph number 1.
    SetGraphIdCounter(1);
}

void CGraphManager::CloseAllGraphsExceptActive() {
    ClosingWindows guard(managerClosingWindows_);
    try {
        const auto count = static_cast<std::int16_t>(graphs_.Count());
        for (std::int16_t id = count; id >= 1; --id) {
            // Positions above the active one close first, so the active graph's position is
            // unchanged when it is reached.
            if (id == graphIdActive_) {
                for (const auto& graph : graphs_) {
                    if (graph->GraphNumber() == id) {
                        // The kept graph is renumbered 1 and redrawn at once, before the lower
                        // positions close.
                        graph->GraphNumber(1);
                        graph->UpdateGraphDisplay();
                        break;
                    }
                }
            } else {
                CloseGraphOnly(id);
            }
        }
        // With exactly one graph left, active becomes 1 and the counter 2, so the next graph is
        // number 2.
        if (graphs_.Count() == 1) {
            SetGraphIdActive(1);
            SetGraphIdCounter(2);
            Renumber();
        }
        ReportActiveGraph();
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CGraphManager::") + "CloseAllGraphsExceptActive- " + error.what());
    }
}

void CGraphManager::CloseTractionCircleGraph(std::int16_t) {
    // Active 0 makes GetActiveTractionCircleGraph build and show a new circle.
    tractionCircleGraphIdActive_ = 0;
    tractionCircles_.Clear();
    host_.TractionCircleCaption(QStringLiteral("Traction Circle"));
}

void CGraphManager::LineWidth(std::int16_t width) {
    // Out-of-range widths throw before storing: 32767 gives 327680 and throws, so both fields keep
    // their old values.
    const int pen = (static_cast<int>(width) + 1) * 10;
    if (pen > std::numeric_limits<std::int16_t>::max() || pen < std::numeric_limits<std::int16_t>::min())
        throw std::overflow_error("Overflow: line width " + std::to_string(width));
    lineWidth_ = width;
    penWidth_ = static_cast<std::int16_t>(pen);
}

void CGraphManager::SetActiveGraphType(std::int16_t iGraphType) {
    const ChartKind kind = ChartCodes::KindFrom(iGraphType);
    defaultKind_ = kind; // graphs opened from now on take the chosen type too
    GraphAt(graphIdActive_).Kind(kind);
}

void CGraphManager::SetActiveGraphLineWidth(std::int16_t iLineWidth) {
    LineWidth(iLineWidth);
    // The manager's width is stored first, so when GraphAt throws for want of a graph, later
    // graphs still take the new width.
    GraphAt(graphIdActive_).LineWidth(penWidth_);
}

void CGraphManager::SetActiveTractionCircleGraphLineWidth(std::int16_t iLineWidth) {
    LineWidth(iLineWidth);
    // As above, the new pen is kept for later circles even when no circle is open and this throws.
    defaultCirclePen_ = penWidth_;
    if (tractionCircleGraphIdActive_ < 1 ||
        static_cast<std::size_t>(tractionCircleGraphIdActive_) > tractionCircles_.Count())
        throw std::out_of_range("Subscript out of range: no traction circle");
    tractionCircles_.Item(static_cast<std::size_t>(tractionCircleGraphIdActive_))->LineWidth(penWidth_);
}

void CGraphManager::PanePerChannel(bool value) {
    panePerChannel_ = value;
    for (const auto& graph : graphs_) {
        if (graph->PanePerChannel() == value)
            continue;
        graph->PanePerChannel(value);
        // Graphs without a window are not redrawn; they draw with the new layout on their next
        // redraw.
        if (graph->GraphForm())
            graph->UpdateGraphDisplay();
    }
}

void CGraphManager::OverDistance(bool value, ChartXAxis::Speed speed) {
    overDistance_ = value;
    speed_ = speed;
    for (const auto& graph : graphs_) {
        // Every graph takes the speed, even one whose flag is unchanged, but only changed graphs
        // redraw now.
        graph->DistanceSpeed(speed);
        if (graph->OverDistance() == value)
            continue;
        graph->OverDistance(value);
        if (graph->GraphForm())
            graph->UpdateGraphDisplay();
    }
}

namespace {

std::optional<double> Time(double value) {
    // NaN and infinities become no cursor.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

CChartControl* ChartOf(const CGraph& graph) {
    IGraphWindow* form = graph.GraphForm();
    return form ? &form->MSChart1() : nullptr;
}

} // namespace

void CGraphManager::ShareTimeRange(const CChartControl& from, double low, double high) {
    // Time ranges reach only the graphs, never the traction circles, and only while linked.
    if (!linkTimeAxes_)
        return;
    for (const auto& graph : graphs_) {
        CChartControl* chart = ChartOf(*graph);
        // The reporting chart is skipped, so it is not sent back its own range.
        if (chart && chart != &from)
            chart->ShowTimeRange(low, high);
    }
}

void CGraphManager::ShareCursors(const CChartControl& from, double first, double second) {
    for (const GraphList* list : {&graphs_, &tractionCircles_}) {
        // The traction circles take the cursors even when the graphs are not linked.
        if (list == &graphs_ && !linkTimeAxes_)
            continue;
        for (const auto& graph : *list) {
            CChartControl* chart = ChartOf(*graph);
            if (chart && chart != &from)
                chart->ShowCursors(Time(first), Time(second));
        }
    }
}
