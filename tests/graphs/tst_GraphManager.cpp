/*
 * Drives CGraphManager against a GraphTestHost and checks the graph and traction-circle windows it
 * opens in the host's MDI area. Each test starts from a fresh host and a manager built on it.
 * Cleanup releases them in the reverse order. The tests follow window numbering and captions as
 * windows open and close, and placement and layout after a resize. They also cover line widths,
 * refused numbers, lap colours shared between charts, the traction circle's equal g scales,
 * activation tracking, release, and linking of time axes and cursors.
 */
#include "diagnostics/MDebug.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraphManager.h"
#include "graphs/ChartNavigation.h"
#include "graphs/GraphTestHost.h"
#include "graphs/frmGraph.h"
#include "graphs/frmTractionCircle.h"
#include "platform/Twips.h"
#include "support/TestMain.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QtTest>
#include <qcustomplot.h>

namespace {

// Gives the caption of each graph form in collection order, so a test can see how windows were
// renumbered after others closed.
QStringList Captions(const CGraphManager& manager) {
    QStringList captions;
    for (const auto& graph : manager.GraphCollection())
        captions << graph->GraphForm()->Caption();
    return captions;
}

// Windows still open in the area, after deferred deletions ran.
int OpenWindows(QMdiArea& area) {
    // Closed sub-windows are removed through deferred deletion, so without running those events
    // here a window just closed would still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(area.subWindowList().size());
}

} // namespace

class TestGraphManager : public QObject {
    Q_OBJECT
private:
    // The host is made before the manager and outlives it, since the manager is constructed on it.
    std::unique_ptr<GraphTestHost> host;
    std::unique_ptr<CGraphManager> manager;

private slots:
    void init() {
        host = std::make_unique<GraphTestHost>();
        manager = std::make_unique<CGraphManager>(*host);
    }
    // The manager goes first so that closing its windows still finds the host and its area alive.
    void cleanup() {
        manager.reset();
        host.reset();
    }

    void startUp() {
        QCOMPARE(manager->GraphCollection().Count(), std::size_t(1));
        QCOMPARE(Captions(*manager), QStringList{"Graph - 1"});
        auto* graphWindow = dynamic_cast<QWidget*>(manager->GetActiveGraph().GraphForm());
        QVERIFY(graphWindow->isVisible());
        // The counter is the number the next graph will get, one past the highest in use, so one
        // open graph leaves it at 2.
        QCOMPARE(manager->GraphIdCounter(), std::int16_t(2));
        QCOMPARE(manager->GraphIdActive(), std::int16_t(1));
        QCOMPARE(manager->TractionCircleGraphIdActive(), std::int16_t(1));
        CGraph& circle = *manager->TractionCircleCollection().Item(1);
        QVERIFY(!dynamic_cast<QWidget*>(circle.GraphForm())->isVisible());
        QCOMPARE(circle.GraphForm()->Caption(), QStringLiteral("Traction Circle - 1"));
        // The traction circle is a hidden window from the start, and its chart type and two
        // channels are set before it is ever shown.
        QCOMPARE(circle.ChartType(), std::int16_t(16));
        QCOMPARE(circle.ChannelSet(), (QStringList{"GForceX*100", "GForceY*100"}));
    }

    // Both graphs are placed beside the panel and sized the same. All positions and sizes here are
    // in twips.
    void placement() {
        manager->CreateGraph();
        const int panelRight = host->PanelLeft() + host->PanelWidth();
        // The width is 95% of what the main window leaves beside the panel: a 12000-wide window
        // with a 2000-wide panel gives (12000 - 2000) * 0.95 = 9500.
        const int width = qRound((host->MainWindowWidth() - host->PanelWidth()) * 0.95);
        const int tolerance = 30; // two pixels either way
        for (std::size_t position : {1, 2}) {
            IGraphWindow& window = *manager->GraphCollection().Item(position)->GraphForm();
            QVERIFY(std::abs(window.Left() - panelRight) <= tolerance);
            QVERIFY(std::abs(window.Height() - 5400) <= tolerance);
            QVERIFY(std::abs(window.Width() - width) <= tolerance);
        }
        // Only the first graph must start at the top edge.
        QCOMPARE(manager->GraphCollection().Item(1)->GraphForm()->Top(), 0);
    }

    void resizeLaysOutChartAndBoxes() {
        auto* window = dynamic_cast<frmGraph*>(manager->GetActiveGraph().GraphForm());
        // 8000 is the new outer height in twips, the coordinate the 900-twip offset below is
        // measured against.
        window->Height(8000);
        // In the window's outer coordinates: the boxes start 900 twips above the bottom edge and
        // the chart ends where they start, so they never cover its time axis.
        const QPoint chartBottom = window->MSChart1().mapTo(window, QPoint(0, window->MSChart1().height()));
        const QPoint boxTop = window->txtCurrentValue->mapTo(window, QPoint(0, 0));
        // 8000 - 900 = 7100 twips. The box's pixel position is converted back to twips, so 30
        // twips of rounding are allowed.
        QVERIFY(std::abs(Twips::FromPixelsY(boxTop.y()) - 7100) <= 30);
        QVERIFY(chartBottom.y() <= boxTop.y());
        // The chart must also reach the boxes, leaving no gap wider than two pixels of rounding.
        QVERIFY(std::abs(chartBottom.y() - boxTop.y()) <= 2);
        QCOMPARE(window->txtCurrentValueLabel->mapTo(window, QPoint(0, 0)).y(), boxTop.y());
    }

    // Closing graph 2 of three renumbers the rest so the captions stay contiguous. The old third
    // window becomes graph 2, the counter falls from 4 to 3, and the next new graph is Graph - 3
    // again.
    void userClosesTheMiddleGraph() {
        manager->CreateGraph();
        manager->CreateGraph();
        QCOMPARE(Captions(*manager), (QStringList{"Graph - 1", "Graph - 2", "Graph - 3"}));
        auto* third = manager->GraphCollection().Item(3)->GraphForm();
        // The capture must exist before the close so the unload message sent during it is
        // recorded.
        MDebug::Capture capture;
        // The window is closed through its widget, as a user would close it, not through the
        // manager.
        dynamic_cast<QWidget*>(manager->GraphCollection().Item(2)->GraphForm())->close();
        QVERIFY(capture.Has(MDebug::Channel::Debug, "Graph Form_Unload: 2"));
        QCOMPARE(Captions(*manager), (QStringList{"Graph - 1", "Graph - 2"}));
        // The same form object survives the renumbering; only its caption and number change.
        QCOMPARE(manager->GraphCollection().Item(2)->GraphForm(), third);
        QCOMPARE(manager->GraphIdCounter(), std::int16_t(3));
        manager->CreateGraph();
        QCOMPARE(Captions(*manager).last(), QStringLiteral("Graph - 3"));
    }

    // After every graph is closed, asking for the active graph makes a new Graph - 1 rather than
    // failing.
    void closeAllThenAskForTheActiveGraph() {
        manager->CreateGraph();
        manager->CloseAllGraphs();
        QVERIFY(manager->GraphCollection().Empty());
        QCOMPARE(manager->GraphIdCounter(), std::int16_t(1));
        QCOMPARE(OpenWindows(host->area), 1); // the hidden traction circle
        CGraph& graph = manager->GetActiveGraph();
        QCOMPARE(graph.GraphForm()->Caption(), QStringLiteral("Graph - 1"));
        QCOMPARE(manager->GraphIdActive(), std::int16_t(1));
    }

    // With four graphs and graph 2 active, only that window survives. It is renumbered to 1, so
    // the counter becomes 2 and the area holds it and the hidden traction circle.
    void closeAllExceptActive() {
        for (int i = 0; i < 3; ++i)
            manager->CreateGraph();
        auto* second = manager->GraphCollection().Item(2)->GraphForm();
        manager->SetGraphIdActive(2);
        manager->CloseAllGraphsExceptActive();
        QCOMPARE(manager->GraphCollection().Count(), std::size_t(1));
        QCOMPARE(manager->GraphCollection().Item(1)->GraphForm(), second);
        QCOMPARE(Captions(*manager), QStringList{"Graph - 1"});
        QCOMPARE(manager->GraphIdActive(), std::int16_t(1));
        QCOMPARE(manager->GraphIdCounter(), std::int16_t(2));
        QCOMPARE(OpenWindows(host->area), 2);
    }

    // A width setting n is stored as a pen width of 10 + 10n: 3 gives 40, 2 gives 30 and 1 gives
    // 20.
    void lineWidths() {
        manager->GetActiveGraph().LoadChannelSet({"RPM"});
        manager->GetActiveGraph().AddLap(MakeLap(1, 1, 20));
        manager->SetActiveGraphLineWidth(3);
        QCOMPARE(manager->PenWidth(), std::int16_t(40));
        QCOMPARE(manager->GetActiveGraph().LineWidth(), std::int16_t(40));
        // The width reaches the series already drawn in the chart, not just the stored value.
        QCOMPARE(manager->GetActiveGraph().GraphForm()->MSChart1().SeriesPenWidth(1), 40);
        manager->CreateGraph();
        // A graph created afterwards takes the stored width.
        QCOMPARE(manager->GetActiveGraph().LineWidth(), std::int16_t(40));

        // With no graph open the width is still stored, the failure goes to the caller, and no
        // graph is created.
        manager->CloseAllGraphs();
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, manager->SetActiveGraphLineWidth(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, manager->SetActiveGraphType(16));
        QVERIFY(manager->GraphCollection().Empty());
        // 20 is the width setting 1 stored, showing the call stored it before it failed.
        QCOMPARE(manager->PenWidth(), std::int16_t(20));
        // The traction circle has its own collection, so it still takes a width with no graph
        // open.
        manager->SetActiveTractionCircleGraphLineWidth(2);
        QCOMPARE(manager->TractionCircleCollection().Item(1)->LineWidth(), std::int16_t(30));
    }

    // Zero and negative numbers are ignored, so the start-up values stay.
    void refusedNumbers() {
        manager->SetGraphIdActive(0);
        manager->SetGraphIdCounter(-3);
        manager->SetTractionCircleGraphIdActive(0);
        QCOMPARE(manager->GraphIdActive(), std::int16_t(1));
        QCOMPARE(manager->GraphIdCounter(), std::int16_t(2));
        QCOMPARE(manager->TractionCircleGraphIdActive(), std::int16_t(1));
    }

    // Closing the shown traction circle puts the host's caption back to the bare title and its
    // active number to 0. Until GetActiveTractionCircleGraph makes and shows a fresh Traction
    // Circle - 1, setting its width throws.
    void tractionCircleClosedAndMadeAgain() {
        CGraph& first = manager->GetActiveTractionCircleGraph();
        first.DisplayGraph(true);
        MDebug::Capture capture;
        dynamic_cast<QWidget*>(first.GraphForm())->close();
        QVERIFY(capture.Has(MDebug::Channel::Debug, "traction Circle Form_Unload: 1"));
        QCOMPARE(host->tractionCircleCaption, QStringLiteral("Traction Circle"));
        QCOMPARE(manager->TractionCircleGraphIdActive(), std::int16_t(0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, manager->SetActiveTractionCircleGraphLineWidth(1));
        CGraph& fresh = manager->GetActiveTractionCircleGraph();
        QCOMPARE(fresh.GraphForm()->Caption(), QStringLiteral("Traction Circle - 1"));
        QVERIFY(dynamic_cast<QWidget*>(fresh.GraphForm())->isVisible());
        int circles = 0;
        // Deferred deletions run first so the closed circle is not counted beside the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* window : host->area.subWindowList())
            circles += qobject_cast<frmTractionCircle*>(window) != nullptr;
        QCOMPARE(circles, 1);
    }

    // A lap keeps its colour in every graph and the traction circle while any of them draws it,
    // also through the clearing and redrawing that a change of selection makes; a lap drawn
    // nowhere gives its colour back.
    void lapColoursKeptAcrossSelection() {
        const auto lap1 = MakeLap(1, 1, 30);
        const auto lap2 = MakeLap(1, 2, 30);
        const auto lap3 = MakeLap(2, 1, 30);
        CGraph& first = manager->GetActiveGraph();
        first.LoadChannelSet({"RPM"});
        for (const auto& lap : {lap1, lap2, lap3})
            first.AddLap(lap);
        CChartControl& chart = first.GraphForm()->MSChart1();
        const QColor colour1 = chart.SeriesColor(1);
        const QColor colour2 = chart.SeriesColor(2);
        const QColor colour3 = chart.SeriesColor(3);
        // The set has three members only if all three colours differ.
        QCOMPARE(QSet<QRgb>({colour1.rgb(), colour2.rgb(), colour3.rgb()}).size(), 3);

        manager->CreateGraph();
        CGraph& second = manager->GetActiveGraph();
        second.LoadChannelSet({"Speed"});
        second.AddLap(lap3);
        // Lap 3 in the second graph keeps the colour the first graph gave it.
        QCOMPARE(second.GraphForm()->MSChart1().SeriesColor(1), colour3);
        CGraph& circle = manager->GetActiveTractionCircleGraph();
        circle.AddLap(lap2);
        // The traction circle shares the same colours as the graphs.
        QCOMPARE(circle.GraphForm()->MSChart1().SeriesColor(1), colour2);

        second.RemoveAllLaps();
        circle.RemoveAllLaps();
        // Queued work from these removals runs here, while the first graph still draws all three
        // laps.
        QCoreApplication::processEvents();

        // Lap 1 deselected in the first graph, the only one drawing laps now: cleared, then the
        // other two drawn again.
        first.RemoveAllLaps();
        // No events run between the clearing and the redrawing, so laps 2 and 3 come back before
        // any colour could be released, and keep their colours.
        first.AddLap(lap2);
        first.AddLap(lap3);
        QCOMPARE(chart.SeriesColor(1), colour2);
        QCOMPARE(chart.SeriesColor(2), colour3);
        QCoreApplication::processEvents(); // lap 1, drawn nowhere now, gives its colour back
        first.AddLap(MakeLap(3, 7, 30));
        // The new lap takes colour1, the colour that lap 1 gave back.
        QCOMPARE(chart.SeriesColor(3), colour1);
    }

    // The traction circle plots g against g at equal scales: a circle stays round at any size.
    void tractionCircleInG() {
        CGraph& circle = manager->GetActiveTractionCircleGraph();
        circle.AddLap(MakeLap(1, 1, 200));
        circle.DisplayGraph(true);
        CChartControl& chart = circle.GraphForm()->MSChart1();
        QCOMPARE(chart.AxisTitle(0), QStringLiteral("Lateral g"));
        QCOMPARE(chart.AxisTitle(1), QStringLiteral("Longitudinal g"));
        QList<double> radii;
        for (const ChartRing& ring : chart.ReferenceRings())
            radii << ring.radius;
        // Reference rings mark 0.5, 1.0 and 1.5 g.
        QCOMPARE(radii, (QList<double>{0.5, 1.0, 1.5}));
        // The label uses the system locale with one decimal, then " g".
        QCOMPARE(chart.ReferenceRings().back().label, QLocale::system().toString(1.5, 'f', 1) + " g");
        // Row and column select the first point of the first series before Data reads it.
        chart.Row(1);
        chart.Column(1);
        QCOMPARE(chart.Data(), std::optional<double>(-0.24)); // GForceX*100 of -24: -0.24 g

        // One wide and one tall window, so the equal scale must hold whichever side limits it.
        for (const QSize twips : {QSize(9000, 5000), QSize(5000, 9000)}) {
            circle.GraphFormWidth(twips.width());
            circle.GraphFormHeight(twips.height());
            QCoreApplication::processEvents();
            // The replot lets the axis rect and ranges follow the new size before they are
            // measured.
            chart.Plot()->replot();
            const QCPAxisRect* area = chart.Plot()->axisRect();
            const double acrossPerG = area->width() / chart.Plot()->xAxis->range().size();
            const double upPerG = area->height() / chart.Plot()->yAxis->range().size();
            // Pixels per g across and up must agree within 0.5%.
            QVERIFY2(std::abs(acrossPerG / upPerG - 1) < 0.005,
                     qPrintable(QStringLiteral("%1 x %2 pixels per g").arg(acrossPerG).arg(upPerG)));
            // The outermost ring must stay inside both ranges at either size.
            QVERIFY(chart.Plot()->xAxis->range().contains(1.5) &&
                    chart.Plot()->yAxis->range().contains(-1.5));
        }
    }

    // Making a window active in the area updates the manager's active number without any call to
    // the manager.
    void activationReportsTheWindowsNumber() {
        manager->CreateGraph();
        QCOMPARE(manager->GraphIdActive(), std::int16_t(2));
        host->area.setActiveSubWindow(
            dynamic_cast<QMdiSubWindow*>(manager->GraphCollection().Item(1)->GraphForm()));
        QCOMPARE(manager->GraphIdActive(), std::int16_t(1));
    }

    // Destroying the manager closes every window, the traction circle included, and logs no error
    // naming CGraphManager.
    void releaseClosesEveryWindowWithoutReports() {
        manager->CreateGraph();
        MDebug::Capture capture;
        manager.reset();
        QCOMPARE(OpenWindows(host->area), 0);
        QVERIFY(!capture.Has(MDebug::Channel::Error, "CGraphManager"));
    }

    // Zooming and the cursor of one graph reach the other graphs while Link Time Axes is on; the
    // traction circle shows each lap's point at the cursor's time either way.
    void linkedWindowsShareTimeAndCursor() {
        manager->CreateGraph();
        CGraph& first = *manager->GraphCollection().Item(1);
        CGraph& second = *manager->GraphCollection().Item(2);
        for (CGraph* graph : {&first, &second}) {
            graph->LoadChannelSet({"RPM"});
            graph->AddLap(MakeLap(1, 1, 150));
        }
        CGraph& circle = manager->GetActiveTractionCircleGraph();
        circle.AddLap(MakeLap(1, 1, 150));
        CChartControl& a = first.GraphForm()->MSChart1();
        CChartControl& b = second.GraphForm()->MSChart1();
        a.Refresh();
        b.Refresh();
        a.Navigation().ZoomTime(0.5, 5.0);
        QCOMPARE(b.TimeRange(), a.TimeRange());
        // Only cursor 1 is followed here; the second cursor time is passed as NaN.
        emit a.CursorsChanged(7.0, std::numeric_limits<double>::quiet_NaN());
        QCOMPARE(b.CursorTime(1), std::optional<double>(7.0));
        QCOMPARE(circle.GraphForm()->MSChart1().CursorTime(1), std::optional<double>(7.0));

        // With linking off, zoom and cursor stay in their own chart, while the traction circle
        // still follows cursor 1.
        manager->LinkTimeAxes(false);
        const auto kept = b.TimeRange();
        a.Navigation().Home();
        QCOMPARE(b.TimeRange(), kept);
        emit a.CursorsChanged(3.0, std::numeric_limits<double>::quiet_NaN());
        // The second graph keeps the cursor it had from the linked step.
        QCOMPARE(b.CursorTime(1), std::optional<double>(7.0));
        QCOMPARE(circle.GraphForm()->MSChart1().CursorTime(1), std::optional<double>(3.0));
    }
};

// The macro without the appless suffix is used because these tests create widgets.
KORVANE_TEST_MAIN(TestGraphManager)
#include "tst_GraphManager.moc"
