#pragma once

#include <QPolygonF>
#include <QRect>

#include <vector>

// A thick solid line through sparse points (fewer values than pixel columns) as the pixels its
// stroke covers, one upright span per pixel column, filled as one opaque polygon per run. Stroking
// thousands of wide segments one by one (two hundred laps in six panes) costs the raster engine
// far more than filling the same pixels once, and at a pen of several pixels the stroke's soft
// edge is not what the eye follows: the band covers what the stroke covers.
//
// Each segment with its square caps is a rectangle turned along it; per pixel column, the rows
// those rectangles cover at the column's middle make its span, as a fill without antialiasing
// samples pixel middles.
namespace ChartPenBand {

// The outlines of what the pieces (pixels, x rising within each piece) stroked `width` pixels wide
// cover, only within the pixel columns of `clip` (the plot area): one polygon per run of covered
// pixel columns, its edges through the columns' middles.
std::vector<QPolygonF> Outlines(const std::vector<QPolygonF>& pieces, double width, const QRect& clip);

} // namespace ChartPenBand
