#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <filesystem>
#include <optional>
#include <string>

class QCustomPlot;

// A chart as a picture: an image for the clipboard, or a PNG, SVG or PDF file at a size the user
// chose. The chart is drawn anew at that size, so a large export is sharp, not a stretched copy of
// the window.
namespace ChartImage {

enum class Format { Png, Svg, Pdf };

// The format a file name asks for by its suffix (in any letter case); none for another suffix.
std::optional<Format> FormatOf(const QString& fileName);

QImage Render(QCustomPlot& plot, QSize size);

// Writes the chart to the file; the reason on failure (what was there before is kept).
std::optional<std::string> Write(QCustomPlot& plot, const std::filesystem::path& path, Format format,
                                 QSize size);

} // namespace ChartImage
