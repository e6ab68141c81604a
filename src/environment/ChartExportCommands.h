#pragma once

#include <QString>

class CGraph;
class IGraphWindow;
class QWidget;

// File ▸ Export Chart…, Edit ▸ Copy Chart and File ▸ Export Data… for a chart window. Failures are
// told in a message box; nothing is written after a cancel.
namespace ChartExportCommands {

// Asks the file (PNG, SVG or PDF by its suffix) and the size, then writes the chart.
void ExportChart(QWidget* parent, IGraphWindow& window, const QString& folder);
// The chart as an image on the clipboard, at its size on the screen.
void CopyChart(IGraphWindow& window);
// Asks the file, then writes what the graph draws as CSV.
void ExportData(QWidget* parent, const CGraph& graph, const QString& folder);

} // namespace ChartExportCommands
