// A lap selection as the environment panel makes it, from nothing selected: RemoveAllLaps, one
// AddLap per lap and DisplayGraph(true) on the active graph in one redraw batch, then the event
// loop until the chart is on the screen (its replot and the widget's paint), in a 1600 x 900 window. Cases:
// ten 15-second laps with six channels, at 10 samples a second (150 rows each) and at 1,000 (15,000 rows
// each), 200 such laps of 150 rows, lap 0 of three 30,000-row sessions with six channels (also right after
// the 200-lap selection, which must not leave its weight behind), and lap 0 of three 6.4-million-row sessions
// (about 200 MB each, 1,000 samples a second) with six channels; each at the thinnest pen and at the thickest
// (60). Beside each figure: one bare replot of the same finished chart, the floor, and the ratio (10-lap
// selections: at most 2 x). Prints medians of 7 runs, after one run that reads the laps' values (a lap reads
// each channel once; that first drawing is printed too). Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
//
// Then one step of zoom (the wheel), pan (a drag's move) and cursor (the right arrow key) on a
// finished chart at the thickest pen, one pane per channel, from the event to the painted chart:
// ten 600-second laps (6,000 rows each) with six channels, and lap 0 of the three 6.4-million-row
// sessions with six channels; beside each the bare replot of that chart. Medians of 9 steps after
// one that is not counted. `bench_Graph --steps` measures only these; `bench_Graph --selection`
// only the selections without the 6.4-million-row sessions.
#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphHost.h"
#include "graphs/IGraphWindow.h"
#include "session/CLap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <qcustomplot.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

class Host : public IGraphHost {
public:
    Host() {
        area.resize(1600, 1000);
        area.show();
    }
    QMdiArea* MdiArea() override { return &area; }
    int PanelLeft() const override { return 0; }
    int PanelWidth() const override { return 4850; }
    int MainWindowWidth() const override { return 28800; }
    void TractionCircleCaption(const QString&) override {}
    QMdiArea area;
};

const char* const Channels[] = {"Steering", "Throttle", "RPM", "Speed", "GForceX*100", "GForceY*100"};

// A lap of `rows` logger rows (six channels and the time stamp), values swinging like a car's.
std::shared_ptr<CLap> MakeLap(int session, int lapNumber, int rows, double phase, int rate = 10) {
    auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames(
        {Channels[0], Channels[1], Channels[2], Channels[3], Channels[4], Channels[5], "Milliseconds"}));
    std::vector<std::string> lines{""};
    for (int k = 0; k < rows; ++k) {
        const double t = k / static_cast<double>(rate) + phase;
        lines.push_back(std::to_string(int(80 * std::sin(t / 1.3))) + " " +
                        std::to_string(int(50 + 50 * std::sin(t / 2.1))) + " " +
                        std::to_string(int(20000 + 8000 * std::sin(t / 1.7))) + " " +
                        std::to_string(int(300 + 200 * std::sin(t / 1.9))) + ".5 " +
                        std::to_string(int(150 * std::sin(t / 0.9))) + " " +
                        std::to_string(int(120 * std::cos(t / 1.1))) + " " + std::to_string(k * 1000 / rate));
    }
    auto lap = std::make_shared<CLap>();
    lap->ChannelMapping(map);
    lap->SessionNumber(static_cast<std::int16_t>(session));
    lap->LapNumber(static_cast<std::int16_t>(lapNumber));
    lap->LapTime("15.00");
    lap->LoadLapData(TextLines::FromList(lines), 0);
    return lap;
}

// Lap 0 of a long session at 1,000 samples a second, built as one buffer as a session file is.
std::shared_ptr<CLap> MakeLongLap(int session, std::size_t rows, double phase) {
    auto map = std::make_shared<ChannelMap>(ChannelMap::FromNames(
        {Channels[0], Channels[1], Channels[2], Channels[3], Channels[4], Channels[5], "Milliseconds"}));
    std::string bytes;
    bytes.reserve(rows * 40);
    for (std::size_t k = 0; k < rows; ++k) {
        const double t = static_cast<double>(k) / 1000.0 + phase;
        bytes += std::to_string(int(80 * std::sin(t / 1.3))) + ' ' +
                 std::to_string(int(50 + 50 * std::sin(t / 2.1))) + ' ' +
                 std::to_string(int(20000 + 8000 * std::sin(t / 1.7) + 300 * std::sin(t * 40))) + ' ' +
                 std::to_string(int(300 + 200 * std::sin(t / 1.9))) + ".5 " +
                 std::to_string(int(150 * std::sin(t / 0.9) + 20 * std::sin(t * 50))) + ' ' +
                 std::to_string(int(120 * std::cos(t / 1.1))) + ' ' + std::to_string(k) + "\r\n";
    }
    auto lap = std::make_shared<CLap>();
    lap->ChannelMapping(map);
    lap->SessionNumber(static_cast<std::int16_t>(session));
    lap->LapNumber(0);
    lap->LapTime("6400.00");
    lap->LoadLapData(TextLines::SplitAtCrLf(bytes), 0);
    return lap;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Watches a plot until a replot has reached the screen: QCustomPlot's replot draws into its
// buffers, and the widget's next paint event puts them on the window.
class ScreenWatch : public QObject {
public:
    explicit ScreenWatch(QCustomPlot& plot) : plot_(plot) {
        plot_.installEventFilter(this);
        QObject::connect(&plot_, &QCustomPlot::afterReplot, this, [this] { replotted_ = true; });
    }
    void Arm() { replotted_ = shown_ = false; }
    // The event loop until the replot is shown; throws after a minute without one.
    void Wait() {
        QElapsedTimer waited;
        waited.start();
        while (!shown_ && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!shown_)
            throw std::runtime_error("the chart never painted the selection");
    }

protected:
    // The paint runs when the filter returns, before processEvents does.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &plot_ && event->type() == QEvent::Paint && replotted_)
            shown_ = true;
        return false;
    }

private:
    QCustomPlot& plot_;
    bool replotted_ = false;
    bool shown_ = false;
};

struct Figures {
    double first; // the first run, which reads the laps' values
    double sequence;
    double floor;
};

// `before`: a selection made and painted before each timed one, not counted.
Figures Measure(CGraphManager& manager, const std::vector<std::shared_ptr<CLap>>& laps, std::int16_t penWidth,
                const std::vector<std::shared_ptr<CLap>>* before = nullptr) {
    CGraph& graph = manager.GetActiveGraph();
    graph.LoadChannelSet(QStringList{"Steering", "Throttle", "RPM", "Speed", "GForceX*100", "GForceY*100"});
    graph.LineWidth(penWidth);
    CChartControl& chart = graph.GraphForm()->MSChart1();
    ScreenWatch screen(*chart.Plot());
    std::vector<double> sequence;
    std::vector<double> floor;
    double first = 0;
    // The panel's click: the whole selection replaced in one redraw batch; then the event loop
    // until the chart is on the screen.
    auto select = [&graph, &screen](const std::vector<std::shared_ptr<CLap>>& selection) {
        screen.Arm();
        {
            const CGraph::RedrawBatch oneRedraw(graph);
            graph.RemoveAllLaps();
            for (const auto& lap : selection)
                graph.AddLap(lap);
            graph.DisplayGraph(true);
        }
        screen.Wait();
    };
    const std::vector<std::shared_ptr<CLap>> none;
    for (int run = -1; run < 7; ++run) {
        // From nothing selected, or from the selection before.
        select(before ? *before : none);
        QElapsedTimer timer;
        timer.start();
        select(laps);
        const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        if (run < 0) {
            first = elapsed;
            continue;
        }
        sequence.push_back(elapsed);
        timer.restart();
        chart.Plot()->replot(QCustomPlot::rpImmediateRefresh);
        floor.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return {first, Median(sequence), Median(floor)};
}

struct StepFigures {
    double zoom;
    double pan;
    double cursor;
    double floor;            // bare replot of the chart as zoomed and panned
    double floorWithReadout; // bare replot with the cursor and its readout
};

StepFigures MeasureSteps(CGraphManager& manager, const std::vector<std::shared_ptr<CLap>>& laps) {
    CGraph& graph = manager.GetActiveGraph();
    graph.LoadChannelSet(QStringList{"Steering", "Throttle", "RPM", "Speed", "GForceX*100", "GForceY*100"});
    graph.LineWidth(60);
    graph.RemoveAllLaps();
    for (const auto& lap : laps)
        graph.AddLap(lap);
    graph.DisplayGraph(true);
    CChartControl& chart = graph.GraphForm()->MSChart1();
    QCustomPlot* plot = chart.Plot();
    bool painted = false;
    QObject::connect(plot, &QCustomPlot::afterReplot, [&painted] { painted = true; });
    const auto waitForPaint = [&painted] {
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    const auto elapsedMs = [](const QElapsedTimer& timer) {
        return static_cast<double>(timer.nsecsElapsed()) / 1e6;
    };
    const auto bare = [&] {
        std::vector<double> times;
        for (int run = 0; run < 9; ++run) {
            QElapsedTimer timer;
            timer.start();
            plot->replot(QCustomPlot::rpImmediateRefresh);
            times.push_back(elapsedMs(timer));
        }
        return Median(times);
    };
    painted = false;
    chart.Refresh(); // replots at once
    waitForPaint();
    QCoreApplication::processEvents();
    const QPoint centre = plot->axisRect(0)->rect().center();

    // The wheel, in and out by turns round the middle of the top pane.
    std::vector<double> zoom;
    for (int run = -1; run < 9; ++run) {
        QWheelEvent wheel(centre, plot->mapToGlobal(centre), QPoint(), QPoint(0, run % 2 == 0 ? 120 : -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        painted = false;
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendEvent(plot, &wheel);
        waitForPaint();
        if (run >= 0)
            zoom.push_back(elapsedMs(timer));
    }
    // A drag, its moves 60 pixels one way then the other.
    std::vector<double> pan;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), plot->mapToGlobal(QPointF(centre)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &press);
    for (int run = -1; run < 9; ++run) {
        const QPointF to = QPointF(centre) + QPointF(run % 2 == 0 ? -60 : 0, 0) + QPointF(-10, 0);
        QMouseEvent move(QEvent::MouseMove, to, plot->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        painted = false;
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendEvent(plot, &move);
        waitForPaint();
        if (run >= 0)
            pan.push_back(elapsedMs(timer));
    }
    const QPointF released = QPointF(centre) + QPointF(-10, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, released, plot->mapToGlobal(released), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(plot, &release);
    const double floor = bare();

    // A cursor in the middle (the readout comes), then the right arrow: one sample on each time.
    chart.ShowCursors(chart.TimeRange().first * 0.5 + chart.TimeRange().second * 0.5, std::nullopt);
    painted = false;
    waitForPaint();
    QCoreApplication::processEvents();
    std::vector<double> cursor;
    for (int run = -1; run < 9; ++run) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendEvent(plot, &key);
        QCoreApplication::processEvents(); // the overlay's and the readout's paint
        if (run >= 0)
            cursor.push_back(elapsedMs(timer));
    }
    const double floorWithReadout = bare();
    chart.ShowCursors(std::nullopt, std::nullopt);
    QObject::disconnect(plot, &QCustomPlot::afterReplot, nullptr, nullptr);
    return {Median(zoom), Median(pan), Median(cursor), floor, floorWithReadout};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Host host;
    CGraphManager manager(host);
    dynamic_cast<QWidget*>(manager.GetActiveGraph().GraphForm())->resize(1600, 900);

    const std::string mode = argc > 1 ? argv[1] : "";
    const bool stepsOnly = mode == "--steps";
    const bool selectionOnly = mode == "--selection";

    std::vector<std::shared_ptr<CLap>> tenLongLaps;
    for (int lap = 1; lap <= 10; ++lap)
        tenLongLaps.push_back(MakeLap(1 + (lap - 1) / 5, lap, 6000, lap * 0.7));
    std::vector<std::shared_ptr<CLap>> tenLaps;
    for (int lap = 1; lap <= 10; ++lap)
        tenLaps.push_back(MakeLap(1 + (lap - 1) / 5, lap, 150, lap * 0.7));
    std::vector<std::shared_ptr<CLap>> tenFastLaps; // 1,000 samples a second
    for (int lap = 1; lap <= 10; ++lap)
        tenFastLaps.push_back(MakeLap(1 + (lap - 1) / 5, lap, 15000, lap * 0.7, 1000));
    std::vector<std::shared_ptr<CLap>> twoHundredLaps;
    for (int lap = 1; lap <= 200; ++lap)
        twoHundredLaps.push_back(MakeLap(1 + (lap - 1) / 40, lap, 150, lap * 0.3));
    std::vector<std::shared_ptr<CLap>> threeSessions;
    for (int session = 1; session <= 3; ++session)
        threeSessions.push_back(MakeLap(session, 0, 30000, session * 1.3));

    std::vector<std::shared_ptr<CLap>> threeLongSessions;
    if (!selectionOnly)
        for (int session = 1; session <= 3; ++session)
            threeLongSessions.push_back(MakeLongLap(session, 6400000, session * 1.3));

    struct Case {
        const char* name;
        const std::vector<std::shared_ptr<CLap>>* laps;
        double limit;
        const std::vector<std::shared_ptr<CLap>>* before = nullptr;
    } cases[] = {{"10 laps x 6 channels (150 rows each)", &tenLaps, 50},
                 {"10 laps x 6 channels (15,000 rows at 1 kHz)", &tenFastLaps, 50},
                 {"200 laps x 6 channels (150 rows each)", &twoHundredLaps, 150},
                 {"lap 0 of 3 sessions x 6 channels (30,000 rows)", &threeSessions, 100},
                 {"the same, right after the 200-lap selection", &threeSessions, 100, &twoHundredLaps},
                 {"lap 0 of 3 sessions x 6 channels (6.4 M rows)", &threeLongSessions, 33}};
    for (const Case& c : cases) {
        if (stepsOnly || c.laps->empty())
            break;
        for (std::int16_t pen : {std::int16_t(1), std::int16_t(60)}) {
            const Figures figures = Measure(manager, *c.laps, pen, c.before);
            std::printf("%-48s pen %2d: %7.1f ms (limit %.0f ms), bare replot %6.1f ms (%.1f x); first "
                        "drawing %.0f ms\n",
                        c.name, pen, figures.sequence, c.limit, figures.floor,
                        figures.sequence / figures.floor, figures.first);
            std::fflush(stdout);
        }
    }
    if (selectionOnly)
        return 0;

    struct StepCase {
        const char* name;
        const std::vector<std::shared_ptr<CLap>>* laps;
        double limit;
    } stepCases[] = {{"10 laps x 6 channels (6,000 rows each)", &tenLongLaps, 16},
                     {"lap 0 of 3 sessions x 6 channels (6.4 M rows)", &threeLongSessions, 33}};
    for (const StepCase& c : stepCases) {
        const StepFigures figures = MeasureSteps(manager, *c.laps);
        std::printf("%-48s pen 60, one pane per channel: zoom %6.1f ms, pan %6.1f ms, cursor %6.1f ms "
                    "(limit %.0f ms); bare replot %6.1f ms, with the readout %6.1f ms\n",
                    c.name, figures.zoom, figures.pan, figures.cursor, c.limit, figures.floor,
                    figures.floorWithReadout);
    }
    return 0;
}
