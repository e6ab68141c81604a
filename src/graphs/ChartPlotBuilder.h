#pragma once

#include "graphs/ChartCodes.h"
#include "graphs/ChartGrid.h"
#include "graphs/ChartLegendPlacement.h"
#include "graphs/ChartPanes.h"
#include "graphs/ChartRanges.h"
#include "graphs/ChartSeriesStack.h"
#include "graphs/ChartTypes.h"
#include "graphs/ChartZoomTarget.h"

#include <QColor>
#include <QPointF>
#include <QSharedPointer>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCustomPlot;
class QCPAbstractPlottable;
class QCPAxisTicker;
class QCPGraph;
class QCPLayoutGrid;

// Turns the grid and the look into QCustomPlot plottables, and maps between data points and
// pixels for the clicks. The control calls Build at most once per event-loop turn.
class ChartPlotBuilder : public ChartZoomTarget {
public:
    // The grid is read by the row ticker at every replot, so it must outlive the builder.
    ChartPlotBuilder(QCustomPlot& plot, const ChartGrid& grid);

    void Build(const ChartGrid& grid, const ChartLook& look, ChartPoint selected);
    // Moves the highlight of the selected point without rebuilding the series.
    void PlaceMarker(const ChartGrid& grid, ChartPoint selected);
    // Repaints the marker's own layer only, leaving the series' pixels as they are.
    void ReplotMarker();

    // The series under a pixel of the plot (within the selection tolerance), the nearest one
    // where several are; 0 for none.
    int SeriesAt(QPointF pixel) const;
    // The plottable that carries a series' pen and legend entry.
    QCPAbstractPlottable* SeriesPlottable(int series) const;
    // Plot coordinates of a data point as drawn at the last build; empty for an unset cell.
    std::optional<QPointF> PointCoords(int series, int row) const;
    // The row of the series whose point lies nearest to a pixel; 0 when the series has none.
    int NearestRow(int series, QPointF pixel) const;
    // Where a data point is drawn, in pixels of the plot; empty for an unset cell.
    std::optional<QPointF> PointPixel(int series, int row) const;

    // The panes as built: 1 unless line or area series are split by channel.
    const ChartPanes& Panes() const override { return panes_; }
    int PaneOf(int series) const;
    QString PaneTitle(int pane) const;
    // What a series draws, as built (its keys are times for charts over time); null outside.
    const ChartSeriesView* SeriesView(int series) const;
    ChartKind Kind() const { return type_; }
    // Charts over time (not XY) zoom and pan along their time axis, shared by every pane.
    bool Zoomable() const override { return type_ != ChartKind::XY; }
    QCPRange KeyRange() const override;
    void ShowKeyRange(const QCPRange& range) override;
    QCPRange HomeKeyRange() const override { return {homeKeys_.low, homeKeys_.high}; }
    void ShowHomeValues(int pane) override;
    QCPRange HomeValueRange(int pane) const override;
    // The cursors: a line through every pane at each time; an XY chart shows instead each
    // series' point at the first time.
    void PlaceCursors(std::optional<double> first, std::optional<double> second);

private:
    // What a series draws, as built: its view, and for XY charts the view giving Y.
    struct SeriesData {
        ChartSeriesView view;
        ChartSeriesView yView;
    };

    void ApplyBackdrops(const ChartLook& look);
    void ApplyAxes(const ChartLook& look);
    void SetRanges(const ChartGrid& grid, const ChartLook& look);
    void AddSeries(const ChartGrid& grid, const ChartLook& look, int series);
    QCPAbstractPlottable* AddCurve(const ChartGrid& grid, int series);
    QCPAbstractPlottable* AddBars(const ChartGrid& grid, int series);
    QCPAbstractPlottable* AddLine(const ChartGrid& grid, int series);
    // The stack of flat areas or bars in the series' plot area.
    std::shared_ptr<ChartSeriesStack> StackOf(int series);
    // Where a series is moved to along the depth axis, in plot coordinates.
    QPointF DepthShift(int series) const;
    // Value that a series' bars and areas stand on.
    double Floor(int series) const;
    // Equal scales: both axes widened to one unit per as many pixels (run after each layout).
    void KeepScalesEqual();
    // One pane per channel when the look asks and the chart type allows it.
    void SplitPanes(const ChartLook& look);
    QCPAxis* KeyAxis(int series) const;
    QCPAxis* ValueAxis(int series) const;

    QCustomPlot& plot_;
    ChartPanes panes_;
    ChartCursorMarks* marks_ = nullptr;
    std::vector<int> seriesPane_; // per series, from 0
    std::vector<QString> paneTitles_;
    QSharedPointer<QCPAxisTicker> rowTicker_;
    QSharedPointer<QCPAxisTicker> numberTicker_;
    ChartLegendPlacement legend_;
    QCPGraph* marker_ = nullptr;
    std::vector<QCPAbstractPlottable*> seriesPlottables_;
    std::vector<SeriesData> seriesData_;
    std::map<const QCPAxis*, std::shared_ptr<ChartSeriesStack>> stacks_; // by value axis

    // Geometry of the last build.
    ChartKind type_ = ChartKind::Line2D;
    bool keyed_ = false; // the series stand at their keys (times), not at their rows
    int seriesCount_ = 0;
    ChartRange values_;
    std::vector<ChartRange> paneValues_; // each pane's values, padded as shown
    ChartRange homeKeys_;
    double depthKey_ = 0;   // shift of one series along the depth axis, key part
    double depthValue_ = 0; // and value part
    // Equal scales: the ranges that must stay in sight.
    bool equalScales_ = false;
    ChartRange shownKeys_;
    ChartRange shownValues_;
};
