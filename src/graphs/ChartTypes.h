#pragma once

#include "graphs/ChartCodes.h"
#include "graphs/ChartReadings.h"

#include <QColor>
#include <QString>

#include <array>
#include <vector>

// Small values that the parts of the chart control hand each other. Kept apart from the parts
// themselves, so a part that needs one of them does not pull in the builder or the widget.

// A ring round the origin of an XY chart, with its label.
struct ChartRing {
    double radius = 0;
    QString label;
};

// What a series draws: its lap and channel, as the readout and the panes name them.
struct ChartSeriesName {
    QString lap;
    QString channel;
};

// Everything about the look that the control's properties set.
struct ChartLook {
    ChartKind chartType = ChartKind::Line2D;
    bool showLegend = true;
    ChartLegendPlace legendLocation = ChartLegendPlace::Right;
    ChartLegendAlignment legendAlignment = ChartLegendAlignment::Left;
    QColor backdropColor = Qt::white;
    ChartFill backdropStyle = ChartFill::None; // no fill: the window shows through
    QColor plotColor = Qt::white;
    ChartFill plotStyle = ChartFill::None;
    // Pen styles of the major gridlines, X then Y.
    std::array<ChartPenStyle, 2> gridStyle{ChartPenStyle::Solid, ChartPenStyle::Solid};
    std::array<ChartTickStyle, 2> tickStyle{ChartTickStyle::Outside, ChartTickStyle::Outside};
    ChartPenStyle wallStyle = ChartPenStyle::Solid; // the outline round the plot
    // Per series, series 1 first.
    std::vector<int> penWidths;
    std::vector<QColor> seriesColours; // an invalid colour: the chart's own for the position
    std::vector<ChartPenStyle> seriesStyles;
    std::array<QString, 2> axisTitles; // X, then Y
    // XY charts only: one unit as many pixels on both axes, and rings round the origin.
    bool equalScales = false;
    std::vector<ChartRing> rings;
    // Per series (series 1 first); with panePerChannel, 2D line and area charts stack one pane per
    // channel, in the order the channels first come.
    std::vector<ChartSeriesName> seriesNames;
    bool panePerChannel = false;
};

// A selected data point; series 0 means none.
struct ChartPoint {
    int series = 0;
    int row = 0;
};

// One line of the cursor readout: a series' colour, lap and channel, and what the cursors read
// of it.
struct ChartReadoutRow {
    QColor colour;
    QString lap;
    QString channel;
    ChartReading reading;
};
