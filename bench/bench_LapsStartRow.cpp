// The laps start row dialog of a long session: from DisplayDialog until the window is shown with
// its chart and its row list painted, then Cancel. The session is loaded first (not timed), as a
// session that asks for its start row has been; the dialog then reads the RPM channel of lap 0
// from the data start row on, fills the list and draws the chart.
//
// KORVANE_SESSION_FILE names the file, for example 6.4 million rows recorded at 1,000 samples a
// second (about 210 MB):
//   build/bin/korvane_generate_session --seed 7 --rate 1000 --rows 6400000 --lap-times -o big.CDR
// It is read once before timing so that the page cache holds it. Prints the first opening, the
// median of the openings after it, and the process's peak resident size as a multiple of the file
// size (after loading the session, and at the end). Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
#include "BenchProcess.h"

#include "dialogs/CRowList.h"
#include "dialogs/frmLapsStartRow.h"
#include "graphs/CChartControl.h"
#include "session/CSession.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <qcustomplot.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

using BenchProcess::PeakResidentBytes;
using BenchProcess::WarmPageCache;

namespace {

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Opens the dialog and answers it from inside its modal loop: once the chart and the list have
// both painted, the time is taken and Cancel pressed. Returns milliseconds.
double OpenOnce(frmLapsStartRow& dialog, const CSession& session) {
    QElapsedTimer timer;
    double elapsed = -1;
    PaintCounter chartPaints;
    PaintCounter listPaints;
    bool watching = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Painted with the values: a long session's arrive from the worker after the window shows.
        if (!dialog.isVisible() || !dialog.MSChart1 || !dialog.lstSelectStartRow ||
            dialog.lstSelectStartRow->ListCount() == 0)
            return;
        if (!watching) {
            dialog.MSChart1->Plot()->installEventFilter(&chartPaints);
            dialog.lstSelectStartRow->viewport()->installEventFilter(&listPaints);
            watching = true;
            return;
        }
        if (chartPaints.paints == 0 || listPaints.paints == 0)
            return;
        elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        poll.stop();
        dialog.cmdCancel->click();
    });
    poll.start();
    timer.start();
    dialog.DisplayDialog(session.Laps(), session.GetChannelNames(), session.UserSetLapsStartRow(),
                         session.DataStartRow());
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    const char* path = std::getenv("KORVANE_SESSION_FILE");
    if (!path || !std::filesystem::exists(path)) {
        std::fprintf(stderr, "Set KORVANE_SESSION_FILE to a session file with both lap settings, e.g.\n"
                             "  korvane_generate_session --seed 7 --rate 1000 --rows 6400000 --lap-times "
                             "-o big.CDR\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    WarmPageCache(path);
    const auto fileBytes = static_cast<double>(std::filesystem::file_size(path));
    QApplication app(argc, argv);

    CSession session;
    session.SourcePath(path);
    session.SessionNumber(1);
    if (!session.LoadSource()) {
        std::fprintf(stderr, "the session did not load\n");
        return 1;
    }
    const double afterLoad = PeakResidentBytes();
    std::printf("session: %.0f MB, %zu lines; peak RSS after loading %.0f MB (%.2f x file)\n",
                fileBytes / 1e6, session.Lines().size(), afterLoad / 1e6, afterLoad / fileBytes);

    frmLapsStartRow dialog;
    const double first = OpenOnce(dialog, session);
    const double afterFirst = PeakResidentBytes();
    std::vector<double> again;
    for (int run = 0; run < 5; ++run)
        again.push_back(OpenOnce(dialog, session));
    std::sort(again.begin(), again.end());
    std::printf("laps start row dialog shown and painted: first %.0f ms (limit 1000 ms), then median %.0f ms "
                "of %zu\n",
                first, again[again.size() / 2], again.size());
    std::printf("peak RSS after the first opening %.0f MB (%.2f x file), at the end %.0f MB (%.2f x file; "
                "limit 1.50)\n",
                afterFirst / 1e6, afterFirst / fileBytes, PeakResidentBytes() / 1e6,
                PeakResidentBytes() / fileBytes);
    return 0;
}
