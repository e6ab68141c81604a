#pragma once

#include "graphs/ChartCodes.h"
#include "graphs/ChartData.h"

#include <QPointF>

#include <cstddef>
#include <optional>
#include <vector>

// One axis mapped to pixels the way QCustomPlot maps a linear axis: coordinate `low` at pixel
// `origin`, `high` at `origin + span` (a value axis grows upwards: its span is negative).
struct ChartAxisScale {
    double low = 0;
    double high = 1;
    double origin = 0;
    double span = 1;

    double Pixel(double coord) const { return (coord - low) / (high - low) * span + origin; }
    double Coord(double pixel) const { return (pixel - origin) / span * (high - low) + low; }
};

// Which series and row a click means, worked out from the series as built and the scales of
// their pane, without a widget. Rows and series count from 1. An XY series takes X from `view`
// and Y from `yView`; the other kinds draw `view` against its keys and ignore `yView`.
namespace ChartHitTest {

// Plot coordinates of a row as drawn; empty for an unset value or a row the series lacks.
std::optional<QPointF> PointCoords(ChartKind kind, const ChartSeriesView& view, const ChartSeriesView& yView,
                                   int row);

// The same in pixels.
std::optional<QPointF> PointPixel(ChartKind kind, const ChartSeriesView& view, const ChartSeriesView& yView,
                                  int row, const ChartAxisScale& key, const ChartAxisScale& value);

// The row whose point lies nearest to a pixel; 0 when the series has none. Bars and areas cover
// the whole height of a row, so there only the distance along the keys counts. Over time only the
// rows within `reach` pixels along the keys are looked at, and the nearest one on either side.
int NearestRow(ChartKind kind, const ChartSeriesView& view, const ChartSeriesView& yView,
               const ChartAxisScale& key, const ChartAxisScale& value, QPointF pixel, double reach);

// Of the series' distances from a pixel (item i for series i + 1, negative where it is not hit),
// the series nearest within `tolerance`; 0 for none. Of equally near series the one painted last
// wins: the first when `frontFirst` (3D charts paint back to front), else the last.
int NearestSeries(const std::vector<double>& distances, double tolerance, bool frontFirst);

// The row of the first `count` samples of a series whose time is nearest to `time` (the later of
// two as near); 0 when the time lies outside their times or the series has no times.
int RowAtTime(const ChartSeriesView& view, std::size_t count, double time);

} // namespace ChartHitTest
