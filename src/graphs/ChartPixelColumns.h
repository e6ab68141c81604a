#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QRect>

#include <optional>
#include <vector>

class QCPAxis;

// Dense series (more rows than pixel columns) are drawn from their pixel columns: for each bucket
// of a few columns, the highest and lowest pixel a run of values reaches there. Filling those
// spans paints each pixel about once, where the zigzag of a polyline through thousands of points
// would paint most of them many times over. Everything is opaque rectangles on whole pixels, the
// raster engine's fastest fill (translucent or polygon fills of such shapes cost tens of times
// more); this is what keeps a chart of 60 series x 6000 rows at a few milliseconds per paint.
namespace ChartPixelColumns {

struct Column {
    int left = 0; // pixels, right exclusive
    int right = 0;
    double top = 0; // pixel y of the highest point (the smallest y)
    double bottom = 0;
    bool startsRun = true; // no column touches it on the left: a gap, or the first
};

// keys ascending, values NaN where unset (a gap). With a base, each value stands for the span
// from the base to it (bars). Both axes linear, the key axis horizontal.
std::vector<Column> Build(const std::vector<double>& keys, const std::vector<double>& values,
                          const QCPAxis& keyAxis, const QCPAxis& valueAxis, double bucket,
                          std::optional<double> base = std::nullopt);

// The line through the columns drawn with a pen `width` pixels wide: each span widened by the
// pen and reaching its left neighbour so the line stays joined.
std::vector<QRect> LineSpans(const std::vector<Column>& columns, double width);

// The columns down to a floor (pixel y), or from top to bottom without one: area faces and bar
// fronts.
std::vector<QRect> FaceSpans(const std::vector<Column>& columns, std::optional<double> floor = std::nullopt);

// The surface the columns' tops sweep when moved back by `depth` pixels (right and up): the top
// of a series with depth, one span per pixel column.
std::vector<QRect> SurfaceSpans(const std::vector<Column>& columns, QPointF depth);

// The right end of each run swept by `depth`, from its top down to the floor: the end of a slab.
std::vector<QPolygonF> EndFaces(const std::vector<Column>& columns, QPointF depth, double floor);

} // namespace ChartPixelColumns
