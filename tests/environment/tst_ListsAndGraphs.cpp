// The panel's lists and the graphs keep telling the truth: every click counts, the lists show
// what the active graph draws, closed sessions and re-cut laps leave the graphs, and the stored
// graph settings apply to new windows.
#include "environment/EnvironmentFixture.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphWindow.h"
#include "support/TestMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>
#include <qcustomplot.h>

using Fixture = EnvironmentFixture;

namespace {

// A real left click on the list entry.
void ClickEntry(CListBox& list, int index) {
    const QRect rect = list.visualItemRect(list.item(index));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

QStringList ColumnLabels(CGraph& graph) {
    CChartControl& chart = graph.GraphForm()->MSChart1();
    QStringList labels;
    for (int column = 1; column <= chart.ColumnCount(); ++column) {
        chart.Column(column);
        labels << chart.ColumnLabel();
    }
    return labels;
}

void Activate(Fixture& f, CGraph& graph) {
    f.window->mdiArea->setActiveSubWindow(dynamic_cast<QMdiSubWindow*>(graph.GraphForm()));
}

// A real left click on the entry, added to the selection.
void CtrlClickEntry(CListBox& list, int index) {
    const QRect rect = list.visualItemRect(list.item(index));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
}

int EntryStarting(const CListBox& list, const QString& start) {
    const QStringList entries = Fixture::Entries(list);
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].startsWith(start))
            return i;
    return -1;
}

// The legend's entries, as the chart shows them once its queued redraw ran.
QStringList LegendEntries(CGraph& graph) {
    QCoreApplication::processEvents();
    QCustomPlot& plot = *graph.GraphForm()->MSChart1().Plot();
    plot.replot();
    QStringList entries;
    if (!plot.legend->visible())
        return entries;
    for (int i = 0; i < plot.legend->itemCount(); ++i)
        if (auto* item = dynamic_cast<QCPPlottableLegendItem*>(plot.legend->item(i)))
            entries << item->plottable()->name();
    return entries;
}

// A click in the middle of the chart's first pane; the readout's lines then, as "lap|channel|value".
QStringList ClickAndRead(CGraph& graph) {
    CChartControl& chart = graph.GraphForm()->MSChart1();
    QCoreApplication::processEvents();
    QCustomPlot& plot = *chart.Plot();
    QTest::mouseClick(&plot, Qt::LeftButton, Qt::NoModifier, plot.axisRect()->rect().center());
    QStringList lines;
    for (const ChartReadoutRow& row : chart.ReadoutRows())
        lines << row.lap + '|' + row.channel + '|' +
                     (row.reading.first ? QString::number(*row.reading.first) : QString());
    return lines;
}

} // namespace

class TestListsAndGraphs : public QObject {
    Q_OBJECT
private slots:
    // A click on the entry that is already selected still draws: into a new graph, and into a
    // graph made because every graph was closed.
    void clickOnSelectedLapDraws() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmEnvironment& panel = f.Panel();
        CGraphManager& manager = f.Environment().GraphManager();
        ClickEntry(*panel.lstChannels, 2); // RPM
        ClickEntry(*panel.lstLaps, 1);
        QCOMPARE(manager.GetActiveGraph().LapSet().Count(), std::size_t(1));

        manager.CloseAllGraphs();
        QVERIFY(manager.GraphCollection().Empty());
        QVERIFY(panel.lstLaps->Selected(1));
        ClickEntry(*panel.lstLaps, 1); // the highlighted lap
        QCOMPARE(manager.GraphCollection().Count(), std::size_t(1));
        QCOMPARE(manager.GetActiveGraph().LapSet().Count(), std::size_t(1));
    }

    // Switching graph windows shows each graph's own laps and channels highlighted, without
    // redrawing anything.
    void listsFollowTheActiveGraph() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmEnvironment& panel = f.Panel();
        CGraphManager& manager = f.Environment().GraphManager();
        ClickEntry(*panel.lstChannels, 2); // RPM
        ClickEntry(*panel.lstLaps, 1);
        CGraph& first = manager.GetActiveGraph();

        panel.cmdCreateNewGraph->click();
        CGraph& second = manager.GetActiveGraph();
        QVERIFY(&second != &first);
        QVERIFY(Fixture::Selected(*panel.lstLaps).isEmpty()); // the new graph draws nothing
        QVERIFY(Fixture::Selected(*panel.lstChannels).isEmpty());
        ClickEntry(*panel.lstChannels, 3); // Speed
        ClickEntry(*panel.lstLaps, 2);
        const QStringList secondLaps = Fixture::Selected(*panel.lstLaps);

        Activate(f, first);
        QCOMPARE(&manager.GetActiveGraph(), &first);
        QCOMPARE(Fixture::Selected(*panel.lstChannels), QStringList{"RPM"});
        QCOMPARE(Fixture::Selected(*panel.lstLaps).size(), 1);
        QVERIFY(Fixture::Selected(*panel.lstLaps).first().startsWith("Session: 1 Lap: 1 - "));
        QCOMPARE(first.LapSet().Count(), std::size_t(1));
        QCOMPARE(second.LapSet().Item(1)->LapNumber(), std::int16_t(2)); // untouched

        Activate(f, second);
        QCOMPARE(Fixture::Selected(*panel.lstChannels), QStringList{"Speed"});
        QCOMPARE(Fixture::Selected(*panel.lstLaps), secondLaps);
    }

    // Closing a session takes its laps out of every graph and the traction circle; the laps of
    // the session that moves up are labelled with its new number.
    void closedSessionLeavesTheGraphs() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Load("Final.CDR");
        frmEnvironment& panel = f.Panel();
        CGraphManager& manager = f.Environment().GraphManager();
        ClickEntry(*panel.lstChannels, 2); // RPM
        const QStringList laps = Fixture::Entries(*panel.lstLaps);
        const int finalLap1 = static_cast<int>(laps.indexOf(QRegularExpression("^Session: 2 Lap: 1 - .*")));
        QVERIFY(finalLap1 > 0);
        panel.lstLaps->Selected(1, true);
        panel.lstLaps->Selected(finalLap1, true);
        CGraph& graph = manager.GetActiveGraph();
        QCOMPARE(graph.LapSet().Count(), std::size_t(2));
        panel.cmdTractionCircle->click();
        QCOMPARE(manager.GetActiveTractionCircleGraph().LapSet().Count(), std::size_t(2));

        panel.lstSessions->SelectOnly({0});
        panel.cmdRemoveSessions->click();
        QCOMPARE(graph.LapSet().Count(), std::size_t(1));
        QCOMPARE(manager.GetActiveTractionCircleGraph().LapSet().Count(), std::size_t(1));
        QCOMPARE(ColumnLabels(graph), QStringList{"Session: 1 - Lap: 1 - RPM"});
        // The list shows the lap the graph still draws, under the session's new number.
        QCOMPARE(Fixture::Selected(*panel.lstLaps).size(), 1);
        QVERIFY(Fixture::Selected(*panel.lstLaps).first().startsWith("Session: 1 Lap: 1 - "));
    }

    // A closed session's laps leave the graph windows that are not active and the traction
    // circle too, also where they were all those windows drew: no legend entry names them, and a
    // click there reads no value of theirs.
    void closedSessionLeavesInactiveWindows() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Load("Final.CDR");
        frmEnvironment& panel = f.Panel();
        CGraphManager& manager = f.Environment().GraphManager();
        for (const char* channel : {"Throttle", "RPM", "GForceY*100"})
            CtrlClickEntry(*panel.lstChannels,
                           static_cast<int>(Fixture::Entries(*panel.lstChannels).indexOf(channel)));
        ClickEntry(*panel.lstLaps, EntryStarting(*panel.lstLaps, "Session: 1 Lap: 1 "));
        CtrlClickEntry(*panel.lstLaps, EntryStarting(*panel.lstLaps, "Session: 1 Lap: 2 "));
        CGraph& first = manager.GetActiveGraph();
        QCOMPARE(LegendEntries(first).size(), 6);
        panel.cmdTractionCircle->click();
        CGraph& circle = manager.GetActiveTractionCircleGraph();
        QCOMPARE(circle.LapSet().Count(), std::size_t(2));

        panel.cmdCreateNewGraph->click();
        CGraph& second = manager.GetActiveGraph();
        QVERIFY(&second != &first);
        ClickEntry(*panel.lstChannels, static_cast<int>(Fixture::Entries(*panel.lstChannels).indexOf("RPM")));
        ClickEntry(*panel.lstLaps, EntryStarting(*panel.lstLaps, "Session: 2 Lap: 1 "));
        QCOMPARE(LegendEntries(second), QStringList{"Session: 2 - Lap: 1 - RPM"});

        panel.lstSessions->SelectOnly({0});
        panel.cmdRemoveSessions->click();
        QCOMPARE(LegendEntries(second), QStringList{"Session: 1 - Lap: 1 - RPM"}); // Final, renumbered
        Activate(f, first);
        QCOMPARE(&manager.GetActiveGraph(), &first);
        QVERIFY(first.LapSet().Empty());
        QCOMPARE(LegendEntries(first), QStringList());
        for (const QString& line : ClickAndRead(first))
            QVERIFY2(line.endsWith('|'), qPrintable(line)); // no value, named or not
        QVERIFY(circle.LapSet().Empty());
        QCOMPARE(LegendEntries(circle), QStringList());
        for (const QString& label : ColumnLabels(circle))
            QVERIFY2(label.isEmpty(), qPrintable(label));

        // Every session closed: nothing of any of them stays drawn.
        panel.lstSessions->SelectOnly({0});
        panel.cmdRemoveSessions->click();
        for (CGraph* graph : {&first, &second}) {
            Activate(f, *graph);
            QCOMPARE(LegendEntries(*graph), QStringList());
            for (const QString& line : ClickAndRead(*graph))
                QVERIFY2(line.endsWith('|'), qPrintable(line));
        }
    }

    // After the lap times change, the laps list holds the laps that exist, with their new times,
    // keeps the selection, and the graph draws the re-cut lap.
    void lapsListFollowsNewLapTimes() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmEnvironment& panel = f.Panel();
        ClickEntry(*panel.lstChannels, 2);
        ClickEntry(*panel.lstLaps, 2); // lap 2
        const auto before = Fixture::Entries(*panel.lstLaps);

        f.lapTimesAnswer.Set([](frmLapTimes& dialog) {
            dialog.lstLapTimes->Selected(0, true); // lap 1
            dialog.cmdDeleteLaps->click();
            dialog.cmdOK->click();
        });
        panel.lstSessions->SelectOnly({0});
        panel.cmdSetLapTimes->click();

        const QStringList after = Fixture::Entries(*panel.lstLaps);
        QCOMPARE(after.size(), before.size() - 1); // the last lap is gone
        QCOMPARE(after, Fixture::Entries(*panel.lstAllLaps));
        CSession& session = *f.Environment().Sessions().Item(1);
        const std::string lap2Time = session.Laps().Item("2")->LapTime();
        QCOMPARE(Fixture::Selected(*panel.lstLaps),
                 QStringList{QString::fromStdString("Session: 1 Lap: 2 - " + lap2Time + "s")});
        CGraph& graph = f.Environment().GraphManager().GetActiveGraph();
        QCOMPARE(graph.LapSet().Count(), std::size_t(1));
        QVERIFY(graph.LapSet().Item(1) == session.Laps().Item("2"));
    }

    // The stored graph type and line widths apply to every new graph and the traction circle;
    // values that are missing or not numbers give the defaults.
    void storedGraphSettingsApplyAtCreation_data() {
        QTest::addColumn<QByteArray>("graphSettings");
        QTest::addColumn<int>("chartType");
        QTest::addColumn<int>("graphPen");
        QTest::addColumn<int>("circlePen");
        QTest::newRow("2d bar, width 3")
            << QByteArray("LineWidthGraph=3\r\nGraphType=3\r\nLineWidthTractionCircle=2\r\n") << 1 << 40
            << 30;
        // Without a width of its own the circle takes the graphs' pen.
        QTest::newRow("missing") << QByteArray("LineWidthGraph=1\r\n") << 3 << 20 << 20;
        QTest::newRow("not numbers")
            << QByteArray("LineWidthGraph=2\r\nGraphType=bar\r\nLineWidthTractionCircle=x\r\n") << 3 << 30
            << 30;
    }
    void storedGraphSettingsApplyAtCreation() {
        QFETCH(QByteArray, graphSettings);
        QFETCH(int, chartType);
        QFETCH(int, graphPen);
        QFETCH(int, circlePen);
        Fixture f;
        std::string settings = TestSupport::ReadBytes(f.folder.File("AppConfig.cfg"));
        const auto at = settings.find("[Graph]\r\n");
        QVERIFY(at != std::string::npos);
        settings = settings.substr(0, at) + "[Graph]\r\n" + graphSettings.toStdString();
        TestSupport::WriteBytes(f.folder.File("AppConfig.cfg"), settings);
        // A restart: the panel and its environment are made again from the file.
        f.window->mnuEnvironmentClose->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.window->mnuEnvironmentShow->trigger();
        QVERIFY(f.boxes.empty());

        CGraphManager& manager = f.Environment().GraphManager();
        QCOMPARE(int(manager.GetActiveGraph().ChartType()), chartType);
        QCOMPARE(int(manager.GetActiveGraph().LineWidth()), graphPen);
        f.Panel().cmdCreateNewGraph->click();
        QCOMPARE(int(manager.GetActiveGraph().ChartType()), chartType);
        QCOMPARE(int(manager.GetActiveGraph().LineWidth()), graphPen);

        f.Load("Qualifying.CDR");
        ClickEntry(*f.Panel().lstLaps, 1);
        f.Panel().cmdTractionCircle->click();
        CGraph& circle = manager.GetActiveTractionCircleGraph();
        QCOMPARE(circle.LapSet().Count(), std::size_t(1)); // drawn even without a stored width
        QCOMPARE(int(circle.LineWidth()), circlePen);
    }
};

KORVANE_TEST_MAIN(TestListsAndGraphs)
#include "tst_ListsAndGraphs.moc"
