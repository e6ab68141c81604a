// The whole program as a racer uses it, under a real X server: the main window started as
// main.cpp starts it, a sample session loaded through the real file dialog, the lap dialogs and
// the laps selector answered, laps and channels picked in the panel, the chart zoomed with the
// wheel and read out at two cursors, a traction circle drawn, and the graph type and line width
// changed from the Tools menu.
#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/frmLapTimes.h"
#include "dialogs/frmLapsSelector.h"
#include "dialogs/frmLapsStartRow.h"
#include "dialogs/frmSetProperty.h"
#include "environment/CEnvironment.h"
#include "environment/frmEnvironment.h"
#include "environment/frmEnvironmentMDI.h"
#include "graphs/CChartControl.h"
#include "graphs/CGraph.h"
#include "graphs/CGraphManager.h"
#include "graphs/IGraphWindow.h"
#include "support/ModalAnswer.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstdio>
#include <functional>
#include <qcustomplot.h>

namespace {

using TestSupport::AnswerNext;

// With KORVANE_SCREENSHOT_DIR set, the screen is saved there under the name (for the docs).
void Screenshot(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("KORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(300); // let queued replots paint
    window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}

// A list box or a row list.
template <typename List>
void ClickEntry(List& list, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    list.scrollToItem(list.item(index));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      list.visualItemRect(list.item(index)).center());
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void racerSession() {
        TestSupport::ScratchFolder folder;
        const auto sessions = folder.Path() / std::filesystem::u8path("sessions-été Ж");
        std::filesystem::create_directories(sessions);
        const auto session = sessions / "Practice1.CDR";
        std::filesystem::copy_file(std::filesystem::path(KORVANE_SAMPLES_DIR) / "Practice1.CDR", session);
        const std::string original = TestSupport::ReadBytes(session);
        TestSupport::WriteSettings(folder.Path(), sessions);

        frmEnvironmentMDI mainWindow(folder.Path());
        mainWindow.Start();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        frmEnvironment& panel = *mainWindow.Panel();

        // The file dialog: type the file name, press Enter.
        AnswerNext<QFileDialog>([&](QFileDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            QCOMPARE(QDir(dialog.directory()).absolutePath(), QString::fromStdString(sessions.string()));
            QTest::keyClicks(name, QStringLiteral("Practice1.CDR"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        // The lap times dialog, then the laps start row dialog, then the laps selector.
        AnswerNext<frmLapTimes>([&](frmLapTimes& dialog) {
            for (const char* time : {"14.92", "15.41", "14.94", "15.01"}) {
                QTest::keyClicks(dialog.txtNewLap, QString::fromLatin1(time));
                QTest::keyClick(dialog.txtNewLap, Qt::Key_Return);
            }
            Screenshot(dialog, "lap-times-dialog.png");
            AnswerNext<frmLapsStartRow>([&](frmLapsStartRow& startRow) {
                ClickEntry(*startRow.lstSelectStartRow, 106);
                Screenshot(startRow, "laps-start-row-dialog.png");
                AnswerNext<frmLapsSelector>([](frmLapsSelector& selector) {
                    QTest::mouseClick(selector.cmdAddAllLaps, Qt::LeftButton);
                    QTest::mouseClick(selector.cmdOK, Qt::LeftButton);
                });
                QTest::mouseClick(startRow.cmdSaveLapsStart, Qt::LeftButton);
            });
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(panel.cmdLoadData, Qt::LeftButton);

        QCOMPARE(panel.lstSessions->ListCount(), 1);
        QCOMPARE(panel.lstSessions->List(0), std::string("Session: 1 - Practice1.CDR"));
        QCOMPARE(panel.lstLaps->ListCount(), 5); // lap 0 and four laps
        QCOMPARE(panel.lstLaps->List(2), std::string("Session: 1 Lap: 2 - 15.41s"));
        QCOMPARE(TestSupport::ReadBytes(session),
                 original + "[Korvane]\r\nLapTimes=14.92 15.41 14.94 15.01 \r\nLapsStartRow=106\r\n");

        // Channels RPM and Speed, then laps 1 and 3.
        ClickEntry(*panel.lstChannels, 2);
        ClickEntry(*panel.lstChannels, 3, Qt::ControlModifier);
        ClickEntry(*panel.lstLaps, 1);
        ClickEntry(*panel.lstLaps, 3, Qt::ControlModifier);
        CGraph& graph = panel.clsEnvironment->GraphManager().GetActiveGraph();
        CChartControl& chart = graph.GraphForm()->MSChart1();
        QCOMPARE(chart.ColumnCount(), 4);
        const QStringList expected{"Session: 1 - Lap: 1 - RPM", "Session: 1 - Lap: 1 - Speed",
                                   "Session: 1 - Lap: 3 - RPM", "Session: 1 - Lap: 3 - Speed"};
        for (int column = 1; column <= 4; ++column) {
            chart.Column(column);
            QCOMPARE(chart.ColumnLabel(), expected[column - 1]);
        }
        QVERIFY(chart.RowCount() >= 149 && chart.RowCount() <= 151); // about 15 s at 10 samples a second
        chart.Row(10);
        QCOMPARE(chart.RowLabel(), QLocale::system().toString(1.0, 'f', 1));

        Screenshot(mainWindow, "main-window.png");

        // The wheel over the chart zooms its time axis round the pointer; a click puts a cursor
        // there, read out beside the chart for every series; Shift+click adds a second one.
        QCustomPlot* plot = chart.Plot();
        const auto [low, high] = chart.TimeRange();
        const QPoint middle = plot->axisRect()->rect().center();
        QWheelEvent wheel(middle, plot->mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(plot, &wheel);
        const auto [zoomedLow, zoomedHigh] = chart.TimeRange();
        QVERIFY(zoomedHigh - zoomedLow < (high - low) * 0.7);
        QVERIFY(zoomedLow > low && zoomedHigh < high);
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, middle - QPoint(120, 0));
        QTRY_VERIFY(chart.Readout()->isVisible());
        QCOMPARE(chart.ReadoutRows().size(), std::size_t(4));
        QTest::qWait(50);
        QTest::mouseClick(plot, Qt::LeftButton, Qt::ShiftModifier, plot->axisRect()->rect().center());
        QVERIFY(chart.CursorTime(2).has_value());
        Screenshot(mainWindow, "cursor-readout.png");
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Escape, Qt::Key_Home})
            QTest::keyClick(plot, key);
        QCOMPARE(chart.TimeRange(), std::make_pair(low, high));

        // The traction circle of the same laps.
        QTest::mouseClick(panel.cmdTractionCircle, Qt::LeftButton);
        QCOMPARE(panel.cmdTractionCircle->text(), QStringLiteral("Update Traction Circle"));
        CGraph& circle = panel.clsEnvironment->GraphManager().GetActiveTractionCircleGraph();
        QCOMPARE(circle.LapSet().Count(), std::size_t(2));
        QCOMPARE(circle.GraphForm()->MSChart1().SeriesCount(), 2);
        Screenshot(mainWindow, "traction-circle.png");

        // Tools: the graph type "XY Plot", then line thickness 3, on the active graph.
        panel.clsEnvironment->GraphManager().SetGraphIdActive(1);
        // Tools, Graph type: the entry of that list, saved.
        const auto chooseGraphType = [&mainWindow](int entry) {
            AnswerNext<frmSetProperty>([entry](frmSetProperty& dialog) {
                ClickEntry(*dialog.lstPropertyValue, entry);
                QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
            });
            mainWindow.mnuGraphType->trigger();
        };
        chooseGraphType(6);
        QCOMPARE(graph.ChartType(), std::int16_t(16));
        Screenshot(mainWindow, "xy-plot.png");
        AnswerNext<frmSetProperty>([](frmSetProperty& dialog) {
            ClickEntry(*dialog.lstPropertyValue, 2);
            QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
        });
        mainWindow.mnuLineWidth->trigger();
        QCOMPARE(graph.LineWidth(), std::int16_t(40));
        const std::string stored = TestSupport::ReadBytes(folder.File("AppConfig.cfg"));
        QVERIFY(stored.find("GraphType=7\r\n") != std::string::npos);
        QVERIFY(stored.find("LineWidthGraph=3\r\n") != std::string::npos);

        // And a chart with depth: "3d Line".
        chooseGraphType(1);
        QCOMPARE(graph.ChartType(), std::int16_t(2));
        Screenshot(mainWindow, "3d-line.png");

        // "2d Area": every lap's face filled down to the floor in each pane, so the laps' colours
        // cover much of the chart where thin lines cover little.
        const auto colouredShare = [&chart] {
            QCoreApplication::processEvents();
            const QImage image = chart.grab().toImage();
            int coloured = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    coloured += QColor(image.pixel(x, y)).hsvSaturation() > 60 ? 1 : 0;
            return static_cast<double>(coloured) / (image.width() * image.height());
        };
        const double lines = colouredShare();
        chooseGraphType(4);
        QCOMPARE(graph.ChartType(), std::int16_t(5));
        QCOMPARE(chart.PaneCount(), 2);
        const double areas = colouredShare();
        QVERIFY2(areas > 0.2 && areas > 2 * lines, qPrintable(QString::number(areas)));
        Screenshot(mainWindow, "2d-area.png");
        chooseGraphType(1);
        QCOMPARE(graph.ChartType(), std::int16_t(2));

        // A second session, and a new graph with one lap of each session.
        std::filesystem::copy_file(std::filesystem::path(KORVANE_SAMPLES_DIR) / "Qualifying.CDR",
                                   sessions / "Qualifying.CDR");
        AnswerNext<QFileDialog>([](QFileDialog& dialog) {
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QTest::keyClicks(name, QStringLiteral("Qualifying.CDR"));
            QTest::keyClick(name, Qt::Key_Return);
            AnswerNext<frmLapsSelector>([](frmLapsSelector& selector) {
                QTest::mouseClick(selector.cmdAddAllLaps, Qt::LeftButton);
                QTest::mouseClick(selector.cmdOK, Qt::LeftButton);
            });
        });
        QTest::mouseClick(panel.cmdLoadData, Qt::LeftButton);
        QCOMPARE(panel.lstSessions->List(1), std::string("Session: 2 - Qualifying.CDR"));
        QTest::mouseClick(panel.cmdCreateNewGraph, Qt::LeftButton);
        ClickEntry(*panel.lstChannels, 2);
        ClickEntry(*panel.lstLaps, 2);
        ClickEntry(*panel.lstLaps, 7, Qt::ControlModifier); // session 2, lap 2
        CGraph& second = panel.clsEnvironment->GraphManager().GetActiveGraph();
        QCOMPARE(second.GraphForm()->Caption(), QStringLiteral("Graph - 2"));
        QCOMPARE(second.LapSet().Count(), std::size_t(2));
        QCOMPARE(second.LapSet().Item(2)->SessionNumber(), std::int16_t(2));
        Screenshot(mainWindow, "two-sessions.png");

        // Back to graph 1: the lists show its laps and channels, then graph 2's again.
        const auto selected = [](const CListBox& list) {
            std::vector<std::string> entries;
            CListManager().ListBoxSelectedItems(list, entries);
            return entries;
        };
        mainWindow.mdiArea->setActiveSubWindow(dynamic_cast<QMdiSubWindow*>(graph.GraphForm()));
        QCOMPARE(selected(*panel.lstChannels), (std::vector<std::string>{"RPM", "Speed"}));
        QCOMPARE(selected(*panel.lstLaps),
                 (std::vector<std::string>{panel.lstLaps->List(1), panel.lstLaps->List(3)}));
        mainWindow.mdiArea->setActiveSubWindow(dynamic_cast<QMdiSubWindow*>(second.GraphForm()));
        QCOMPARE(selected(*panel.lstChannels), std::vector<std::string>{"RPM"});
        QCOMPARE(selected(*panel.lstLaps),
                 (std::vector<std::string>{panel.lstLaps->List(2), panel.lstLaps->List(7)}));

        // The lap statistics of both sessions.
        mainWindow.mnuLapStatistics->trigger();
        QVERIFY(panel.LapStatisticsWindow() != nullptr);
        Screenshot(mainWindow, "lap-statistics.png");

        // Nothing else was written into the session file.
        QCOMPARE(TestSupport::ReadBytes(session),
                 original + "[Korvane]\r\nLapTimes=14.92 15.41 14.94 15.01 \r\nLapsStartRow=106\r\n");
    }

    // The keyboard reaches every window, Ctrl+W closes chart windows only, F1 opens the help, every
    // menu has an access key, and a screen reader finds the main controls by name.
    void keyboardAndScreenReader() {
        TestSupport::ScratchFolder folder;
        TestSupport::WriteSettings(folder.Path(), KORVANE_SAMPLES_DIR);
        frmEnvironmentMDI mainWindow(folder.Path());
        mainWindow.Start();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        frmEnvironment& panel = *mainWindow.Panel();
        QTest::mouseClick(panel.cmdCreateNewGraph, Qt::LeftButton);
        QTest::mouseClick(panel.cmdCreateNewGraph, Qt::LeftButton);
        QApplication::setActiveWindow(&mainWindow);
        const auto press = [&](QKeyCombination keys) {
            QTest::keyClick(mainWindow.windowHandle(), keys.key(), keys.keyboardModifiers());
            QCoreApplication::processEvents();
        };

        QSet<QString> reached;
        for (int i = 0; i < 4; ++i) {
            press(Qt::CTRL | Qt::Key_Tab);
            reached << mainWindow.mdiArea->activeSubWindow()->windowTitle();
        }
        QCOMPARE(reached, (QSet<QString>{"Environment", "Graph - 1", "Graph - 2", "Graph - 3"}));
        press(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab);
        QVERIFY(mainWindow.mdiArea->activeSubWindow() != nullptr);

        while (mainWindow.mdiArea->activeSubWindow()->windowTitle() != "Graph - 3")
            press(Qt::CTRL | Qt::Key_Tab);
        press(Qt::CTRL | Qt::Key_W);
        QCOMPARE(panel.clsEnvironment->GraphManager().GraphCollection().Count(), std::size_t(2));
        while (mainWindow.mdiArea->activeSubWindow()->windowTitle() != "Environment")
            press(Qt::CTRL | Qt::Key_Tab);
        press(Qt::CTRL | Qt::Key_W); // not a chart window: stays
        QVERIFY(mainWindow.Panel() != nullptr && mainWindow.Panel()->isVisible());

        press(QKeyCombination(Qt::Key_F1));
        QTRY_VERIFY([] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible() && window->windowTitle() == "Using Korvane")
                    return true;
            return false;
        }());

        for (QMenu* menu : {mainWindow.mnuFile, mainWindow.mnuEdit, mainWindow.mnuView, mainWindow.mnuTools,
                            mainWindow.mnuWindow, mainWindow.mnuHelp})
            QVERIFY2(menu->title().contains(QLatin1Char('&')), qPrintable(menu->title()));

        // The accessibility tree, as a screen reader walks it.
        QStringList names;
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
            if (!node || depth > 40)
                return;
            if (!node->text(QAccessible::Name).isEmpty())
                names << QStringLiteral("%1:%2").arg(node->role()).arg(node->text(QAccessible::Name));
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(&mainWindow), 0);
        for (const auto& [role, name] :
             std::vector<std::pair<QAccessible::Role, QString>>{{QAccessible::List, "Sessions"},
                                                                {QAccessible::List, "Laps"},
                                                                {QAccessible::List, "Channels"},
                                                                {QAccessible::Button, "Load Session"}})
            QVERIFY2(names.contains(QStringLiteral("%1:%2").arg(role).arg(name)), qPrintable(name));
        QVERIFY2(names.filter(QRegularExpression(":Graph 1$")).size() == 1, qPrintable(names.join(", ")));
        QVERIFY(names.filter(QRegularExpression(":Traction Circle 1$")).size() == 1);
    }

    // File ▸ Exit and Ctrl+Q end the program: the event loop returns and the process exits 0.
    void exitEndsTheProcess_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("File, Exit") << "menu";
        QTest::newRow("Ctrl+Q") << "key";
    }
    void exitEndsTheProcess() {
        QFETCH(QString, how);
        TestSupport::ScratchFolder folder;
        TestSupport::WriteSettings(folder.Path(), KORVANE_SAMPLES_DIR);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KORVANE_E2E_PROGRAM_FOLDER"),
                           QString::fromStdString(folder.Path().string()));
        environment.insert(QStringLiteral("KORVANE_E2E_EXIT_BY"), how);
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("tst_EndToEnd")});
        QVERIFY(program.waitForStarted());
        QVERIFY2(program.waitForFinished(60000), "the program was still running a minute after Exit");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(program.readAllStandardOutput().contains("exit chosen"), "the window never showed");
    }
};

// The program as main.cpp runs it, in a process of its own, ended from its own menu or keyboard.
int RunProgramAndExit(int argc, char* argv[]) {
    QApplication app(argc, argv);
    frmEnvironmentMDI mainWindow(std::filesystem::path(qgetenv("KORVANE_E2E_PROGRAM_FOLDER").toStdString()));
    mainWindow.Start();
    const bool byKey = qgetenv("KORVANE_E2E_EXIT_BY") == "key";
    QTimer::singleShot(0, [&] {
        if (!QTest::qWaitForWindowExposed(&mainWindow))
            return;
        std::fputs("exit chosen\n", stdout);
        std::fflush(stdout);
        if (byKey) {
            // Through the window system's key path, where shortcuts are matched.
            QApplication::setActiveWindow(&mainWindow);
            QTest::keyClick(mainWindow.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        } else {
            mainWindow.mnuExit->trigger();
        }
    });
    return QApplication::exec();
}

int RunEndToEnd(int argc, char* argv[]) {
    if (qEnvironmentVariableIsSet("KORVANE_E2E_PROGRAM_FOLDER"))
        return RunProgramAndExit(argc, argv);
    QApplication app(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

KORVANE_TEST_ENTRY(RunEndToEnd)

#include "tst_EndToEnd.moc"
