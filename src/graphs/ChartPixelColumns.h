#pragma once

#include "graphs/ChartData.h"

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QRect>

#include <optional>
#include <vector>

class QCPAxis;

// Dense series (more values than pixel columns) are drawn from their pixel columns: for each bucket
// of a few columns, the highest and lowest pixel the values there reach. Filling those spans
// paints each pixel about once, where the zigzag of a polyline through thousands of points would
// paint most of them many times over. Everything is opaque rectangles on whole pixels, the raster
// engine's fastest fill (translucent or polygon fills of such shapes cost tens of times more).
//
// A bucket's span comes from the series' block spans (ChartValues), so the cost follows the
// pixels, not the values: a whole session of millions of rows draws as fast as a lap.
namespace ChartPixelColumns {

struct Column {
    int left = 0; // pixels, right exclusive
    int right = 0;
    double top = 0; // pixel y of the highest point (the smallest y)
    double bottom = 0;
    bool startsRun = true; // not joined to the column on its left: an unset value between, or the first
    double firstY = 0;     // pixel y of the bucket's first and last value: where the line comes in
    double lastY = 0;      // and goes out
};

// The columns of the visible part of a series. Keys ascending, values NaN where unset (a gap);
// with a base, each value stands for the span from the base to it (bars). Both axes linear, the
// key axis horizontal and rising to the right.
std::vector<Column> Build(const ChartSeriesView& series, const QCPAxis& keyAxis, const QCPAxis& valueAxis,
                          double bucket, std::optional<double> base = std::nullopt);

// The line through the columns drawn with a pen `width` pixels wide: each span widened by the
// pen and reaching the line's way in from the column on its left.
std::vector<QRect> LineSpans(const std::vector<Column>& columns, double width);

// Joined columns further apart than a bucket or two (keys with a pause between them): the straight
// line from one to the next.
std::vector<QLineF> Connectors(const std::vector<Column>& columns);

// The columns down to a floor (pixel y), or from top to bottom without one: area faces and bar
// fronts.
std::vector<QRect> FaceSpans(const std::vector<Column>& columns, std::optional<double> floor = std::nullopt);

// The surface the columns' tops sweep when moved back by `depth` pixels (right and up): the top
// of a series with depth, one span per pixel column.
std::vector<QRect> SurfaceSpans(const std::vector<Column>& columns, QPointF depth);

// The right end of each run swept by `depth`, from its top down to the floor: the end of a slab.
std::vector<QPolygonF> EndFaces(const std::vector<Column>& columns, QPointF depth, double floor);

// Keeps the spans (one per column, in the same order) whose column starts on a dash of the
// pattern: alternate lengths of dash and space in pixels, counted from the left edge.
void KeepDashes(std::vector<QRect>& spans, const std::vector<Column>& columns,
                const std::vector<double>& pattern);

} // namespace ChartPixelColumns
