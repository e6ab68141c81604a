/*
 * Carries out the export commands for one chart window. Each command asks for a file name in the
 * save dialog, suggested in the given folder under the window's caption, and stops quietly on a
 * cancel or when the window has no plot. ExportChart checks the suffix and asks the image size
 * before ChartImage writes the file. ExportData writes the graph's CSV through SavedFile.
 * CopyChart asks nothing and puts a rendering on the clipboard.
 */
#include "environment/ChartExportCommands.h"

#include "dialogs/frmChartImageSize.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/ChartDataTable.h"
#include "graphs/ChartImage.h"
#include "graphs/IGraphWindow.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/SavedFile.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QClipboard>
#include <qcustomplot.h>

namespace {

// An empty folder leaves the bare name, so the dialog opens at its own default; otherwise "/data"
// and "Run1.png" give "/data/Run1.png".
QString Suggested(const QString& folder, const QString& name) {
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

// The reason goes on the line under the path; a null parent leaves the box without a title.
void TellFailure(QWidget* parent, const QString& path, const std::string& reason) {
    Platform::ShowMessage(MessageIcon::Critical,
                          QStringLiteral("The file could not be written: ") + path + QLatin1Char('\n') +
                              TextCodec::FromFileText(reason),
                          parent ? parent->windowTitle() : QString());
}

} // namespace

namespace ChartExportCommands {

void ExportChart(QWidget* parent, IGraphWindow& window, const QString& folder) {
    QCustomPlot* plot = window.MSChart1().Plot();
    if (!plot)
        return;
    const QString chosen = Platform::GetSaveFileName(
        parent, QStringLiteral("Export Chart"),
        QStringLiteral("PNG image (*.png);;SVG image (*.svg);;PDF document (*.pdf)"),
        Suggested(folder, window.Caption() + QStringLiteral(".png")));
    if (chosen.isEmpty())
        return;
    // The format comes from the chosen name, not from the filter picked in the dialog, so a name
    // without a known suffix is refused before the size is asked.
    const std::optional<ChartImage::Format> format = ChartImage::FormatOf(chosen);
    if (!format) {
        Platform::ShowMessage(MessageIcon::Exclamation,
                              QStringLiteral("Choose a file name ending in .png, .svg or .pdf: ") + chosen,
                              parent ? parent->windowTitle() : QString());
        return;
    }
    // The size dialog starts from the plot's size on screen; cancelling it writes nothing.
    frmChartImageSize sizeDialog(plot->size(), parent);
    const std::optional<QSize> size = sizeDialog.Ask();
    if (!size)
        return;
    // Write returns a reason only on failure; an empty optional means the file was written.
    if (const auto failure = ChartImage::Write(*plot, TextCodec::ToPath(chosen), *format, *size))
        TellFailure(parent, chosen, *failure);
}

void CopyChart(IGraphWindow& window) {
    QCustomPlot* plot = window.MSChart1().Plot();
    if (!plot)
        return;
    QApplication::clipboard()->setImage(ChartImage::Render(*plot, plot->size()));
}

void ExportData(QWidget* parent, const CGraph& graph, const QString& folder) {
    // A graph with no window is saved under the name "Chart".
    const QString name = graph.GraphForm() ? graph.GraphForm()->Caption() : QStringLiteral("Chart");
    const QString chosen =
        Platform::GetSaveFileName(parent, QStringLiteral("Export Data"), QStringLiteral("CSV files (*.csv)"),
                                  Suggested(folder, name + QStringLiteral(".csv")));
    if (chosen.isEmpty())
        return;
    if (const auto failure = SavedFile::Write(TextCodec::ToPath(chosen), ChartDataTable::Csv(graph)))
        TellFailure(parent, chosen, *failure);
}

} // namespace ChartExportCommands
