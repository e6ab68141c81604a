#pragma once

#include "common/Collection.h"
#include "graphs/ChartCodes.h"
#include "graphs/ChartXAxis.h"
#include "graphs/LapReadAhead.h"
#include "session/CLap.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CChartControl;
class IGraphWindow;
class LapColours;
struct ChartSeriesName;

// The model behind one chart window: an ordered set of laps and a channel set, drawn as one
// chart column per lap × channel, all laps sharing one sample axis (row j = sample j of every lap).
// Each sample is drawn at its time, seconds since its lap began, read from the lap's time stamps,
// so laps overlay from their first sample at any logging rate. Each lap has its own colour,
// shared with every other graph (LapColours); a lap's channels differ by their dashes.
class CGraph {
public:
    using LapList = Collection<std::shared_ptr<CLap>>;

    CGraph();
    ~CGraph();
    CGraph(const CGraph&) = delete;
    CGraph& operator=(const CGraph&) = delete;

    void UpdateGraphDisplay();
    // Holds the graph's redraws while it lives: the redraws asked for meanwhile become one, made
    // when the last batch ends. A click that replaces the laps one by one thus draws once.
    class RedrawBatch {
    public:
        explicit RedrawBatch(CGraph& graph);
        ~RedrawBatch();
        RedrawBatch(const RedrawBatch&) = delete;
        RedrawBatch& operator=(const RedrawBatch&) = delete;

    private:
        CGraph& graph_;
    };
    // Appends the lap (the same lap may be added twice) and redraws.
    void AddLap(std::shared_ptr<CLap> newLap);
    // Removes the lap at the position (from 1) and redraws; throws outside the lap set.
    void RemoveLap(std::int16_t lapNum);
    void RemoveAllLaps();
    // Copies the channel set and redraws; an empty list changes nothing.
    void LoadChannelSet(const QStringList& myChannels);
    // The same with the names as the session file spells them (bytes), for a lossless lookup.
    void LoadChannelNames(const std::vector<std::string>& names);
    const QStringList& ChannelSet() const { return channels_; }
    const std::vector<std::string>& ChannelBytes() const { return channelBytes_; }

    const LapList& LapSet() const { return laps_; }
    void LapSet(LapList laps);

    std::int16_t GraphNumber() const { return graphNumber_; }
    void GraphNumber(std::int16_t number);
    const QString& CaptionPrefix() const { return captionPrefix_; }
    void CaptionPrefix(QString prefix) { captionPrefix_ = std::move(prefix); }
    // The chart type as its integer code (see CChartControl::ChartType); an unknown code throws
    // std::invalid_argument and changes nothing.
    std::int16_t ChartType() const { return static_cast<std::int16_t>(ChartCodes::Code(kind_)); }
    void ChartType(std::int16_t type) { Kind(ChartCodes::KindFrom(type)); }
    ChartKind Kind() const { return kind_; }
    // Redraws in the new type.
    void Kind(ChartKind kind);
    std::int16_t LineWidth() const { return lineWidth_; }
    // Sets the pen width of every series the chart has now; no redraw.
    void LineWidth(std::int16_t width);

    bool IsShowLegend() const { return isShowLegend_; }
    void IsShowLegend(bool value) { isShowLegend_ = value; }
    bool ShowLegendChannelLabel() const { return showLegendChannelLabel_; }
    void ShowLegendChannelLabel(bool value) { showLegendChannelLabel_ = value; }
    bool ShowXAxisBars() const { return showXAxisBars_; }
    void ShowXAxisBars(bool value) { showXAxisBars_ = value; }
    bool ShowYAxisBars() const { return showYAxisBars_; }
    void ShowYAxisBars(bool value) { showYAxisBars_ = value; }
    bool ShowBorder() const { return showBorder_; }
    void ShowBorder(bool value) { showBorder_ = value; }
    // The traction circle's look: values in g (the channels log hundredths), "Lateral g" and
    // "Longitudinal g" axes at equal scales, rings at 0.5, 1.0 and 1.5 g. Used from the next redraw.
    bool IsTractionCircle() const { return isTractionCircle_; }
    void IsTractionCircle(bool value) { isTractionCircle_ = value; }
    // Line and area charts: each channel in a pane of its own (the default), or all on one axis.
    // Used from the next redraw.
    bool PanePerChannel() const { return panePerChannel_; }
    void PanePerChannel(bool value) { panePerChannel_ = value; }
    // Line and area charts over distance instead of time: each lap against its own metres, from
    // `speed`. A lap without distance is drawn empty and named so. Used from the next redraw.
    bool OverDistance() const { return overDistance_; }
    void OverDistance(bool value) { overDistance_ = value; }
    void DistanceSpeed(ChartXAxis::Speed speed) { speed_ = std::move(speed); }
    // Over distance with two or more laps (line and area, a pane per channel) a "Δ time" pane
    // compares every lap with the reference lap: the one the user picked while it is drawn, else
    // the fastest. Picking redraws.
    void UseAsReference(std::pair<std::int16_t, std::int16_t> sessionAndLap);
    // The reference of the last redraw; none while no Δ pane is drawn.
    std::optional<std::pair<std::int16_t, std::int16_t>> ReferenceLap() const { return reference_; }

    // The lap colours this graph shares with others; a new graph has its own.
    const std::shared_ptr<LapColours>& Colours() const { return colours_; }
    void Colours(std::shared_ptr<LapColours> colours);

    IGraphWindow* GraphForm() const { return formGuard_ ? form_ : nullptr; }
    // The window is not owned: a window closed and deleted elsewhere reads as none.
    void GraphForm(IGraphWindow* form);
    int GraphFormWidth() const { return formWidth_; }
    void GraphFormWidth(int twips);
    int GraphFormHeight() const { return formHeight_; }
    void GraphFormHeight(int twips);

    // False hides the window; true shows it and redraws.
    void DisplayGraph(bool isDisplayed);
    // From how many rows to read on the laps are read on another thread (LapReadAhead).
    void ReadAheadRows(std::size_t rows) { readAhead_.BackgroundRows(rows); }
    // Hides the window, then closes it.
    void CloseGraph();
    void PositionGraph(std::int16_t iTop, std::int16_t iLeft);
    void SetCaption(const QString& sCaption);

    // A series' legend text: "Session: s - Lap: l", then " - channel" when the legend shows channels.
    QString ColumnLabelFor(const CLap& lap, const QString& channel) const;

private:
    IGraphWindow& Form() const;
    void ApplyChartSettings();
    // Gives every drawn series its lap's colour and its channel's dashes.
    void PaintSeries(CChartControl& chart, const std::vector<int>& columns) const;
    std::string FirstChannel() const;
    // Over distance as asked, and the chart type draws over an axis of keys.
    bool DrawnOverDistance() const;
    // Whether the laps have read what the graph draws; when not, the graph is drawn when they have.
    bool LapsRead();
    // The Δ time columns after the laps' own: one per lap, or none.
    int DeltaColumns() const;
    void DrawDelta(CChartControl& chart, int firstColumn, ChartXAxis& xAxis,
                   std::vector<ChartSeriesName>& names);

    LapList laps_;
    QStringList channels_;                  // for display
    std::vector<std::string> channelBytes_; // the same names as bytes, for the laps' lookups
    std::int16_t graphNumber_ = 0;
    QString captionPrefix_ = QStringLiteral("Graph - ");
    ChartKind kind_ = ChartKind::Bar3D;
    std::int16_t lineWidth_ = 1;
    bool isShowLegend_ = true;
    bool showLegendChannelLabel_ = true;
    bool showXAxisBars_ = false;
    bool showYAxisBars_ = true;
    bool showBorder_ = false;
    bool isTractionCircle_ = false;
    bool panePerChannel_ = true;
    bool overDistance_ = false;
    ChartXAxis::Speed speed_;
    std::optional<std::pair<std::int16_t, std::int16_t>> chosenReference_;
    std::optional<std::pair<std::int16_t, std::int16_t>> reference_;
    std::shared_ptr<LapColours> colours_;
    IGraphWindow* form_ = nullptr;
    QPointer<QObject> formGuard_;
    int formWidth_ = 0;
    int formHeight_ = 0;
    int heldRedraws_ = 0;
    bool redrawAsked_ = false;
    // Last: it goes first, waiting for a reading under way and dropping its arrival.
    LapReadAhead readAhead_{[this] { UpdateGraphDisplay(); }};
};
