#pragma once

#include "graphs/ChartData.h"
#include "graphs/ChartGrid.h"
#include "graphs/ChartReadout.h"
#include "graphs/ChartTypes.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

class ChartCursors;
class ChartNavigation;
class ChartPlotBuilder;
class ChartSeriesMenu;
class QCustomPlot;
class QCPAbstractPlottable;
class QKeyEvent;
class QMouseEvent;

// The chart control of every chart window: a data grid of rows x columns written one cell at a
// time, a chart type, legend, backdrop, axis and pen settings, and data point selection.
//
// Writing is cheap on purpose: the graph model hands over every column again on every redraw,
// several times per click, each given whole (ColumnSeries, below). Setters only change plain
// vectors and flags and ask for one queued rebuild; the chart is rebuilt and painted once per
// event-loop turn (and only while the control is visible). Refresh() does it at once.
//
// Rows, columns and series are counted from 1. Asking for a row, column or series outside the
// grid, or giving a value a property does not know, throws (std::out_of_range,
// std::invalid_argument) and changes nothing.
//
// Besides the cells, a column can be given whole (ColumnSeries): shared with the caller, never
// copied, of any length, each value at its own key (the time of a sample). That is how a graph
// draws a lap of millions of rows: what a redraw costs follows the pixels, not the rows.
//
// Charts over time (all but XY) zoom and pan along the time axis (ChartNavigation), and a click
// puts a cursor at that time (Shift+click a second one) with a readout beside the chart: each
// series' value there, and between two cursors its extremes, mean and change. An XY chart shows
// each series' point at the first cursor's time instead. The time range and the cursors survive
// a redraw.
//
// A new control holds a small sample grid (5 rows x 4 columns, labels R1..R5 and C1..C4), so a
// preview that is never filled still shows lines.
class CChartControl : public QWidget {
    Q_OBJECT
public:
    // The counts set through RowCount and ColumnCount are 16-bit; a column given whole may raise
    // the row count beyond.
    static constexpr int MaxCount = ChartGrid::MaxCount;
    // Part type of SelectPart that selects a data point.
    static constexpr int PartDataPoint = 7;
    // Bits of the mouse flags reported with PointSelected.
    static constexpr int MouseFlagShift = 4;
    static constexpr int MouseFlagControl = 8;

    explicit CChartControl(QWidget* parent = nullptr);
    ~CChartControl() override;

    // Data grid. Growing a count keeps the cells already set; shrinking drops the rows or columns
    // cut off. The selected row and column follow a shrinking grid.
    int RowCount() const { return grid_.rowCount; }
    void RowCount(int count);
    int ColumnCount() const { return grid_.ColumnCount(); }
    void ColumnCount(int count);
    int Row() const { return row_; }
    void Row(int row) {
        grid_.CheckRow(row);
        row_ = row;
    }
    int Column() const { return column_; }
    void Column(int column) {
        grid_.CheckColumn(column);
        column_ = column;
    }
    // Label of the selected row / column. A row never labelled reads the key of that row in the
    // first column given keys; else its number when rows are numbered; else nothing.
    QString RowLabel() const { return grid_.RowLabelOf(row_); }
    void RowLabel(const QString& label);
    void NumberedRows(bool numbered) { Restyle(grid_.numberedRows, numbered); }
    QString ColumnLabel() const { return grid_.columnLabels.at(column_ - 1); }
    void ColumnLabel(const QString& label);
    // Value of the selected cell; empty while it is unset. A text that is not a number (read
    // with "." whatever the locale), or a value that is not finite, leaves the cell unset.
    std::optional<double> Data() const;
    void Data(std::string_view text);
    void Data(double value);
    // Gives a column whole: the first `count` values (at most all; NaN: unset) times `scale`, each
    // at its key when there are keys (ascending, at least `count` of them), else at its row. Raises
    // the row count to `count` when it is lower. Writing a cell of it later copies it into cells.
    void ColumnSeries(int column, std::shared_ptr<const ChartValues> values, std::size_t count,
                      std::shared_ptr<const std::vector<double>> keys = {}, double scale = 1);
    // What the X axis says of a data point: its key, with as many decimals as the keys' step
    // needs, or its row label. For XY series the key of the column giving X.
    QString DataPointLabel(int series, int dataPoint) const;

    // 3 2D line, 2 3D line, 1 2D bar, 0 3D bar, 5 2D area, 4 3D area, 16 2D XY.
    int ChartType() const { return ChartCodes::Code(look_.chartType); }
    void ChartType(int type) { Kind(ChartCodes::KindFrom(type)); }
    // The same as the chart module's own type.
    ChartKind Kind() const { return look_.chartType; }
    void Kind(ChartKind kind);

    // Legend: location 0 top left, 1 top, 2 top right, 3 left, 4 right, 5 bottom left, 6 bottom,
    // 7 bottom right, 8 custom (drawn at the right); alignment 0 left, 1 right, 2 centred.
    bool ShowLegend() const { return look_.showLegend; }
    void ShowLegend(bool show) { Restyle(look_.showLegend, show); }
    int LegendLocationType() const { return ChartCodes::Code(look_.legendLocation); }
    void LegendLocationType(int location) {
        Restyle(look_.legendLocation,
                ChartCodes::From(location, ChartLegendPlace::Custom, "legend location"));
    }
    int LegendHorzAlignment() const { return ChartCodes::Code(look_.legendAlignment); }
    void LegendHorzAlignment(int alignment) {
        Restyle(look_.legendAlignment,
                ChartCodes::From(alignment, ChartLegendAlignment::Centre, "legend alignment"));
    }

    // Backdrops of the whole control and of the plot area. Fill style 0: none, 1: the colour.
    QColor BackdropFillColor() const { return look_.backdropColor; }
    void BackdropFillColor(const QColor& colour) { Restyle(look_.backdropColor, colour); }
    int BackdropFillStyle() const { return ChartCodes::Code(look_.backdropStyle); }
    void BackdropFillStyle(int style) {
        Restyle(look_.backdropStyle, ChartCodes::From(style, ChartFill::Brush, "fill style"));
    }
    QColor PlotBackdropFillColor() const { return look_.plotColor; }
    void PlotBackdropFillColor(const QColor& colour) { Restyle(look_.plotColor, colour); }
    int PlotBackdropFillStyle() const { return ChartCodes::Code(look_.plotStyle); }
    void PlotBackdropFillStyle(int style) {
        Restyle(look_.plotStyle, ChartCodes::From(style, ChartFill::Brush, "fill style"));
    }

    // Axis 0 is X, 1 is Y. Pen styles: 0 none, 1 solid, 2 dashed, 3 dotted, 4 dash-dot,
    // 5 dash-dot-dot, 6 to 8 dotted. Tick styles: 0 none, 1 centred, 2 inside, 3 outside.
    int AxisGridMajorPenStyle(int axis) const { return ChartCodes::Code(look_.gridStyle[AxisIndex(axis)]); }
    void AxisGridMajorPenStyle(int axis, int style);
    int AxisTickStyle(int axis) const { return ChartCodes::Code(look_.tickStyle[AxisIndex(axis)]); }
    void AxisTickStyle(int axis, int style);
    // The outline round the plot; pen styles as above.
    int WallPenStyle() const { return ChartCodes::Code(look_.wallStyle); }
    void WallPenStyle(int style) {
        Restyle(look_.wallStyle, ChartCodes::From(style, ChartPenStyle::DashDitDit, "pen style"));
    }
    // Axis titles (axis 0 X, 1 Y); empty: none.
    QString AxisTitle(int axis) const { return look_.axisTitles[AxisIndex(axis)]; }
    void AxisTitle(int axis, const QString& title) { Restyle(look_.axisTitles[AxisIndex(axis)], title); }
    // XY charts: both axes with as many pixels per unit (a circle stays round at any size), and
    // labelled rings round the origin, kept in sight.
    bool EqualScales() const { return look_.equalScales; }
    void EqualScales(bool equal) { Restyle(look_.equalScales, equal); }
    const std::vector<ChartRing>& ReferenceRings() const { return look_.rings; }
    void ReferenceRings(std::vector<ChartRing> rings) { Restyle(look_.rings, std::move(rings)); }
    // The lap and channel of each series (series 1 first), as the readout names them. With
    // `panePerChannel`, 2D line and area charts stack one pane per channel, each with its own value
    // axis titled with the channel, all sharing the time axis (labelled under the bottom pane).
    void SeriesNames(std::vector<ChartSeriesName> names, bool panePerChannel) {
        look_.panePerChannel = panePerChannel;
        Restyle(look_.seriesNames, std::move(names));
    }
    bool PanePerChannel() const { return look_.panePerChannel; }
    // The panes drawn; brings the chart up to date first.
    int PaneCount();

    // One series per column, or per pair of columns for XY charts. A larger pen width draws a
    // thicker line (see ChartPens::PenPixels); a new series starts at 0, a hairline.
    int SeriesCount() const { return ChartCodes::SeriesCount(look_.chartType, grid_.ColumnCount()); }
    int SeriesPenWidth(int series) const { return look_.penWidths[SeriesIndex(series)]; }
    void SeriesPenWidth(int series, int width);
    // A series' colour; an invalid colour (a new series) draws the chart's colour for its place.
    QColor SeriesColor(int series) const { return look_.seriesColours[SeriesIndex(series)]; }
    void SeriesColor(int series, const QColor& colour) {
        Restyle(look_.seriesColours[SeriesIndex(series)], colour);
    }
    // The dashes of a series line, as the pen styles above without 0; a new series is solid (1).
    int SeriesPenStyle(int series) const { return ChartCodes::Code(look_.seriesStyles[SeriesIndex(series)]); }
    void SeriesPenStyle(int series, int style);

    // With selections allowed and series selection off, a left click on a series selects its
    // data point nearest the pointer and raises PointSelected. Series selection is not offered:
    // with it on, clicks select nothing. A new control allows point selection.
    bool AllowSelections() const { return allowSelections_; }
    void AllowSelections(bool allow) { allowSelections_ = allow; }
    bool AllowSeriesSelection() const { return allowSeriesSelection_; }
    void AllowSeriesSelection(bool allow) { allowSeriesSelection_ = allow; }
    // Selects (highlights) a chart part from code, whatever AllowSelections says, without
    // raising PointSelected. Only data points (part type 7) can be selected; the two further
    // indexes are not used.
    void SelectPart(int partType, int series, int dataPoint, int index3, int index4);
    // The selected data point; 0, 0 when none.
    int SelectedSeries() const { return selected_.series; }
    int SelectedDataPoint() const { return selected_.row; }

    // Rebuilds and replots now instead of at the next event-loop turn.
    void Refresh() { Rebuild(); }
    // Draws nothing: one column without a label or a value, no series names, no cursors (what a
    // chart window starts with).
    void ShowNothing();
    // Where a data point is drawn, in the coordinates of Plot(); empty for an unset cell.
    // Brings the chart up to date first.
    std::optional<QPointF> DataPointPosition(int series, int dataPoint);
    // The chart widget underneath, and the plottable carrying a series' pen, for tests and
    // screenshots.
    QCustomPlot* Plot() const { return plot_; }
    QCPAbstractPlottable* SeriesPlottable(int series);

    // The time range shown, in every pane; brings the chart up to date first.
    std::pair<double, double> TimeRange();
    // Shows a time range as a linked window asks: nothing is signalled. Charts over time only.
    void ShowTimeRange(double low, double high);
    // Cursor 1 or 2: its time, none when it is not placed.
    std::optional<double> CursorTime(int cursor) const;
    // Places (or with none removes) both cursors as a linked window asks: nothing is signalled.
    void ShowCursors(std::optional<double> first, std::optional<double> second);
    // The readout beside the chart, shown while a chart over time has a cursor.
    ChartReadout* Readout() const { return readout_; }
    const std::vector<ChartReadoutRow>& ReadoutRows() const;
    ChartNavigation& Navigation() const { return *navigation_; }
    // While set, a right-click on a series' legend entry or readout line offers "Use as
    // Reference", which calls `pick` with the series. Empty: no menu.
    void ReferencePicker(std::function<void(int series)> pick);
    // What choosing "Use as Reference" for a series does; false when nothing is offered.
    bool PickReference(int series);
    // The series whose legend entry holds the point (plot coordinates); 0 for none.
    int LegendSeriesAt(QPointF point) const;

signals:
    // A data point was clicked. Setting *cancel to non-zero keeps the previous selection.
    void PointSelected(int series, int dataPoint, int mouseFlags, int* cancel);
    // The user zoomed or panned the time axis, or showed it whole.
    void TimeRangeChanged(double low, double high);
    // The user placed, moved or removed a cursor (NaN: none).
    void CursorsChanged(double first, double second);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Change { Marker, Chart };
    void Changed(Change change);
    // A setting of the look (or the grid's row numbering) that the next rebuild shows.
    template <typename T> void Restyle(T& setting, T value) {
        setting = std::move(value);
        Changed(Change::Chart);
    }
    void RunQueuedRefresh();
    void Rebuild();
    void OnClick(QMouseEvent* event);
    void SelectPointAt(QMouseEvent* event);
    bool OnKey(QKeyEvent* event);
    // The plot and, while there is a cursor on a chart over time, the readout at its right.
    void LayOut();
    bool ReadoutWanted() const;
    // Cursors drawn and read out after a change; the overlay alone repaints unless the readout
    // comes or goes.
    void UpdateCursors(bool repaint = true);
    // What every series draws, as built.
    std::vector<const ChartSeriesView*> SeriesViews() const;
    // Where a series' settings are; std::out_of_range for a series the chart does not have.
    std::size_t SeriesIndex(int series) const;
    // std::out_of_range for an axis other than 0 (X) and 1 (Y).
    static std::size_t AxisIndex(int axis);
    void FillSampleData();

    QCustomPlot* plot_ = nullptr;
    ChartGrid grid_;
    ChartLook look_;
    std::unique_ptr<ChartPlotBuilder> builder_;
    int row_ = 1;
    int column_ = 1;
    bool allowSelections_ = true;
    bool allowSeriesSelection_ = false;
    ChartPoint selected_;
    ChartNavigation* navigation_ = nullptr;
    ChartReadout* readout_ = nullptr;
    std::optional<std::pair<double, double>> timeZoom_; // none: everything
    ChartCursors* cursors_ = nullptr;
    ChartSeriesMenu* menu_ = nullptr;
    bool readoutShown_ = false;
    bool chartDirty_ = true;
    bool markerDirty_ = false;
    bool refreshQueued_ = false;
    std::function<void(int series)> referencePicker_;
};
