/*
 * Keeps a graph's laps, channels and chart settings, and draws them into its window's chart
 * control. Setters change that state and call UpdateGraphDisplay. UpdateGraphDisplay shows and
 * lays out the window, pushes the settings, and plans one column per lap and channel. It then
 * gives each column whole with ColumnSeries, names the series, adds the Δ pane when asked, and
 * sets colours, dashes and pen widths. RedrawBatch holds those redraws back so a run of changes
 * draws once. The LapColours table can be shared with other graphs; each graph releases itself
 * from it when it leaves.
 */
#include "graphs/CGraph.h"

#include "diagnostics/MDebug.h"
#include "graphs/CChartControl.h"
#include "graphs/ChartColumnPlan.h"
#include "graphs/DeltaPane.h"
#include "graphs/IGraphWindow.h"
#include "graphs/LapColours.h"
#include "platform/TextCodec.h"

#include <QColor>
#include <QLocale>
#include <limits>
#include <stdexcept>

namespace {

// The traction circle's channels log hundredths of g.
constexpr double HundredthsToG = 0.01;

std::vector<ChartRing> GRings() {
    std::vector<ChartRing> rings;
    QLocale locale = QLocale::system();
    for (double g : {0.5, 1.0, 1.5})
        rings.push_back({g, locale.toString(g, 'f', 1) + QStringLiteral(" g")});
    return rings;
}

// A lap over distance whose session has no speed channel is named so, in the legend and readout.
QString NoDistance(const std::string& speedChannel) {
    return QStringLiteral(" (no distance: no %1 samples)").arg(TextCodec::FromFileText(speedChannel));
}

} // namespace

// Each graph starts with a colour table of its own until Colours hands it a shared one.
CGraph::CGraph() : colours_(std::make_shared<LapColours>()) {}

// The window may outlive the graph, so the picker is cleared here; the lambda set in DrawDelta
// captures this graph.
CGraph::~CGraph() {
    colours_->Release(this);
    if (GraphForm())
        form_->MSChart1().ReferencePicker({}); // the window may outlive the graph
}

// A null table keeps the current one; the graph leaves the old table before taking the new.
void CGraph::Colours(std::shared_ptr<LapColours> colours) {
    if (!colours)
        return;
    colours_->Release(this);
    colours_ = std::move(colours);
}

void CGraph::GraphForm(IGraphWindow* form) {
    form_ = form;
    // When the window is not a QObject the guard is empty, and Form() then treats the graph as
    // having no window.
    formGuard_ = dynamic_cast<QObject*>(form);
}

IGraphWindow& CGraph::Form() const {
    // Callers that can do without a window catch this, as LineWidth does.
    if (!form_ || !formGuard_)
        throw std::runtime_error("Object variable not set: the graph has no window");
    return *form_;
}

// The bytes of the first selected channel; its sample count sets each lap's row count in
// UpdateGraphDisplay.
std::string CGraph::FirstChannel() const {
    if (channels_.isEmpty())
        throw std::out_of_range("Subscript out of range: no channel selected");
    return channelBytes_.front();
}

QString CGraph::ColumnLabelFor(const CLap& lap, const QString& channel) const {
    // With channel labels on, for example "Session: 2 - Lap: 5 - Speed".
    QString label = QStringLiteral("Session: ") + QString::number(lap.SessionNumber()) +
                    QStringLiteral(" - ") + QStringLiteral("Lap: ") + QString::number(lap.LapNumber());
    if (showLegendChannelLabel_)
        label += QStringLiteral(" - ") + channel;
    return label;
}

// Bar and XY charts stay over time even while overDistance_ is set.
bool CGraph::DrawnOverDistance() const {
    // Line and area charts, 2D and 3D.
    return overDistance_ && (kind_ == ChartKind::Line2D || kind_ == ChartKind::Line3D ||
                             kind_ == ChartKind::Area2D || kind_ == ChartKind::Area3D);
}

// Runs on every redraw. The control's setters only queue one rebuild, so pushing every setting
// again costs little.
void CGraph::ApplyChartSettings() {
    CChartControl& chart = Form().MSChart1();
    chart.Kind(kind_);
    chart.ShowLegend(isShowLegend_);
    chart.LegendLocationType(4);  // right of the plot
    chart.LegendHorzAlignment(0); // texts aligned left
    chart.BackdropFillColor(QColor(255, 255, 255));
    chart.BackdropFillStyle(1);
    chart.PlotBackdropFillColor(QColor(255, 255, 255));
    chart.PlotBackdropFillStyle(1);
    if (!showXAxisBars_) {
        chart.AxisGridMajorPenStyle(0, 0);
        chart.AxisTickStyle(0, 0);
    }
    if (!showYAxisBars_) {
        chart.AxisGridMajorPenStyle(1, 0);
        chart.AxisTickStyle(1, 0);
    }
    if (!showBorder_)
        chart.WallPenStyle(0);
    chart.AllowSelections(true);
    chart.AllowSeriesSelection(false);
    // Samples stand at their times; the traction circle plots g against g.
    const bool xy = kind_ == ChartKind::XY;
    // A traction circle's X axis reads "Lateral g" and other XY charts get no title; charts over
    // time take ChartXAxis's title (time or distance).
    chart.AxisTitle(0, xy ? (isTractionCircle_ ? QStringLiteral("Lateral g") : QString())
                          : ChartXAxis(DrawnOverDistance(), speed_).Title());
    chart.Readout()->OverDistance(DrawnOverDistance());
    chart.AxisTitle(1, isTractionCircle_ ? QStringLiteral("Longitudinal g") : QString());
    chart.EqualScales(isTractionCircle_);
    chart.ReferenceRings(isTractionCircle_ ? GRings() : std::vector<ChartRing>());
}

void CGraph::PaintSeries(CChartControl& chart, const std::vector<int>& columns) const {
    const int channels = static_cast<int>(channels_.size());
    const bool xy = chart.Kind() == ChartKind::XY;
    // Lines per lap: one per channel, or one per pair of channels in an XY chart.
    const int linesPerLap = xy ? (channels + 1) / 2 : channels;
    constexpr int DashStyles = 8; // pen styles 1 (solid) to 8
    for (const int column : columns) {
        if (xy && column % 2 == 0)
            continue; // the Y of a pair: its series is the X column's
        const int series = xy ? (column + 1) / 2 : column;
        const int lapPosition = (column - 1) / channels + 1;
        const int channel = (column - 1) % channels;
        // Laps are counted from 1 here, as is lapPosition.
        const CLap& lap = *laps_.Item(static_cast<std::size_t>(lapPosition));
        const int index = colours_->Index({lap.SessionNumber(), lap.LapNumber()});
        const int line = xy ? channel / 2 : channel;
        chart.SeriesColor(series, LapColours::Colour(index));
        chart.SeriesPenStyle(series, 1 + (LapColours::Round(index) * linesPerLap + line) % DashStyles);
    }
}

// Batches nest: each one raises the hold count.
CGraph::RedrawBatch::RedrawBatch(CGraph& graph) : graph_(graph) {
    ++graph_.heldRedraws_;
}

CGraph::RedrawBatch::~RedrawBatch() {
    // Only the outermost batch redraws, and only if a redraw was asked meanwhile. Errors are
    // logged because a destructor must not throw.
    if (--graph_.heldRedraws_ > 0 || !graph_.redrawAsked_)
        return;
    graph_.redrawAsked_ = false;
    try {
        graph_.UpdateGraphDisplay();
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("CGraph::UpdateGraphDisplay- ") + error.what());
    }
}

void CGraph::UpdateGraphDisplay() {
    // Inside a RedrawBatch the request is only remembered.
    if (heldRedraws_ > 0) {
        redrawAsked_ = true;
        return;
    }
    // LapsRead is false while the read-ahead is still fetching values; the redraw comes when they
    // arrive.
    if (!laps_.Empty() && !LapsRead())
        return; // drawn when the values arrive
    CChartControl* chart = nullptr;
    ChartColumnPlan::Plan plan;
    // Up to the plan of the first lap's columns, any failure ends the redraw.
    try {
        IGraphWindow& form = Form();
        form.Show();
        form.GraphNumber(graphNumber_);
        form.Caption(captionPrefix_ + QString::number(graphNumber_));
        form.ResizeMe();
        ApplyChartSettings();
        chart = &form.MSChart1();
        // Resets the rows; each ColumnSeries below raises the count to its own length.
        chart->RowCount(1);
        if (!laps_.Empty()) {
            std::vector<ChartColumnPlan::LapRows> rows;
            for (const auto& lap : laps_) {
                try {
                    lap->ReadChannels(channelBytes_);
                    rows.push_back({lap->GetChannelValues(FirstChannel())->size(), {}});
                } catch (const std::exception& error) {
                    // A lap that cannot be read is passed on as its error text;
                    // ChartColumnPlan::Make decides whether that fails the whole plan.
                    rows.push_back({std::nullopt, error.what()});
                }
            }
            plan = ChartColumnPlan::Make(rows, static_cast<std::size_t>(channels_.size()));
            if (!plan.failure.empty())
                throw std::runtime_error(plan.failure);
            // The Δ columns, one per lap, follow the planned columns.
            chart->ColumnCount(plan.columnCount + DeltaColumns());
        }
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("CGraph::UpdateGraphDisplay- ") + error.what());
        return;
    }

    std::vector<LapColours::Lap> drawn;
    for (const auto& lap : laps_)
        drawn.emplace_back(lap->SessionNumber(), lap->LapNumber());
    // Registers the laps drawn so the shared table keeps their colours.
    colours_->Use(this, drawn);

    // Traction circle channels log hundredths of g: a value of 120 draws at 1.2 g.
    const double scale = isTractionCircle_ ? HundredthsToG : 1.0;
    const bool xy = kind_ == ChartKind::XY;
    ChartXAxis xAxis(DrawnOverDistance(), speed_);
    // Sized after ColumnCount, so it covers the Δ series too.
    std::vector<ChartSeriesName> names(static_cast<std::size_t>(chart->SeriesCount()));
    std::vector<int> filled;
    for (const ChartColumnPlan::Column& planned : plan.columns) {
        // A column that fails is left as it was; the others are drawn.
        try {
            const CLap& lap = *laps_.Item(planned.lap);
            // Over distance, a lap without metres cannot be placed on the axis.
            const bool noDistance = xAxis.OverDistance() && !xAxis.DistanceOf(lap).metres;
            const auto series = static_cast<std::size_t>(xy ? (planned.column + 1) / 2 : planned.column);
            if (series >= 1 && series <= names.size()) {
                names[series - 1].lap =
                    QStringLiteral("S%1 Lap %2").arg(lap.SessionNumber()).arg(lap.LapNumber()) +
                    (noDistance ? NoDistance(speed_.channel) : QString());
                QString& channel = names[series - 1].channel;
                const QString& name = channels_.at(static_cast<qsizetype>(planned.channel - 1));
                // In XY charts both channels of a pair fall on one series, e.g. "Lateral /
                // Longitudinal".
                channel = channel.isEmpty() ? name : channel + QStringLiteral(" / ") + name;
            }
            chart->Column(planned.column);
            chart->ColumnLabel(
                ColumnLabelFor(lap, channels_.at(static_cast<qsizetype>(planned.channel - 1))) +
                (noDistance ? NoDistance(speed_.channel) : QString()));
            const std::string& channel = channelBytes_.at(planned.channel - 1);
            if (noDistance) {
                // An empty column keeps the label and legend entry but draws nothing.
                auto none = std::make_shared<const std::vector<double>>();
                chart->ColumnSeries(planned.column, ChartValues::Of(none), 0, none);
                filled.push_back(planned.column);
                continue;
            }
            const auto values = lap.GetChannelValues(channel);
            // The rows follow the first channel: a longer channel is cut there.
            const std::size_t count = std::min(values->size(), plan.rowCount);
            chart->ColumnSeries(planned.column, ChartValues::Of(values), count, xAxis.Keys(lap, channel),
                                scale);
            filled.push_back(planned.column);
        } catch (const std::exception&) {
            // the column keeps what it showed before
        }
    }
    // Cleared before DrawDelta so "Use as Reference" is offered only while a Δ pane has a
    // reference lap.
    reference_.reset();
    chart->ReferencePicker({});
    if (DeltaColumns() > 0) {
        try {
            DrawDelta(*chart, plan.columnCount, xAxis, names);
        } catch (const std::exception& error) {
            MDebug::DebugMessage(std::string("CGraph::UpdateGraphDisplay- ") + error.what());
        }
    }
    chart->SeriesNames(std::move(names), panePerChannel_);
    try {
        PaintSeries(*chart, filled);
    } catch (const std::exception&) {
        // a series that cannot take its colour keeps the chart's own
    }

    // Every series takes the width, Δ series included.
    for (int series = 1; series <= chart->SeriesCount(); ++series)
        chart->SeriesPenWidth(series, lineWidth_);
}

// Over distance the speed channel is also needed, to work out the metres.
bool CGraph::LapsRead() {
    std::vector<std::string> names = channelBytes_;
    if (DrawnOverDistance())
        names.push_back(speed_.channel);
    std::vector<std::shared_ptr<CLap>> laps;
    for (const auto& lap : laps_)
        laps.push_back(lap);
    try {
        return readAhead_.Ready(laps, names);
    } catch (const std::exception& error) {
        // Drawn as before: each lap reads what it needs and reports what fails.
        MDebug::DebugMessage(std::string("CGraph::LapsRead- ") + error.what());
        return true;
    }
}

// One Δ column per lap, only over distance, with a pane per channel on a 2D line or area chart and
// at least two laps: 3 laps give 3 columns.
int CGraph::DeltaColumns() const {
    const bool panes = panePerChannel_ && (kind_ == ChartKind::Line2D || kind_ == ChartKind::Area2D);
    return DrawnOverDistance() && panes && laps_.Count() >= 2 ? static_cast<int>(laps_.Count()) : 0;
}

void CGraph::DrawDelta(CChartControl& chart, int firstColumn, ChartXAxis& xAxis,
                       std::vector<ChartSeriesName>& names) {
    std::vector<const CLap*> laps;
    for (const auto& lap : laps_)
        laps.push_back(lap.get());
    // chosenReference_ is passed in as the user's choice; an empty result means no lap has a
    // distance.
    const std::optional<std::size_t> reference = DeltaPane::Reference(laps, xAxis, chosenReference_);
    DeltaPane::Draw(chart, firstColumn, laps, reference, xAxis, *colours_, names);
    if (!reference)
        return; // no lap has a distance: the pane stays empty
    reference_ = LapColours::Lap(laps[*reference]->SessionNumber(), laps[*reference]->LapNumber());
    // Series to laps: a lap's channels, then the Δ series in lap order.
    std::vector<LapColours::Lap> seriesLaps;
    const int channels = static_cast<int>(channels_.size());
    // With 2 channels and 2 laps (firstColumn 4), columns 1-2 map to lap 0, 3-4 to lap 1, then Δ
    // columns 5 and 6 to laps 0 and 1.
    for (int column = 1; column <= firstColumn + static_cast<int>(laps.size()); ++column) {
        const int lap = column <= firstColumn ? (column - 1) / channels : column - firstColumn - 1;
        seriesLaps.emplace_back(laps[static_cast<std::size_t>(lap)]->SessionNumber(),
                                laps[static_cast<std::size_t>(lap)]->LapNumber());
    }
    // The map is copied into the picker, so it stays right until the next redraw replaces it.
    chart.ReferencePicker([this, seriesLaps](int series) {
        if (series >= 1 && static_cast<std::size_t>(series) <= seriesLaps.size())
            UseAsReference(seriesLaps[static_cast<std::size_t>(series - 1)]);
    });
}

void CGraph::UseAsReference(std::pair<std::int16_t, std::int16_t> sessionAndLap) {
    // The next DrawDelta hands this choice to DeltaPane::Reference.
    chosenReference_ = sessionAndLap;
    UpdateGraphDisplay();
}

void CGraph::AddLap(std::shared_ptr<CLap> newLap) {
    // A null lap, or one the list rejects, is logged and nothing is redrawn.
    try {
        if (!newLap)
            throw std::invalid_argument("no lap");
        laps_.Add(std::move(newLap));
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("Lap already added to graph - ") + error.what());
        return;
    }
    UpdateGraphDisplay();
}

void CGraph::RemoveLap(std::int16_t lapNum) {
    // Laps are counted from 1; 0 or below throws before the list is touched.
    if (lapNum < 1)
        throw std::out_of_range("Subscript out of range");
    laps_.Remove(static_cast<std::size_t>(lapNum));
    UpdateGraphDisplay();
}

void CGraph::RemoveAllLaps() {
    laps_ = LapList();
    UpdateGraphDisplay();
}

void CGraph::LapSet(LapList laps) {
    laps_ = std::move(laps);
    UpdateGraphDisplay();
}

void CGraph::LoadChannelSet(const QStringList& myChannels) {
    std::vector<std::string> names;
    for (const QString& channel : myChannels)
        names.push_back(TextCodec::ToFileText(channel));
    LoadChannelNames(names);
}

void CGraph::LoadChannelNames(const std::vector<std::string>& names) {
    // Channel names are kept twice, as file bytes for reading and as text for labels, in the same
    // order.
    if (names.empty())
        return; // the user deselected every channel: keep what is drawn
    channelBytes_ = names;
    channels_.clear();
    for (const auto& name : names)
        channels_ << TextCodec::FromFileText(name);
    UpdateGraphDisplay();
}

void CGraph::GraphNumber(std::int16_t number) {
    graphNumber_ = number;
    Form().SetGraphNumber(number);
}

void CGraph::Kind(ChartKind kind) {
    kind_ = kind;
    UpdateGraphDisplay();
}

// The width is stored first, so a graph without a window still applies it at the next redraw.
void CGraph::LineWidth(std::int16_t width) {
    lineWidth_ = width;
    try {
        CChartControl& chart = Form().MSChart1();
        for (int series = 1; series <= chart.SeriesCount(); ++series)
            chart.SeriesPenWidth(series, width);
    } catch (const std::exception&) {
        // no window: the width is kept and applied at the next redraw
    }
}

void CGraph::GraphFormWidth(int twips) {
    // Stored even without a window; GraphForm() guards the call.
    formWidth_ = twips;
    if (GraphForm())
        form_->Width(twips);
}

void CGraph::GraphFormHeight(int twips) {
    formHeight_ = twips;
    if (GraphForm())
        form_->Height(twips);
}

void CGraph::DisplayGraph(bool isDisplayed) {
    // Hiding does not redraw; showing does.
    if (!isDisplayed) {
        Form().Hide();
        return;
    }
    Form().Show();
    UpdateGraphDisplay();
}

void CGraph::CloseGraph() {
    IGraphWindow& form = Form();
    form.Hide();
    form.CloseWindow();
}

void CGraph::PositionGraph(std::int16_t iTop, std::int16_t iLeft) {
    // Both edges are in twips.
    Form().Top(iTop);
    Form().Left(iLeft);
}

void CGraph::SetCaption(const QString& sCaption) {
    Form().Caption(sCaption);
}
