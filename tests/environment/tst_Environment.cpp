#include "dialogs/frmDisplayChannels.h"
#include "environment/EnvironmentFixture.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

using Fixture = EnvironmentFixture;

class TestEnvironment : public QObject {
    Q_OBJECT
private slots:
    void startUp() {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Korvane"));
        QVERIFY(f.boxes.empty());
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(1));
        QCOMPARE(f.Environment().GraphManager().GraphCollection().Count(), std::size_t(1));
        QVERIFY(f.Panel().lstChannels->ListCount() == 0); // filled by the first load
        QCOMPARE(f.window->StatusBar1->Panel(1).text(), QStringLiteral("Current Data Source Path: "));
        QCOMPARE(f.window->StatusBar1->Panel(2).text(), QString::fromStdString(f.sessions.string() + " "));
    }

    void twoLoadsAreNumberedInTurn() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Load("Final.CDR");
        frmEnvironment& panel = f.Panel();
        QCOMPARE(Fixture::Entries(*panel.lstSessions),
                 (QStringList{"Session: 1 - Qualifying.CDR", "Session: 2 - Final.CDR"}));
        QCOMPARE(Fixture::Selected(*panel.lstSessions), QStringList{"Session: 2 - Final.CDR"});
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(3));
        QCOMPARE(f.lapTimesShown, 0);
        QCOMPARE(f.startRowShown, 1); // Final stores lap times only
        const QStringList all = Fixture::Entries(*panel.lstAllLaps);
        QVERIFY(all.first().startsWith("Session: 1 Lap: 0 - "));
        QVERIFY(all.first().endsWith("s"));
        QVERIFY(all.contains(
            "Session: 2 Lap: 1 - " +
            QString::fromStdString(f.Environment().Sessions().Item(2)->GetLapTimes().front()) + "s"));
        QCOMPARE(Fixture::Entries(*panel.lstLaps), all); // the selector displayed every lap
        QCOMPARE(Fixture::Entries(*panel.lstChannels),
                 (QStringList{"Steering", "Throttle", "RPM", "Speed", "GForceX*100", "GForceY*100"}));
    }

    void closingSessionsRenumbers() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Load("Final.CDR");
        frmEnvironment& panel = f.Panel();
        panel.lstSessions->clearSelection();
        panel.lstSessions->Selected(0, true);
        panel.cmdRemoveSessions->click();
        QCOMPARE(Fixture::Entries(*panel.lstSessions), QStringList{"Session: 1 - Final.CDR"});
        for (const auto* list : {panel.lstLaps, panel.lstAllLaps})
            for (const QString& entry : Fixture::Entries(*list))
                QVERIFY2(entry.startsWith("Session: 1 Lap: "), qPrintable(entry));
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(2));
        f.Load("Qualifying.CDR");
        QCOMPARE(Fixture::Entries(*panel.lstSessions).last(), QStringLiteral("Session: 2 - Qualifying.CDR"));

        panel.lstSessions->Selected(0, true);
        panel.lstSessions->Selected(1, true);
        panel.cmdRemoveSessions->click();
        QVERIFY(Fixture::Entries(*panel.lstSessions).isEmpty());
        QVERIFY(Fixture::Entries(*panel.lstLaps).isEmpty());
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(1));
    }

    void failedLoadsUseNoNumber() {
        Fixture f;
        // Too short to make a session of: the error box, titled with AppName.
        TestSupport::WriteBytes(f.sessions / "Short.CDR", "P\r\nH\r\nA B\r\n1 2\r\n");
        f.Load("Short.CDR");
        QCOMPARE(f.boxes.size(), std::size_t(1));
        QCOMPARE(f.boxes[0].icon, MessageIcon::Critical);
        QCOMPARE(f.boxes[0].text, QString::fromStdString("Error - Failed to open file: " +
                                                         (f.sessions / "Short.CDR").string()));
        QCOMPARE(f.boxes[0].title, QStringLiteral("Korvane"));
        QCOMPARE(f.selectorShown, 1); // the lists and the selector follow all the same
        // A header that cannot be read: not loaded, no box.
        TestSupport::WriteBytes(f.sessions / "NoNames.CDR", "P\r\nH\r\n\r\n1 2\r\n");
        f.Load("NoNames.CDR");
        QCOMPARE(f.boxes.size(), std::size_t(1));
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(1));
        f.Load("Qualifying.CDR");
        QCOMPARE(Fixture::Entries(*f.Panel().lstSessions), QStringList{"Session: 1 - Qualifying.CDR"});
    }

    void lapTimesAndStartRowAreWrittenIntoTheFile() {
        Fixture f;
        const std::string original = TestSupport::ReadBytes(f.sessions / "Practice1.CDR");
        f.Load("Practice1.CDR");
        QCOMPARE(f.lapTimesShown, 1);
        QCOMPARE(f.startRowShown, 1);
        QCOMPARE(TestSupport::ReadBytes(f.sessions / "Practice1.CDR"),
                 original + "[Korvane]\r\nLapTimes=14.92 15.41 14.94 \r\nLapsStartRow=106\r\n");
        QCOMPARE(f.Environment().Sessions().Item(1)->Laps().Count(), std::size_t(4));
    }

    void lapClicksDrawTheSelectedLaps() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmEnvironment& panel = f.Panel();
        panel.lstChannels->Selected(2, true); // RPM
        panel.lstLaps->Selected(3, true);     // lap 3
        panel.lstLaps->Selected(1, true);     // lap 1
        CGraph& graph = f.Environment().GraphManager().GetActiveGraph();
        QCOMPARE(graph.LapSet().Count(), std::size_t(2));
        QCOMPARE(graph.LapSet().Item(1)->LapNumber(), std::int16_t(1)); // list order, not click order
        QCOMPARE(graph.LapSet().Item(2)->LapNumber(), std::int16_t(3));
        CChartControl& chart = graph.GraphForm()->MSChart1();
        QCOMPARE(chart.ColumnCount(), 2);
        chart.Column(2);
        QCOMPARE(chart.ColumnLabel(), QStringLiteral("Session: 1 - Lap: 3 - RPM"));

        // With every graph closed, the next click makes a new graph and draws into it.
        f.Environment().GraphManager().CloseAllGraphs();
        panel.lstLaps->Selected(3, false);
        CGraph& fresh = f.Environment().GraphManager().GetActiveGraph();
        QCOMPARE(fresh.GraphForm()->Caption(), QStringLiteral("Graph - 1"));
        QCOMPARE(fresh.LapSet().Count(), std::size_t(1));
    }

    void lapsSelectorCancelKeepsTheLapsList() {
        Fixture f;
        f.Load("Qualifying.CDR");
        const QStringList before = Fixture::Entries(*f.Panel().lstLaps);
        f.selectorCancels = true;
        f.Load("Final.CDR");
        QCOMPARE(Fixture::Entries(*f.Panel().lstLaps), before);
        QVERIFY(Fixture::Entries(*f.Panel().lstAllLaps).size() > before.size());
    }

    void displayChannelsAreRememberedAndOpenOnce() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Panel().cmdDisplayChannels->click();
        frmDisplayChannels& dialog = f.window->dialogs.displayChannels;
        QVERIFY(dialog.IsOpen());
        const int available = dialog.lstAvailableChannels->ListCount();
        f.Panel().cmdDisplayChannels->click(); // brings the open dialog forward, adds nothing
        QCOMPARE(dialog.lstAvailableChannels->ListCount(), available);
        auto chosen = std::make_shared<ChannelNameCollection>();
        chosen->Add("Speed", "Speed");
        chosen->Add("RPM", "RPM");
        f.Environment().DisplayChannelsCollection(chosen);
        QCOMPARE(Fixture::Entries(*f.Panel().lstChannels), (QStringList{"Speed", "RPM"}));
        QVERIFY(
            TestSupport::ReadBytes(f.folder.File("AppConfig.cfg")).find("DisplayChannels=Speed RPM \r\n") !=
            std::string::npos);
        QVERIFY(f.Environment().AppSettings().DisplayChannelsCollection() == chosen);
    }

    void displayChannelsDialogOutlivesThePanel() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Panel().cmdDisplayChannels->click();
        frmDisplayChannels& dialog = f.window->dialogs.displayChannels;
        QVERIFY(dialog.IsOpen());
        f.window->mnuEnvironmentClose->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (dialog.IsOpen())
            dialog.cmdSave->click(); // no environment to hand the channels to: nothing happens
        QVERIFY(f.window->Panel() == nullptr);
    }

    void startUpWithoutSettingsFile() {
        Fixture f(false);
        QCOMPARE(f.boxes.size(), std::size_t(1));
        QCOMPARE(f.boxes[0].title, QStringLiteral("Application Error"));
        QCOMPARE(f.boxes[0].icon, MessageIcon::Critical);
        QCOMPARE(f.Environment().GraphManager().GraphCollection().Count(), std::size_t(1));
        f.Load("Qualifying.CDR");
        QCOMPARE(Fixture::Entries(*f.Panel().lstSessions), QStringList{"Session: 1 - Qualifying.CDR"});
        QVERIFY(Fixture::Entries(*f.Panel().lstChannels).isEmpty()); // no display channels stored
    }

    void panelClosedAndShownAgainIsFresh() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.window->mnuEnvironmentClose->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.window->Panel() == nullptr);
        f.window->mnuEnvironmentShow->trigger();
        QVERIFY(f.window->Panel() != nullptr);
        QCOMPARE(f.Environment().Sessions().Count(), std::size_t(0));
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(1));
        f.Load("Final.CDR");
        QCOMPARE(Fixture::Entries(*f.Panel().lstSessions), QStringList{"Session: 1 - Final.CDR"});
        // Load Session with the panel closed shows it first.
        f.window->mnuEnvironmentClose->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        f.filesToOpen.push_back(f.sessions / "Qualifying.CDR");
        f.window->mnuLoadSession->trigger();
        QCOMPARE(Fixture::Entries(*f.Panel().lstSessions), QStringList{"Session: 1 - Qualifying.CDR"});
    }

    void openersAskForExactlyOneSession() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Load("Final.CDR");
        f.Panel().lstSessions->clearSelection();
        f.Panel().cmdSetLapTimes->click();
        f.Panel().lstSessions->Selected(0, true);
        f.Panel().lstSessions->Selected(1, true);
        f.Panel().cmdSetLapsStartRow->click();
        QCOMPARE(f.boxes.size(), std::size_t(2));
        QCOMPARE(f.boxes[0].text, QStringLiteral("Please select a Session to set lap times"));
        QCOMPARE(f.boxes[0].icon, MessageIcon::Exclamation);
        QCOMPARE(f.boxes[1].text,
                 QStringLiteral("Please select one Session at a time to set laps start row"));
        QCOMPARE(f.lapTimesShown + f.startRowShown, 1); // only Final's load asked
    }
};

QTEST_MAIN(TestEnvironment)
#include "tst_Environment.moc"
