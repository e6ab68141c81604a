#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSharedPointer>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class QCustomPlot;
class QCPAbstractPlottable;
class QCPAxisTicker;
class QCPGraph;
class QCPLayoutGrid;

// The chart control's data grid: one vector of values per column, NaN where a cell was never
// set. Rows and columns are counted from 1 outside, from 0 in here.
struct ChartGrid {
    int rowCount = 0;
    std::vector<std::vector<double>> columns;
    QList<QString> rowLabels;
    QList<QString> columnLabels;

    int ColumnCount() const { return static_cast<int>(columns.size()); }
};

// Chart type codes.
namespace ChartTypes {
inline constexpr int Bar3D = 0;
inline constexpr int Bar2D = 1;
inline constexpr int Line3D = 2;
inline constexpr int Line2D = 3;
inline constexpr int Area3D = 4;
inline constexpr int Area2D = 5;
inline constexpr int XY = 16;

bool IsKnown(int type);
bool Is3D(int type);
} // namespace ChartTypes

// Everything about the look that the control's properties set.
struct ChartLook {
    int chartType = ChartTypes::Line2D;
    bool showLegend = true;
    int legendLocation = 4; // right of the plot
    int legendAlignment = 0;
    QColor backdropColor = Qt::white;
    int backdropStyle = 0; // 0: no fill, the window shows through
    QColor plotColor = Qt::white;
    int plotStyle = 0;
    std::array<int, 2> gridStyle{1, 1}; // pen styles of the major gridlines, X then Y
    std::array<int, 2> tickStyle{3, 3}; // tick marks outside the plot
    int wallStyle = 1;                  // pen style of the outline round the plot
    std::vector<int> penWidths;         // per series, series 1 first
};

// A selected data point; series 0 means none.
struct ChartPoint {
    int series = 0;
    int row = 0;
};

// Turns the grid and the look into QCustomPlot plottables, and maps between data points and
// pixels for the clicks. The control calls Build at most once per event-loop turn.
class ChartPlotBuilder {
public:
    ChartPlotBuilder(QCustomPlot& plot, const QList<QString>& rowLabels);

    // XY charts draw one series per pair of columns, the others one per column.
    static int SeriesCount(int chartType, int columnCount);
    // Width in pixels of a series pen of the given width; 0 is a cosmetic hairline.
    static double PenPixels(int width);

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
    std::optional<QPointF> PointCoords(const ChartGrid& grid, int series, int row) const;
    // The row of the series whose point lies nearest to a pixel; 0 when the series has none.
    int NearestRow(const ChartGrid& grid, int series, QPointF pixel) const;

private:
    struct Range {
        double low = 0;
        double high = 1;
    };

    void ApplyBackdrops(const ChartLook& look);
    void ApplyAxes(const ChartLook& look);
    void PlaceLegend(const ChartLook& look);
    void SetRanges(const ChartGrid& grid);
    void AddSeries(const ChartGrid& grid, const ChartLook& look, int series);
    QCPAbstractPlottable* AddCurve(const ChartGrid& grid, int series);
    QCPAbstractPlottable* AddBars(const ChartGrid& grid, int series);
    QCPAbstractPlottable* AddLine(const ChartGrid& grid, int series);
    // Where a series is moved to along the depth axis, in plot coordinates.
    QPointF DepthShift(int series) const;
    // Value that bars and areas stand on.
    double Floor() const;
    double BarKey(int series, int row) const;

    QCustomPlot& plot_;
    QSharedPointer<QCPAxisTicker> rowTicker_;
    QSharedPointer<QCPAxisTicker> numberTicker_;
    QCPLayoutGrid* legendBox_ = nullptr;
    int legendPlace_ = -1;
    QCPGraph* marker_ = nullptr;
    std::vector<QCPAbstractPlottable*> seriesPlottables_;

    // Geometry of the last build.
    int type_ = ChartTypes::Line2D;
    int seriesCount_ = 0;
    Range values_;
    double depthKey_ = 0;   // shift of one series along the depth axis, key part
    double depthValue_ = 0; // and value part
};
