// Laps compared over distance in the whole program, under a real X server: a session loaded
// through the real file dialog, Tools ▸ Graph ▸ X Axis ▸ Distance chosen, two laps of Speed drawn,
// and the time each lap lost against the fastest read at a cursor.
#include "dialogs/CListBox.h"
#include "dialogs/frmLapsSelector.h"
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

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QtTest>
#include <qcustomplot.h>

namespace {

using TestSupport::AnswerNext;

// With KORVANE_SCREENSHOT_DIR set, the window is saved there under the name.
void Screenshot(QWidget& window, const char* name) {
    const QByteArray folder = qgetenv("KORVANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QTest::qWait(300); // let queued replots paint
    window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QString::fromLatin1(name));
}

void ClickEntry(CListBox& list, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    list.scrollToItem(list.item(index));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      list.visualItemRect(list.item(index)).center());
}

} // namespace

class TestDistanceDelta : public QObject {
    Q_OBJECT
private slots:
    void twoLapsOverDistance() {
        TestSupport::ScratchFolder folder;
        const auto sessions = folder.Path() / "sessions";
        std::filesystem::create_directories(sessions);
        std::filesystem::copy_file(std::filesystem::path(KORVANE_SAMPLES_DIR) / "Qualifying.CDR",
                                   sessions / "Qualifying.CDR");
        TestSupport::WriteSettings(folder.Path(), sessions);

        frmEnvironmentMDI mainWindow(folder.Path());
        mainWindow.Start();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        frmEnvironment& panel = *mainWindow.Panel();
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
        QVERIFY(panel.lstLaps->ListCount() >= 3);

        mainWindow.mnuXAxisDistance->trigger();
        QVERIFY(mainWindow.mnuXAxisDistance->isChecked());
        QVERIFY(TestSupport::ReadBytes(folder.File("AppConfig.cfg")).find("XAxis=Distance") !=
                std::string::npos);

        // Speed, laps 1 and 2.
        ClickEntry(*panel.lstChannels, 3);
        ClickEntry(*panel.lstLaps, 1);
        ClickEntry(*panel.lstLaps, 2, Qt::ControlModifier);
        CGraph& graph = panel.clsEnvironment->GraphManager().GetActiveGraph();
        QCOMPARE(graph.ChannelSet(), QStringList{QStringLiteral("Speed")});
        QCOMPARE(graph.LapSet().Count(), std::size_t(2));
        CChartControl& chart = graph.GraphForm()->MSChart1();
        QCOMPARE(chart.AxisTitle(0), QStringLiteral("Metres"));
        QCOMPARE(chart.PaneCount(), 2); // Speed, Δ time
        QVERIFY(graph.ReferenceLap().has_value());

        // A cursor part way round: the readout gives the distance and each lap's Δ there.
        QCustomPlot* plot = chart.Plot();
        QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, plot->axisRect()->rect().center());
        QTRY_VERIFY(chart.Readout()->isVisible());
        QCOMPARE(chart.ReadoutRows().size(), std::size_t(4));
        QCOMPARE(chart.ReadoutRows().at(3).channel, QStringLiteral("Δ time"));
        QVERIFY(chart.ReadoutRows().at(3).reading.first.has_value());
        QVERIFY(chart.ReadoutRows().at(2).reading.first.has_value());
        if (auto* window = dynamic_cast<QWidget*>(graph.GraphForm()))
            Screenshot(*window, "distance-delta.png");
    }
};

KORVANE_TEST_MAIN(TestDistanceDelta)

#include "tst_DistanceDelta.moc"
