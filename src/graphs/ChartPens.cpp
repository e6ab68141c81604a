#include "graphs/ChartPens.h"

#include "graphs/ChartCurveSeries.h"
#include "graphs/ChartLineSeries.h"

#include <qcustomplot.h>

#include <algorithm>
#include <array>

QColor ChartPens::SeriesColour(int series) {
    static const std::array<QColor, 16> palette{
        QColor(31, 119, 180),  QColor(214, 39, 40),  QColor(44, 160, 44), QColor(255, 127, 14),
        QColor(148, 103, 189), QColor(23, 190, 207), QColor(140, 86, 75), QColor(227, 119, 194),
        QColor(127, 127, 127), QColor(188, 189, 34), QColor(0, 0, 139),   QColor(139, 0, 0),
        QColor(0, 100, 0),     QColor(218, 165, 32), QColor(72, 61, 139), QColor(0, 128, 128)};
    return palette[static_cast<std::size_t>(series - 1) % palette.size()];
}

// The widths handed to the pens are 0 or 1 before a line width is chosen, 10 for the laps start
// row chart and 20 to 60 for the five line widths. A tenth of the value in pixels keeps them in
// order; up to one pixel the pen is a cosmetic hairline, the cheapest line there is.
double ChartPens::PenPixels(int width) {
    const double pixels = width / 10.0;
    return pixels <= 1.0 ? 0.0 : pixels;
}

Qt::PenStyle ChartPens::PenStyleOf(ChartPenStyle style) {
    switch (style) {
    case ChartPenStyle::None:
        return Qt::NoPen;
    case ChartPenStyle::Solid:
        return Qt::SolidLine;
    case ChartPenStyle::Dash:
        return Qt::DashLine;
    case ChartPenStyle::DashDot:
        return Qt::DashDotLine;
    case ChartPenStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case ChartPenStyle::Dot:
    case ChartPenStyle::Dit:
    case ChartPenStyle::DashDit:
    case ChartPenStyle::DashDitDit:
        break;
    }
    return Qt::DotLine;
}

std::vector<double> ChartPens::DashPattern(ChartPenStyle style, double penPixels) {
    std::vector<double> pattern;
    switch (style) {
    case ChartPenStyle::None:
    case ChartPenStyle::Solid:
        return pattern;
    case ChartPenStyle::Dash:
        pattern = {8, 4};
        break;
    case ChartPenStyle::Dot:
        pattern = {2, 3};
        break;
    case ChartPenStyle::DashDot:
        pattern = {8, 3, 2, 3};
        break;
    case ChartPenStyle::DashDotDot:
        pattern = {8, 3, 2, 3, 2, 3};
        break;
    case ChartPenStyle::Dit:
        pattern = {2, 7};
        break;
    case ChartPenStyle::DashDit:
        pattern = {14, 4, 2, 4};
        break;
    case ChartPenStyle::DashDitDit:
        pattern = {14, 5};
        break;
    }
    const double stretch = std::max(1.0, penPixels / 1.5);
    for (double& length : pattern)
        length *= stretch;
    return pattern;
}

QPen ChartPens::SeriesPen(const QColor& colour, int width) {
    QPen pen(colour, PenPixels(width));
    pen.setCapStyle(Qt::SquareCap); // covers the joints of segments drawn one by one
    return pen;
}

void ChartPens::DressSeries(QCPAbstractPlottable& plottable, int series, const QColor& chosen, int width,
                            ChartPenStyle style, bool bars) {
    const QColor colour = chosen.isValid() ? chosen : SeriesColour(series);
    plottable.setPen(SeriesPen(bars ? colour.darker(150) : colour, width));
    plottable.setBrush(colour);
    // Lines and curves lay out their own dashes; bars have none.
    const std::vector<double> dashes = DashPattern(style, std::max(1.0, PenPixels(width)));
    if (auto* line = dynamic_cast<ChartLineSeries*>(&plottable))
        line->SetDash(dashes);
    else if (auto* curve = dynamic_cast<ChartCurveSeries*>(&plottable))
        curve->SetDash(dashes);
}
