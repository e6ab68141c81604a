// How long the window stops answering while a session loads, in the real main window on the
// offscreen platform: "Load Session" chooses KORVANE_SESSION_FILE (a session with both lap settings
// stored, so no lap dialog opens), and a 1 ms timer on the window's thread records every turn of
// its event loop until the laps selector opens (the laps are listed then), and on for 3 s after the
// selector's OK with every lap displayed (the laps list's warnings are worked out then).
//
//   first turn     from the file chosen to the event loop's first turn (the window can repaint)
//   longest stall  the longest time between two turns from the file chosen to the laps listed
//   whole load     from the file chosen to the laps listed
//
// Printed beside the same session loaded as one call on the window's thread (CSession::LoadSource,
// the lists and the laps selector), which is what the window did before reads moved to a worker
// thread. Each figure
// is the median of KORVANE_RUNS runs (default 7) with the file in the page cache.
// bench/run_load_responsiveness.sh generates a 200 MB session and runs this.

#include "BenchProcess.h"
#include "BenchSettings.h"

#include "dialogs/CListBox.h"
#include "dialogs/frmLapsSelector.h"
#include "environment/CEnvironment.h"
#include "environment/frmEnvironment.h"
#include "environment/frmEnvironmentMDI.h"
#include "platform/FileDialogs.h"
#include "session/CSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using BenchProcess::WarmPageCache;

namespace {

struct Figures {
    double firstTurn = 0;
    double longestStall = 0;
    double wholeLoad = 0;
    double afterOkStall = 0; // the longest stall from the selector's OK to 3 s later
};

// How long the window is watched after the laps selector's OK: the laps list's warnings that need
// the signal arrive in that time.
constexpr double AfterOk = 3000; // ms

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One load through "Load Session" in the real window, timed from the event loop's side.
Figures LoadThroughTheWindow(frmEnvironmentMDI& window, const QString& file) {
    QElapsedTimer clock;
    double chosen = -1;
    double lastTurn = -1;
    double okAt = 0;
    Figures figures;
    bool done = false;
    Platform::SetOpenFileHandler([&](const QString&) {
        chosen = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        lastTurn = chosen;
        return file;
    });
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (chosen < 0 || done)
            return;
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (figures.firstTurn == 0)
            figures.firstTurn = now - chosen;
        figures.longestStall = std::max(figures.longestStall, now - lastTurn);
        lastTurn = now;
        if (auto* selector = qobject_cast<frmLapsSelector*>(QApplication::activeModalWidget())) {
            // The laps are listed: every lap displayed, as a racer does.
            figures.wholeLoad = now - chosen;
            done = true;
            selector->cmdAddAllLaps->click();
            okAt = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            lastTurn = okAt;
            selector->cmdOK->click();
        }
    });
    QTimer afterOk;
    afterOk.setTimerType(Qt::PreciseTimer);
    QObject::connect(&afterOk, &QTimer::timeout, [&] {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        figures.afterOkStall = std::max(figures.afterOkStall, now - lastTurn);
        lastTurn = now;
    });
    ticker.start(1);
    clock.start();
    window.Panel()->cmdLoadData->click();
    ticker.stop();
    // The list is shown; the window is watched on while the warnings are worked out.
    afterOk.start(1);
    const double shown = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    figures.afterOkStall = std::max(figures.afterOkStall, shown - okAt);
    lastTurn = shown;
    while (static_cast<double>(clock.nsecsElapsed()) / 1e6 < okAt + AfterOk)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    afterOk.stop();
    Platform::SetOpenFileHandler({});
    return figures;
}

// The same session loaded as one call on the window's thread, the lists filled and the laps
// selector shown, as the window did it before.
double LoadInOneCall(frmEnvironmentMDI& window, const std::string& path) {
    QElapsedTimer clock;
    double shown = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && shown == 0) {
            shown = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            modal->close();
        }
    });
    ticker.start(1);
    clock.start();
    CSession session;
    session.SourcePath(path);
    session.SessionNumber(1);
    session.LoadSource();
    frmEnvironment& panel = *window.Panel();
    panel.clsEnvironment->UpdateLists(*panel.lstSessions, *panel.lstAllLaps, *panel.lstChannels);
    panel.DisplayLapSelector();
    ticker.stop();
    return shown;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* file = std::getenv("KORVANE_SESSION_FILE");
    if (!file || !std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr, "KORVANE_SESSION_FILE must name a session file with both lap settings stored\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(std::getenv("KORVANE_RUNS") ? std::getenv("KORVANE_RUNS") : "7"));
    WarmPageCache(file);

    std::vector<double> first, stall, whole, afterOk, oneCall;
    for (int run = 0; run < runs; ++run) {
        frmEnvironmentMDI window(BenchSettings::ProgramFolder("korvane-bench-load"));
        window.resize(1600, 900);
        window.Start();
        const Figures figures = LoadThroughTheWindow(window, QString::fromLocal8Bit(file));
        if (figures.wholeLoad == 0) {
            std::fprintf(stderr, "the session did not load\n");
            return 1;
        }
        first.push_back(figures.firstTurn);
        stall.push_back(figures.longestStall);
        whole.push_back(figures.wholeLoad);
        afterOk.push_back(figures.afterOkStall);
        oneCall.push_back(LoadInOneCall(window, file));
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::printf("%s, %.0f MB, median of %d runs, page cache warm\n", file, megabytes, runs);
    std::printf("file chosen -> first turn of the event loop:   %7.1f ms\n", Median(first));
    std::printf("longest stall, file chosen -> laps listed:     %7.1f ms (target <= 100 ms)\n",
                Median(stall));
    std::printf("whole load, file chosen -> laps listed:        %7.1f ms\n", Median(whole));
    std::printf("longest stall, selector OK (all laps) -> 3 s:  %7.1f ms (target <= 100 ms)\n",
                Median(afterOk));
    std::printf(
        "the same load as one call on the window thread: %7.1f ms (the window stalls for all of it)\n",
        Median(oneCall));
    return 0;
}
