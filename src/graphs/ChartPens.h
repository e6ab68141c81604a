#pragma once

#include "graphs/ChartCodes.h"

#include <QColor>
#include <QPen>

#include <vector>

class QCPAbstractPlottable;

// How the chart's pen settings become Qt pens: the series colours, the widths, the dashes of
// series lines and the pen styles of the gridlines and the outline.
namespace ChartPens {

// Series colours by position (series from 1), repeated past the end of the palette.
QColor SeriesColour(int series);

// Width in pixels of a series pen of the given width; 0 is a cosmetic hairline.
double PenPixels(int width);

// Qt's nearest style for gridlines and the outline; the dotted variants are all dots.
Qt::PenStyle PenStyleOf(ChartPenStyle style);

// A series line's dashes and spaces in pixels, longer for thicker pens; empty for solid.
std::vector<double> DashPattern(ChartPenStyle style, double penPixels);

QPen SeriesPen(const QColor& colour, int width);

// Gives a series its pen, fill and dashes: `chosen` when valid, else the palette's colour for
// the series; bars get a darker outline.
void DressSeries(QCPAbstractPlottable& plottable, int series, const QColor& chosen, int width,
                 ChartPenStyle style, bool bars);

} // namespace ChartPens
