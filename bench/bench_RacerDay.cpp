// A racer's day on one large session in the real main window (offscreen platform), step by step as
// the user's input drives it: load the session, the laps selector's Add All and OK, 6 channels,
// every lap (up to 200) drawn, the x axis over distance, the lap statistics, the lap times dialog
// with Detect, the start row dialog with "Car sets off" and a nearby row saved (every lap cut
// again), a few wheel turns of zoom, and Exit.
//
// Each step's figure is the longest time between two turns of the window's event loop (a 1 ms
// timer on its thread) from the step's input until the window has been watched for a while after
// it, so work handed to other threads and delivered later is counted too. The session is copied
// for every run (the start row is saved into the copy). Printed with the machine's load average
// before and after, as the median and the worst of KORVANE_RUNS runs (default 3).
//
//   KORVANE_SESSION_FILE=big.CDR build-bench/bin/bench_RacerDay
// bench/run_racer_day.sh generates a 200 MB session and runs this.

#include "BenchProcess.h"
#include "BenchSettings.h"

#include "dialogs/CListBox.h"
#include "dialogs/CRowList.h"
#include "dialogs/frmLapTimes.h"
#include "dialogs/frmLapsSelector.h"
#include "dialogs/frmLapsStartRow.h"
#include "environment/CEnvironment.h"
#include "environment/frmEnvironment.h"
#include "environment/frmEnvironmentMDI.h"
#include "graphs/CChartControl.h"
#include "platform/FileDialogs.h"
#include "session/CSession.h"
#include "support/ModalAnswer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>
#include <qcustomplot.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

using BenchProcess::WarmPageCache;

namespace {

constexpr int MostLaps = 200;

// The longest gap between two turns of the event loop, per named phase of the day.
class StallWatch {
public:
    StallWatch() {
        ticker_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker_, &QTimer::timeout, [this] { Turn(); });
        clock_.start();
        ticker_.start(1);
    }
    // Ends the phase under way and starts `name` now.
    void Phase(const std::string& name) {
        Close();
        name_ = name;
        last_ = Now();
        begun_ = last_;
        longest_ = 0;
    }
    // The phase's input has been handled and its results are shown.
    void Ready() { ready_[name_] = Now() - begun_; }
    void Close() {
        if (name_.empty())
            return;
        Turn();
        order_.push_back(name_);
        stalls_[name_] = longest_;
        name_.clear();
    }
    double Now() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }
    const std::vector<std::string>& Order() const { return order_; }
    double Longest(const std::string& name) const { return stalls_.at(name); }
    // From the phase's input until it was handled and not busy; 0 for phases inside dialogs.
    double UntilReady(const std::string& name) const {
        const auto found = ready_.find(name);
        return found == ready_.end() ? 0 : found->second;
    }

private:
    void Turn() {
        const double now = Now();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }

    QElapsedTimer clock_;
    QTimer ticker_;
    std::string name_;
    double last_ = 0;
    double begun_ = 0;
    double longest_ = 0;
    std::map<std::string, double> ready_;
    std::vector<std::string> order_;
    std::map<std::string, double> stalls_;
};

// Turns the event loop for `ms` milliseconds.
void Watch(const StallWatch& watch, double ms) {
    const double end = watch.Now() + ms;
    while (watch.Now() < end)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Runs `input` from a turn of the event loop, as a click or a key would, then watches.
void Step(StallWatch& watch, const std::string& name, const std::function<void()>& input, double watchMs) {
    bool done = false;
    QTimer::singleShot(0, [&] {
        watch.Phase(name);
        input();
        done = true;
    });
    // Until the input has been handled and the program is no longer busy (reading ahead shows the
    // busy cursor), then on for the watch.
    while (!done || QApplication::overrideCursor())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    watch.Ready();
    Watch(watch, watchMs);
    watch.Close();
}

void SelectAndClick(CListBox& list, int count) {
    std::vector<int> positions;
    for (int i = 0; i < std::min(count, list.ListCount()); ++i)
        positions.push_back(i);
    list.SelectOnly(positions);
    emit list.Clicked();
}

QCustomPlot* ActivePlot(frmEnvironmentMDI& window) {
    QMdiSubWindow* active = window.mdiArea->activeSubWindow();
    for (QMdiSubWindow* sub : window.mdiArea->subWindowList())
        if (auto* chart = sub->findChild<CChartControl*>(); chart && (sub == active || !active))
            return chart->Plot();
    for (QMdiSubWindow* sub : window.mdiArea->subWindowList())
        if (auto* chart = sub->findChild<CChartControl*>())
            return chart->Plot();
    return nullptr;
}

void Wheel(QWidget& widget, int delta) {
    const QPointF centre(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(centre, widget.mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

struct Day {
    std::vector<std::string> order;
    std::map<std::string, double> stalls;
    std::map<std::string, double> ready;
    int lapsDrawn = 0;
    std::int32_t startRowBefore = 0;
    std::int32_t startRowAfter = 0;
    bool zoomed = false;
};

Day OneDay(const std::filesystem::path& session) {
    StallWatch watch;
    Day day;
    frmEnvironmentMDI window(BenchSettings::ProgramFolder("korvane-bench-day"));
    window.resize(1600, 900);
    window.Start();
    Watch(watch, 500);
    frmEnvironment& panel = *window.Panel();

    Platform::SetOpenFileHandler([&](const QString&) { return QString::fromStdString(session.string()); });
    TestSupport::ModalAnswer<frmLapsSelector> selector([&](frmLapsSelector& dialog) {
        watch.Phase("laps selector: Add All, OK");
        dialog.cmdAddAllLaps->click();
        dialog.cmdOK->click();
    });
    Step(
        watch, "load: file chosen -> laps selector", [&] { panel.cmdLoadData->click(); }, 3000);
    selector.Stop();
    Platform::SetOpenFileHandler({});
    if (panel.clsEnvironment->Sessions().Count() == 0)
        return day;
    CSession& loaded = *panel.clsEnvironment->Sessions().Item(1);
    day.startRowBefore = loaded.UserSetLapsStartRow();

    Step(
        watch, "6 channels", [&] { SelectAndClick(*panel.lstChannels, 6); }, 1000);
    Step(
        watch, "laps drawn (up to 200)", [&] { SelectAndClick(*panel.lstLaps, MostLaps + 1); }, 2000);
    day.lapsDrawn = std::min(panel.lstLaps->ListCount(), MostLaps + 1);
    Step(
        watch, "x axis: distance", [&] { window.mnuXAxisDistance->trigger(); }, 2000);
    Step(
        watch, "lap statistics", [&] { window.mnuLapStatistics->trigger(); }, 3000);

    panel.lstSessions->SelectOnly({0});
    TestSupport::ModalAnswer<frmLapTimes> lapTimes([&](frmLapTimes& dialog) {
        watch.Phase("lap times dialog: Detect");
        dialog.cmdDetect->click();
        QTimer::singleShot(2000, &dialog, [&watch, &dialog] {
            watch.Phase("lap times dialog: Cancel");
            dialog.cmdCancel->click();
        });
    });
    Step(
        watch, "lap times dialog opens", [&] { window.mnuSetLapTimes->trigger(); }, 1000);
    lapTimes.Stop();

    TestSupport::ModalAnswer<frmLapsStartRow> startRow([&](frmLapsStartRow& dialog) {
        QTimer::singleShot(2000, &dialog, [&watch, &dialog] {
            watch.Phase("start row dialog: Car sets off");
            dialog.cmdUseDetected->click();
            QTimer::singleShot(1000, &dialog, [&watch, &dialog] {
                // A row 100 rows on from the one chosen, then Save: every lap is cut again.
                watch.Phase("start row dialog: another row, Save");
                CRowList& rows = *dialog.lstSelectStartRow;
                const std::vector<int> chosen = rows.SelectedPositions();
                const int from = chosen.empty() ? 0 : chosen.front();
                const int to = from + 100 < rows.ListCount() ? from + 100 : std::max(0, from - 100);
                if (!chosen.empty())
                    rows.Selected(from, false);
                rows.Selected(to, true);
                dialog.cmdSaveLapsStart->click();
            });
        });
    });
    Step(
        watch, "start row dialog opens", [&] { window.mnuSetLapsStartRow->trigger(); }, 3000);
    startRow.Stop();
    day.startRowAfter = loaded.UserSetLapsStartRow();

    if (QCustomPlot* plot = ActivePlot(window)) {
        // The time axis under the lowest pane.
        const auto timeAxis = [plot] {
            return plot->axisRect(plot->axisRectCount() - 1)->axis(QCPAxis::atBottom)->range();
        };
        const QCPRange before = timeAxis();
        for (int turn = 0; turn < 5; ++turn)
            Step(
                watch, "wheel zoom " + std::to_string(turn + 1) + (turn < 3 ? " (in)" : " (out)"),
                [&] { Wheel(*plot, turn < 3 ? 120 : -120); }, 200);
        day.zoomed = timeAxis() != before;
    }
    Step(
        watch, "exit", [&] { window.mnuExit->trigger(); }, 500);
    watch.Close();
    day.order = watch.Order();
    for (const auto& name : day.order)
        day.stalls[name] = std::max(day.stalls[name], watch.Longest(name));
    for (const auto& name : day.order)
        day.ready[name] = std::max(day.ready[name], watch.UntilReady(name));
    return day;
}

// With KORVANE_SLOW_EVENTS set, every event whose handling took longer than that many ms is
// printed with its receiver and its depth (events handled inside another one's modal loop are
// deeper): where a stall comes from.
class EventTimingApplication : public QApplication {
public:
    EventTimingApplication(int& argc, char** argv) : QApplication(argc, argv) {
        if (const char* limit = std::getenv("KORVANE_SLOW_EVENTS"))
            limit_ = std::atof(limit);
    }
    bool notify(QObject* receiver, QEvent* event) override {
        if (limit_ <= 0)
            return QApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer clock;
        clock.start();
        const int type = event->type(); // the event may be gone afterwards
        const QString name =
            receiver->metaObject()->className() + QStringLiteral(" ") + receiver->objectName();
        const bool result = QApplication::notify(receiver, event);
        --depth_;
        if (const double ms = static_cast<double>(clock.nsecsElapsed()) / 1e6; ms > limit_)
            std::fprintf(stderr, "slow event: %.1f ms, depth %d, type %d, %s\n", ms, depth_, type,
                         qPrintable(name));
        return result;
    }

private:
    double limit_ = 0;
    int depth_ = 0;
};

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EventTimingApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const char* file = std::getenv("KORVANE_SESSION_FILE");
    if (!file || !std::filesystem::is_regular_file(file)) {
        std::fprintf(stderr, "KORVANE_SESSION_FILE must name a session file with both lap settings stored\n");
        return 2;
    }
    const int runs = std::max(1, std::atoi(std::getenv("KORVANE_RUNS") ? std::getenv("KORVANE_RUNS") : "3"));
    const auto scratch = std::filesystem::temp_directory_path() / "korvane-bench-day-sessions";
    std::filesystem::create_directories(scratch);
    const auto copy = scratch / "Day.CDR";
    const std::string loadBefore = LoadAverage();

    std::vector<Day> days;
    for (int run = 0; run < runs; ++run) {
        std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing);
        // On the disk already, as a racer's session is: a save then syncs its own bytes only.
        if (const int descriptor = ::open(copy.c_str(), O_RDONLY); descriptor >= 0) {
            ::fsync(descriptor);
            ::close(descriptor);
        }
        WarmPageCache(copy.string());
        days.push_back(OneDay(copy));
        if (days.back().order.empty()) {
            std::fprintf(stderr, "the session did not load\n");
            return 1;
        }
    }
    std::filesystem::remove(copy);

    const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::printf("%s, %.0f MB, %d runs; load average before %s, after %s\n", file, megabytes, runs,
                loadBefore.c_str(), LoadAverage().c_str());
    std::printf("laps list entries drawn: %d; start row %d -> %d; peak memory %.0f MiB\n",
                days.front().lapsDrawn, days.front().startRowBefore, days.front().startRowAfter,
                BenchProcess::PeakResidentBytes() / (1024.0 * 1024.0));
    std::printf("wheel zoom changed the time axis: %s\n", days.front().zoomed ? "yes" : "no");
    std::printf("%-38s %21s %21s\n", "", "longest stall (<=100)", "input -> shown");
    std::printf("%-38s %10s %10s %10s %10s\n", "step", "median", "worst", "median", "worst");
    const auto figures = [&days](const std::string& name, auto of) {
        std::vector<double> values;
        for (const Day& day : days)
            if ((day.*of).count(name))
                values.push_back((day.*of).at(name));
        std::sort(values.begin(), values.end());
        return std::make_pair(values[values.size() / 2], values.back());
    };
    for (const auto& name : days.front().order) {
        const auto [stall, worstStall] = figures(name, &Day::stalls);
        const auto [ready, worstReady] = figures(name, &Day::ready);
        std::printf("%-38s %7.1f ms %7.1f ms %7.0f ms %7.0f ms%s\n", name.c_str(), stall, worstStall, ready,
                    worstReady, worstStall > 100 ? "  over" : "");
    }
    return 0;
}
