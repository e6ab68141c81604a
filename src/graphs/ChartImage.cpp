/*
 * Turns a QCustomPlot into a PNG, SVG or PDF, drawing the plot anew at the asked size. It picks
 * the format by suffix, renders raster images through toPixmap, and sends vector output through a
 * painter set not to cache.
 */
#include "graphs/ChartImage.h"

#include "platform/SavedFile.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <qcustomplot.h>

namespace ChartImage {

std::optional<Format> FormatOf(const QString& fileName) {
    // QFileInfo::suffix takes what follows the last dot, so "lap.tar.PNG" is Png and a name
    // without a dot is none.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return Format::Png;
    if (suffix == QLatin1String("svg"))
        return Format::Svg;
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    return std::nullopt;
}

QImage Render(QCustomPlot& plot, QSize size) {
    return plot.toPixmap(size.width(), size.height()).toImage();
}

namespace {

// Lines and texts stay vectors: no pixel cache, and pens keep their width when zoomed.
bool Paint(QCustomPlot& plot, QPaintDevice& device, QSize size) {
    QCPPainter painter;
    // A device that cannot be painted on reports failure before the plot is touched.
    if (!painter.begin(&device))
        return false;
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.setMode(QCPPainter::pmNonCosmetic);
    plot.toPainter(&painter, size.width(), size.height());
    // The result of end() is returned, so a device that fails on finishing also counts as a
    // failure.
    return painter.end();
}

} // namespace

std::optional<std::string> Write(QCustomPlot& plot, const std::filesystem::path& path, Format format,
                                 QSize size) {
    return SavedFile::Write(path, [&](QIODevice& device) {
        switch (format) {
        case Format::Png:
            return Render(plot, size).save(&device, "PNG");
        case Format::Svg: {
            QSvgGenerator svg;
            svg.setOutputDevice(&device);
            svg.setSize(size);
            // Size and view box match, so one SVG unit is one chart pixel.
            svg.setViewBox(QRect(QPoint(0, 0), size));
            svg.setTitle(plot.windowTitle());
            return Paint(plot, svg, size);
        }
        case Format::Pdf: {
            // One page the chart's size, a pixel to a point.
            QPdfWriter pdf(&device);
            pdf.setResolution(72);
            // ExactMatch keeps the page the chart's size instead of the nearest standard page;
            // zero margins let the chart fill it.
            pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point, QString(), QPageSize::ExactMatch));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            return Paint(plot, pdf, size);
        }
        }
        // Reached only for a value outside the listed formats, which writes nothing.
        return false;
    });
}

} // namespace ChartImage
