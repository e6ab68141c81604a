/*
 * Drives the real main window over a fresh fixture in each test and checks start-up state, the
 * About box, loads (by button, by drop, from failing, non-ASCII and very long files), session
 * numbering and removal, lap and channel lists, the display channels dialog, Save As, and the
 * panel's close-and-show cycle. Dialog answers and show counters come from the fixture's fields,
 * so a test changes answers only by setting fields or adding its own ModalAnswer. Checks look both
 * at widgets and at the bytes of the session and settings files on disk. Because each test builds
 * its own Fixture, no session, number or handler carries over between tests.
 */
#include "dialogs/frmDisplayChannels.h"
#include "environment/EnvironmentFixture.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphWindow.h"
#include "support/TestMain.h"

#include "dialogs/frmSaveAs.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QtTest>

using Fixture = EnvironmentFixture;

class TestEnvironment : public QObject {
    Q_OBJECT
private slots:
    void startUp() {
        Fixture f;
        QCOMPARE(f.window->windowTitle(), QStringLiteral("Korvane"));
        QVERIFY(f.boxes.empty());
        // The session number counter starts at 1, and one graph exists before any load.
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(1));
        QCOMPARE(f.Environment().GraphManager().GraphCollection().Count(), std::size_t(1));
        QVERIFY(f.Panel().lstChannels->ListCount() == 0); // filled by the first load
        QCOMPARE(f.window->StatusBar1->Panel(1).text(), QStringLiteral("Current Data Source Path: "));
        // The source path panel shows the sessions folder followed by one trailing space.
        QCOMPARE(f.window->StatusBar1->Panel(2).text(), QString::fromStdString(f.sessions.string() + " "));
        // Every hint is whole: as wide as its text, inside its frame.
        for (const QLabel* label : {f.Panel().lblSelectInfo, f.Panel().Label1}) {
            // Each label must be at least as wide as its size hint and end inside frmLists.
            QVERIFY(label->width() >= label->sizeHint().width());
            QVERIFY(label->geometry().right() < f.Panel().frmLists->width());
        }
        // Commands not built yet are disabled rather than doing nothing.
        QVERIFY(!f.Panel().cmdMonitor->isEnabled());
        QVERIFY(!f.window->mnuBGColor->isEnabled());
        QVERIFY(f.window->mnuAbout->isEnabled());
    }

    // Help ▸ About shows a real box: name, version, purpose, libraries and licence.
    void aboutBox() {
        Fixture f;
        QString shown;
        // The zero-delay timer fires inside the box's modal loop while trigger has not yet
        // returned. It reads the text and accepts the box, so trigger can return.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        f.window->mnuAbout->trigger();
        // Each listed part must occur in the box text, and a missing part is named in the failure
        // message.
        for (const char* part :
             {"Korvane", "0.1.0", "racing", "Qt 6", "QCustomPlot 2", "General Public License"})
            QVERIFY2(shown.contains(QLatin1String(part)), part);
    }

    // Dropped files load on the next turn of the event loop, so the drop itself returns at once
    // (the program they came from is not kept waiting by the lap dialogs).
    void droppedFilesLoadAfterTheDrop() {
        Fixture f;
        // dropEvent is protected. The local struct below re-declares it as public through a using
        // declaration, so the real window's handler can be called through a member pointer without
        // any drag machinery.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString((f.sessions / "Qualifying.CDR").string())),
                      QUrl::fromLocalFile(QString::fromStdString((f.sessions / "Final.CDR").string()))});
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // The window's own drop handler, as the drag and drop machinery calls it.
        struct Window : frmEnvironmentMDI {
            using frmEnvironmentMDI::dropEvent;
        };
        (f.window.get()->*&Window::dropEvent)(&drop);
        // Right after the drop returns nothing is loaded yet and no start row dialog has shown.
        // QTRY_COMPARE then turns the event loop until both sessions are in.
        QCOMPARE(f.Environment().Sessions().Count(), std::size_t(0));
        QCOMPARE(f.startRowShown, 0);
        QTRY_COMPARE(f.Environment().Sessions().Count(), std::size_t(2));
        QCOMPARE(f.selectorShown, 1); // once for both
        // Session numbers follow the order of the dropped URLs.
        QCOMPARE(Fixture::Entries(*f.Panel().lstSessions),
                 (QStringList{"Session: 1 - Qualifying.CDR", "Session: 2 - Final.CDR"}));
    }

    // Two loads take numbers 1 and 2, leaving the counter at 3, and the last load ends up as the
    // only selected session.
    void twoLoadsAreNumberedInTurn() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Load("Final.CDR");
        frmEnvironment& panel = f.Panel();
        QCOMPARE(Fixture::Entries(*panel.lstSessions),
                 (QStringList{"Session: 1 - Qualifying.CDR", "Session: 2 - Final.CDR"}));
        QCOMPARE(Fixture::Selected(*panel.lstSessions), QStringList{"Session: 2 - Final.CDR"});
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(3));
        // Neither sample asks for lap times. Only Final asks for a start row, because it stores
        // lap times without a start row.
        QCOMPARE(f.lapTimesShown, 0);
        QCOMPARE(f.startRowShown, 1); // Final stores lap times only
        const QStringList all = Fixture::Entries(*panel.lstAllLaps);
        // Lap rows read "Session: n Lap: m - time" followed by "s"; the first row is session 1's
        // lap 0.
        QVERIFY(all.first().startsWith("Session: 1 Lap: 0 - "));
        QVERIFY(all.first().endsWith("s"));
        QVERIFY(all.contains(
            "Session: 2 Lap: 1 - " +
            QString::fromStdString(f.Environment().Sessions().Item(2)->GetLapTimes().front()) + "s"));
        QCOMPARE(Fixture::Entries(*panel.lstLaps), all); // the selector displayed every lap
        QCOMPARE(Fixture::Entries(*panel.lstChannels),
                 (QStringList{"Steering", "Throttle", "RPM", "Speed", "GForceX*100", "GForceY*100"}));
    }

    // Removing sessions renumbers the rest from 1 and sets the counter to one past the last number
    // in use.
    void closingSessionsRenumbers() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Load("Final.CDR");
        frmEnvironment& panel = f.Panel();
        panel.lstSessions->clearSelection();
        // Row 0 is Qualifying, so Final moves from number 2 to number 1, and so do the labels of
        // all its laps.
        panel.lstSessions->Selected(0, true);
        panel.cmdRemoveSessions->click();
        QCOMPARE(Fixture::Entries(*panel.lstSessions), QStringList{"Session: 1 - Final.CDR"});
        for (const QStringList& entries :
             {Fixture::Entries(*panel.lstLaps), Fixture::Entries(*panel.lstAllLaps)})
            for (const QString& entry : entries)
                QVERIFY2(entry.startsWith("Session: 1 Lap: "), qPrintable(entry));
        // One session remains, so the next load gets number 2, as the following check shows.
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(2));
        f.Load("Qualifying.CDR");
        QCOMPARE(Fixture::Entries(*panel.lstSessions).last(), QStringLiteral("Session: 2 - Qualifying.CDR"));

        // Both rows are selected. Removing them empties both lists and sets the counter back to 1.
        panel.lstSessions->Selected(0, true);
        panel.lstSessions->Selected(1, true);
        panel.cmdRemoveSessions->click();
        QVERIFY(Fixture::Entries(*panel.lstSessions).isEmpty());
        QVERIFY(Fixture::Entries(*panel.lstLaps).isEmpty());
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(1));

        // The channels met stay on offer after their sessions (and files' bytes) are gone.
        panel.cmdDisplayChannels->click();
        frmDisplayChannels& dialog = f.window->dialogs.displayChannels;
        const QStringList offered =
            Fixture::Entries(*dialog.lstAvailableChannels) + Fixture::Entries(*dialog.lstDisplayedChannels);
        // Milliseconds is not among the channels the panel listed after loading, yet it is still
        // offered once every session is closed.
        for (const char* name : {"Steering", "GForceY*100", "Milliseconds"})
            QVERIFY2(offered.contains(QLatin1String(name)), name);
    }

    // A file that is not a session: one box that says why, nothing written into it, no number
    // used, and no dialog after the box.
    void failedLoadsSayWhyAndUseNoNumber_data() {
        // Each row gives file bytes and a part the second line of the box must contain. An empty
        // reason matches any text, because QString::contains with an empty string is true.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("five lines") << QByteArray("P\r\nH\r\nA B\r\n1 2\r\n3 4\r\n") << "5 lines";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("no names line") << QByteArray("P\r\nH\r\n\r\n1 2\r\n") << "";
        // Twenty comma-separated rows whose third field steps by 100. The expected reason mentions
        // time stamps.
        QByteArray commas("P\r\nH\r\nSteering,Throttle,Milliseconds\r\n");
        for (int i = 0; i < 20; ++i)
            commas += "1,2," + QByteArray::number(i * 100) + "\r\n";
        QTest::newRow("comma separated") << commas << "time stamps";
    }
    void failedLoadsSayWhyAndUseNoNumber() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Fixture f;
        const auto path = f.sessions / "Bad.CDR";
        TestSupport::WriteBytes(path, bytes.toStdString());
        f.Load("Bad.CDR");
        QCOMPARE(f.boxes.size(), std::size_t(1));
        QCOMPARE(f.boxes[0].icon, MessageIcon::Critical);
        QCOMPARE(f.boxes[0].title, QStringLiteral("Korvane"));
        // The box text is exactly two lines: the failing path, then the reason.
        const QStringList lines = f.boxes[0].text.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString::fromStdString("Error - Failed to open file: " + path.string()));
        QVERIFY2(lines[1].contains(reason), qPrintable(lines[1]));
        // A failed load shows no lap dialog, leaves the file's bytes as they were, and keeps the
        // counter at 1. The next good load therefore becomes session 1.
        QCOMPARE(f.lapTimesShown + f.startRowShown + f.selectorShown, 0);
        QCOMPARE(TestSupport::ReadBytes(path), bytes.toStdString());
        QCOMPARE(f.Environment().SessionIdCounter(), std::int16_t(1));
        f.Load("Qualifying.CDR");
        QCOMPARE(Fixture::Entries(*f.Panel().lstSessions), QStringList{"Session: 1 - Qualifying.CDR"});
    }

    // Folders named in French and Cyrillic: a session loads from one, the other is kept as the
    // source folder byte for byte, and both still work after a restart.
    void nonAsciiPaths() {
        Fixture f;
        // u8path reads the UTF-8 literals as UTF-8 on every platform.
        const auto french = f.folder.Path() / std::filesystem::u8path("Sessions-été");
        const auto cyrillic = f.folder.Path() / std::filesystem::u8path("Заезды Ж");
        std::filesystem::create_directories(french);
        std::filesystem::create_directories(cyrillic);
        std::filesystem::copy_file(f.sessions / "Qualifying.CDR",
                                   french / std::filesystem::u8path("Квал-é.CDR"));
        f.filesToOpen.push_back(french / std::filesystem::u8path("Квал-é.CDR"));
        f.Panel().cmdLoadData->click();
        QVERIFY(f.boxes.empty());
        QCOMPARE(Fixture::Entries(*f.Panel().lstSessions),
                 QStringList{QStringLiteral("Session: 1 - Квал-é.CDR")});

        QString offered;
        // The handler records the folder offered as the starting point and answers with the
        // Cyrillic folder. After the restart, the same record shows what was read back from the
        // settings.
        Platform::SetBrowseFolderHandler([&](const QString&, const QString&, const QString& initial) {
            offered = initial;
            return std::optional<QString>(QString::fromStdString(cyrillic.string()));
        });
        f.Panel().BrowseSourceDir();
        // The settings file must hold the chosen path byte for byte on a CRLF-ended SourcePath
        // line.
        QVERIFY(TestSupport::ReadBytes(f.folder.File("AppConfig.cfg"))
                    .find("SourcePath=" + cyrillic.string() + "\r\n") != std::string::npos);
        QCOMPARE(f.window->StatusBar1->Panel(2).text(), QString::fromStdString(cyrillic.string() + " "));

        // The old window is destroyed before the new one reads the same program folder, as a
        // restart would do.
        f.window.reset(); // restart
        f.window = std::make_unique<frmEnvironmentMDI>(f.folder.Path());
        f.window->Start();
        f.Panel().BrowseSourceDir();
        Platform::SetBrowseFolderHandler({});
        QCOMPARE(offered, QString::fromStdString(cyrillic.string()));
        f.filesToOpen.push_back(french / std::filesystem::u8path("Квал-é.CDR"));
        f.Panel().cmdLoadData->click();
        QVERIFY(f.boxes.empty());
        QCOMPARE(f.Environment().Sessions().Count(), std::size_t(1));
    }

    // A long file is read while the window goes on: the status bar shows the read's progress, the
    // event loop keeps turning, and Escape stops the read. Nothing is loaded and nothing written;
    // the next load of the same file works.
    void loadKeepsTheWindowAliveAndEscapeCancels() {
        Fixture f;
        const std::string sample = TestSupport::ReadBytes(f.sessions / "Qualifying.CDR");
        // The header is everything in the sample before this data line.
        const std::size_t samples = sample.find("0 0 16 0.0 0 -2 0\r\n");
        std::string bytes = sample.substr(0, samples);
        // The loop appends synthetic rows until the file reaches 100 << 20 = 104857600 bytes.
        // Reserving that size up front saves repeated reallocation while it grows.
        bytes.reserve(std::size_t(100) << 20);
        for (std::int64_t stamp = 0; bytes.size() < (std::size_t(100) << 20); stamp += 10)
            bytes += "12 55 18000 41.5 -35 112 " + std::to_string(stamp) + "\r\n";
        // The sample's tail from "[Korvane]" onward is kept after the synthetic rows.
        bytes += sample.substr(sample.find("[Korvane]"));
        const auto path = f.sessions / "Long.CDR";
        TestSupport::WriteBytes(path, bytes);

        int turns = 0;
        bool barSeen = false;
        QTimer watcher;
        // The 1 ms timer can fire only while the event loop turns during the load, because the
        // click does not return before the load ends. The first time a progress bar appears,
        // Escape is pressed once.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            ++turns;
            const auto bars = f.window->statusBar()->findChildren<QProgressBar*>();
            if (!bars.isEmpty() && !barSeen) {
                barSeen = true;
                QTest::keyClick(f.window.get(), Qt::Key_Escape);
            }
        });
        watcher.start(1);
        f.filesToOpen.push_back(path);
        f.Panel().cmdLoadData->click();
        watcher.stop();

        QVERIFY2(barSeen, "no progress bar while reading");
        // At least one turn of the loop took place while the read was running.
        QVERIFY(turns >= 1);
        QCOMPARE(f.Environment().Sessions().Count(), std::size_t(0));
        QVERIFY(f.boxes.empty());
        QCOMPARE(f.selectorShown, 0);
        // A cancelled load leaves a "Load cancelled: " status message, no progress bar, no session
        // and the file unchanged.
        QVERIFY(f.window->statusBar()->currentMessage().startsWith("Load cancelled: "));
        QVERIFY(f.window->statusBar()->findChildren<QProgressBar*>().isEmpty());
        QVERIFY(TestSupport::ReadBytes(path) == bytes);

        // The next load of the same file completes after the cancel.
        f.filesToOpen.push_back(path);
        f.Panel().cmdLoadData->click();
        QCOMPARE(f.Environment().Sessions().Count(), std::size_t(1));
    }

    // File ▸ Save As writes the chosen session's file, lap settings included, under the new name,
    // asks before replacing a file, and loads nothing.
    void saveAsCopiesTheSession() {
        Fixture f;
        f.Load("Qualifying.CDR");
        // The fixture's answers write lap settings into Practice1 during this load, so the copy
        // made by Save As must include the [Korvane] section.
        f.Load("Practice1.CDR"); // lap settings written now
        const std::string practice = TestSupport::ReadBytes(f.sessions / "Practice1.CDR");
        QVERIFY(practice.find("[Korvane]") != std::string::npos);
        const auto save = [&](const QString& name, bool replace) {
            // The message box answer is created inside the Save As answer, so it is live while
            // Save runs. With replace false it clicks nothing; the first name does not exist yet,
            // so no question is expected.
            const TestSupport::ModalAnswer<frmSaveAs> answer([&, name, replace](frmSaveAs& dialog) {
                // Row 1 of the dialog's session list is Practice1, the second session loaded.
                dialog.lstSessions->SelectOnly({1});
                dialog.txtFilename->setText(name);
                // The question comes up inside Save: answer it when it shows.
                const TestSupport::ModalAnswer<QMessageBox> yes([replace](QMessageBox& box) {
                    if (replace)
                        box.button(QMessageBox::Yes)->click();
                });
                dialog.cmsSaveAs->click();
            });
            f.window->mnuSaveAs->trigger();
        };
        save(QStringLiteral("Copie-é.CDR"), false);
        QCOMPARE(TestSupport::ReadBytes(f.sessions / std::filesystem::u8path("Copie-é.CDR")), practice);
        // Old.CDR now exists, so saving under that name asks first. The Yes answer lets it be
        // replaced with Practice1's bytes.
        TestSupport::WriteBytes(f.sessions / "Old.CDR", "old");
        save(QStringLiteral("Old.CDR"), true);
        QCOMPARE(TestSupport::ReadBytes(f.sessions / "Old.CDR"), practice);
        // Save As loads nothing, so the two loaded sessions stay the only ones.
        QCOMPARE(f.Environment().Sessions().Count(), std::size_t(2));
        QVERIFY(f.boxes.empty());
    }

    void lapTimesAndStartRowAreWrittenIntoTheFile() {
        Fixture f;
        const std::string original = TestSupport::ReadBytes(f.sessions / "Practice1.CDR");
        f.Load("Practice1.CDR");
        QCOMPARE(f.lapTimesShown, 1);
        QCOMPARE(f.startRowShown, 1);
        // The settings are appended after the original bytes, each lap time followed by a space,
        // and the start row is the fixture's 106.
        QCOMPARE(TestSupport::ReadBytes(f.sessions / "Practice1.CDR"),
                 original + "[Korvane]\r\nLapTimes=14.92 15.41 14.94 \r\nLapsStartRow=106\r\n");
        // Three typed times give four laps, lap 0 included.
        QCOMPARE(f.Environment().Sessions().Item(1)->Laps().Count(), std::size_t(4));
    }

    void lapClicksDrawTheSelectedLaps() {
        Fixture f;
        f.Load("Qualifying.CDR");
        frmEnvironment& panel = f.Panel();
        // Selecting rows draws at once. The laps go into the active graph in list order, whatever
        // order they were selected in.
        panel.lstChannels->Selected(2, true); // RPM
        panel.lstLaps->Selected(3, true);     // lap 3
        panel.lstLaps->Selected(1, true);     // lap 1
        CGraph& graph = f.Environment().GraphManager().GetActiveGraph();
        QCOMPARE(graph.LapSet().Count(), std::size_t(2));
        QCOMPARE(graph.LapSet().Item(1)->LapNumber(), std::int16_t(1)); // list order, not click order
        QCOMPARE(graph.LapSet().Item(2)->LapNumber(), std::int16_t(3));
        CChartControl& chart = graph.GraphForm()->MSChart1();
        // One channel over two laps gives two chart columns. Column(2) picks the second column,
        // whose label ColumnLabel then reads.
        QCOMPARE(chart.ColumnCount(), 2);
        chart.Column(2);
        QCOMPARE(chart.ColumnLabel(), QStringLiteral("Session: 1 - Lap: 3 - RPM"));

        // With every graph closed, the next click makes a new graph and draws into it.
        f.Environment().GraphManager().CloseAllGraphs();
        // Lap 1 is still selected, so deselecting lap 3 redraws one lap, into a new graph
        // captioned "Graph - 1".
        panel.lstLaps->Selected(3, false);
        CGraph& fresh = f.Environment().GraphManager().GetActiveGraph();
        QCOMPARE(fresh.GraphForm()->Caption(), QStringLiteral("Graph - 1"));
        QCOMPARE(fresh.LapSet().Count(), std::size_t(1));
    }

    void lapsSelectorCancelKeepsTheLapsList() {
        Fixture f;
        f.Load("Qualifying.CDR");
        const QStringList before = Fixture::Entries(*f.Panel().lstLaps);
        // Cancelling the selector keeps the visible laps list, while the all-laps list still takes
        // Final's laps.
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
        // A second click only brings the open dialog forward, so the available count stays the
        // same.
        f.Panel().cmdDisplayChannels->click(); // brings the open dialog forward, adds nothing
        QCOMPARE(dialog.lstAvailableChannels->ListCount(), available);
        auto chosen = std::make_shared<ChannelNameCollection>();
        chosen->Add("Speed", "Speed");
        chosen->Add("RPM", "RPM");
        // Setting the collection refills the panel list in the chosen order and writes it to the
        // settings file, each name followed by a space. The settings then hold this very shared
        // object.
        f.Environment().DisplayChannelsCollection(chosen);
        QCOMPARE(Fixture::Entries(*f.Panel().lstChannels), (QStringList{"Speed", "RPM"}));
        QVERIFY(
            TestSupport::ReadBytes(f.folder.File("AppConfig.cfg")).find("DisplayChannels=Speed RPM \r\n") !=
            std::string::npos);
        QVERIFY(f.Environment().AppSettings().DisplayChannelsCollection() == chosen);
    }

    // The display channels dialog closes with the panel: a choice can never go to an
    // environment that is gone.
    void displayChannelsDialogClosesWithThePanel() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Panel().cmdDisplayChannels->click();
        frmDisplayChannels& dialog = f.window->dialogs.displayChannels;
        QVERIFY(dialog.IsOpen());
        f.window->mnuEnvironmentClose->trigger();
        // Delivering the queued deferred deletes now destroys the closed panel at once, so the
        // checks below see it gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dialog.IsOpen());
        QVERIFY(f.window->Panel() == nullptr);
        f.window->mnuEnvironmentShow->trigger();
        f.Panel().cmdDisplayChannels->click();
        // After the panel is shown again, the dialog opens afresh for the new panel.
        QVERIFY(dialog.IsOpen()); // a fresh dialog, bound to the new panel
        dialog.lstDisplayedChannels->Selected(0, true);
        dialog.cmdRemoveChannels->click();
        dialog.cmdSave->click();
        // Removing one of the six displayed channels and saving leaves five in the new panel's
        // list.
        QCOMPARE(Fixture::Entries(*f.Panel().lstChannels).size(), 5);
    }

    void startUpWithoutSettingsFile() {
        // Without a settings file, start-up shows one critical "Application Error" box, still
        // makes a graph, and still loads sessions. The channel list stays empty because no display
        // channels are stored.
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
        // Closing and showing the panel gives a new environment: no sessions, and the counter back
        // at 1.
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
        // Load Session with the panel closed first shows a fresh panel, so Qualifying becomes
        // session 1 again.
        f.window->mnuLoadSession->trigger();
        QCOMPARE(Fixture::Entries(*f.Panel().lstSessions), QStringList{"Session: 1 - Qualifying.CDR"});
    }

    void openersAskForExactlyOneSession() {
        Fixture f;
        f.Load("Qualifying.CDR");
        f.Load("Final.CDR");
        f.Panel().lstSessions->clearSelection();
        // With no session selected, the lap times button shows the first box. With two selected,
        // the start row button shows the second box, and neither opens a dialog.
        f.Panel().cmdSetLapTimes->click();
        f.Panel().lstSessions->Selected(0, true);
        f.Panel().lstSessions->Selected(1, true);
        f.Panel().cmdSetLapsStartRow->click();
        QCOMPARE(f.boxes.size(), std::size_t(2));
        QCOMPARE(f.boxes[0].text, QStringLiteral("Please select a Session to set lap times"));
        QCOMPARE(f.boxes[0].icon, MessageIcon::Exclamation);
        QCOMPARE(f.boxes[1].text,
                 QStringLiteral("Please select one Session at a time to set laps start row"));
        // The single showing counted here is Final's start row dialog during its load.
        QCOMPARE(f.lapTimesShown + f.startRowShown, 1); // only Final's load asked
    }
};

KORVANE_TEST_MAIN(TestEnvironment)
#include "tst_Environment.moc"
