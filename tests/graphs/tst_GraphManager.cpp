#include "diagnostics/MDebug.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraphManager.h"
#include "graphs/GraphTestHost.h"
#include "graphs/frmGraph.h"
#include "graphs/frmTractionCircle.h"
#include "platform/Twips.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

QStringList Captions(const CGraphManager& manager) {
    QStringList captions;
    for (const auto& graph : manager.GraphCollection())
        captions << graph->GraphForm()->Caption();
    return captions;
}

// Windows still open in the area, after deferred deletions ran.
int OpenWindows(QMdiArea& area) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return static_cast<int>(area.subWindowList().size());
}

} // namespace

class TestGraphManager : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<GraphTestHost> host;
    std::unique_ptr<CGraphManager> manager;

private slots:
    void init() {
        host = std::make_unique<GraphTestHost>();
        manager = std::make_unique<CGraphManager>(*host);
    }
    void cleanup() {
        manager.reset();
        host.reset();
    }

    void startUp() {
        QCOMPARE(manager->GraphCollection().Count(), std::size_t(1));
        QCOMPARE(Captions(*manager), QStringList{"Graph - 1"});
        auto* graphWindow = dynamic_cast<QWidget*>(manager->GetActiveGraph().GraphForm());
        QVERIFY(graphWindow->isVisible());
        QCOMPARE(manager->GraphIdCounter(), std::int16_t(2));
        QCOMPARE(manager->GraphIdActive(), std::int16_t(1));
        QCOMPARE(manager->TractionCircleGraphIdActive(), std::int16_t(1));
        CGraph& circle = *manager->TractionCircleCollection().Item(1);
        QVERIFY(!dynamic_cast<QWidget*>(circle.GraphForm())->isVisible());
        QCOMPARE(circle.GraphForm()->Caption(), QStringLiteral("Traction Circle - 1"));
        QCOMPARE(circle.ChartType(), std::int16_t(16));
        QCOMPARE(circle.ChannelSet(), (QStringList{"GForceX*100", "GForceY*100"}));
    }

    void placement() {
        manager->CreateGraph();
        const int panelRight = host->PanelLeft() + host->PanelWidth();
        const int width = qRound((host->MainWindowWidth() - host->PanelWidth()) * 0.95);
        const int tolerance = 30; // two pixels either way
        for (std::size_t position : {1, 2}) {
            IGraphWindow& window = *manager->GraphCollection().Item(position)->GraphForm();
            QVERIFY(std::abs(window.Left() - panelRight) <= tolerance);
            QVERIFY(std::abs(window.Height() - 5400) <= tolerance);
            QVERIFY(std::abs(window.Width() - width) <= tolerance);
        }
        QCOMPARE(manager->GraphCollection().Item(1)->GraphForm()->Top(), 0);
    }

    void resizeLaysOutChartAndBoxes() {
        auto* window = dynamic_cast<frmGraph*>(manager->GetActiveGraph().GraphForm());
        window->Height(8000);
        // In the window's outer coordinates: the chart ends 500 twips, the boxes start 900 twips,
        // above the bottom edge.
        const QPoint chartBottom = window->MSChart1().mapTo(window, QPoint(0, window->MSChart1().height()));
        const QPoint boxTop = window->txtCurrentValue->mapTo(window, QPoint(0, 0));
        QVERIFY(std::abs(Twips::FromPixelsY(chartBottom.y()) - 7500) <= 30);
        QVERIFY(std::abs(Twips::FromPixelsY(boxTop.y()) - 7100) <= 30);
        QCOMPARE(window->txtCurrentValueLabel->mapTo(window, QPoint(0, 0)).y(), boxTop.y());
    }

    void userClosesTheMiddleGraph() {
        manager->CreateGraph();
        manager->CreateGraph();
        QCOMPARE(Captions(*manager), (QStringList{"Graph - 1", "Graph - 2", "Graph - 3"}));
        auto* third = manager->GraphCollection().Item(3)->GraphForm();
        MDebug::Capture capture;
        dynamic_cast<QWidget*>(manager->GraphCollection().Item(2)->GraphForm())->close();
        QVERIFY(capture.Has(MDebug::Channel::Debug, "Graph Form_Unload: 2"));
        QCOMPARE(Captions(*manager), (QStringList{"Graph - 1", "Graph - 2"}));
        QCOMPARE(manager->GraphCollection().Item(2)->GraphForm(), third);
        QCOMPARE(manager->GraphIdCounter(), std::int16_t(3));
        manager->CreateGraph();
        QCOMPARE(Captions(*manager).last(), QStringLiteral("Graph - 3"));
    }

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

    void lineWidths() {
        manager->GetActiveGraph().LoadChannelSet({"RPM"});
        manager->GetActiveGraph().AddLap(MakeLap(1, 1, 20));
        manager->SetActiveGraphLineWidth(3);
        QCOMPARE(manager->PenWidth(), std::int16_t(40));
        QCOMPARE(manager->GetActiveGraph().LineWidth(), std::int16_t(40));
        QCOMPARE(manager->GetActiveGraph().GraphForm()->MSChart1().SeriesPenWidth(1), 40);
        manager->CreateGraph();
        QCOMPARE(manager->GetActiveGraph().LineWidth(), std::int16_t(40));

        // With no graph open the width is still stored, the failure goes to the caller, and no
        // graph is created.
        manager->CloseAllGraphs();
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, manager->SetActiveGraphLineWidth(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, manager->SetActiveGraphType(16));
        QVERIFY(manager->GraphCollection().Empty());
        QCOMPARE(manager->PenWidth(), std::int16_t(20));
        manager->SetActiveTractionCircleGraphLineWidth(2);
        QCOMPARE(manager->TractionCircleCollection().Item(1)->LineWidth(), std::int16_t(30));
    }

    void refusedNumbers() {
        manager->SetGraphIdActive(0);
        manager->SetGraphIdCounter(-3);
        manager->SetTractionCircleGraphIdActive(0);
        QCOMPARE(manager->GraphIdActive(), std::int16_t(1));
        QCOMPARE(manager->GraphIdCounter(), std::int16_t(2));
        QCOMPARE(manager->TractionCircleGraphIdActive(), std::int16_t(1));
    }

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
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QMdiSubWindow* window : host->area.subWindowList())
            circles += qobject_cast<frmTractionCircle*>(window) != nullptr;
        QCOMPARE(circles, 1);
    }

    void activationReportsTheWindowsNumber() {
        manager->CreateGraph();
        QCOMPARE(manager->GraphIdActive(), std::int16_t(2));
        host->area.setActiveSubWindow(
            dynamic_cast<QMdiSubWindow*>(manager->GraphCollection().Item(1)->GraphForm()));
        QCOMPARE(manager->GraphIdActive(), std::int16_t(1));
    }

    void releaseClosesEveryWindowWithoutReports() {
        manager->CreateGraph();
        MDebug::Capture capture;
        manager.reset();
        QCOMPARE(OpenWindows(host->area), 0);
        QVERIFY(!capture.Has(MDebug::Channel::Error, "CGraphManager"));
    }
};

QTEST_MAIN(TestGraphManager)
#include "tst_GraphManager.moc"
