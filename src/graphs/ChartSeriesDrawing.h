#pragma once

#include "graphs/ChartData.h"
#include "graphs/ChartPixelColumns.h"

#include <qcustomplot.h>

#include <vector>

// What the series plottables (ChartLineSeries, ChartBoxSeries, ChartCurveSeries) share for
// painting and hit-testing.
namespace ChartSeriesDrawing {

// The lit top of a series with depth (lighter still for lines than for areas and boxes), and the
// shaded end of a slab or box.
QColor Surface(const QColor& colour, bool area);
QColor EndFace(const QColor& colour);

void FillRects(QCPPainter* painter, const std::vector<QRect>& rects, const QBrush& brush);
void FillPolygons(QCPPainter* painter, const std::vector<QPolygonF>& polygons, const QBrush& brush);

// The squared pixel distance from the point to the nearest point of the polyline.
double NearestSquared(const QCPVector2D& point, const QPolygonF& piece);
// The squared pixel distance from the point to a column's span.
double NearestSquared(QPointF point, const ChartPixelColumns::Column& column);
// What selectTest answers for a squared distance: -1 when nothing was near, else the distance.
double SelectDistance(double bestSquared, QVariant* details);

QCPRange AsRange(const ChartSpan& span, bool& found);

// Draws the pieces as lines with the painter's pen, dashed by `pattern` (pixels) when it has one.
void DrawPieces(QCPPainter* painter, const std::vector<QPolygonF>& pieces,
                const std::vector<double>& pattern);

} // namespace ChartSeriesDrawing

// A pen for a series: dashed when the pattern (pixels) is not empty.
QPen DashedPen(QPen pen, const std::vector<double>& pattern);
