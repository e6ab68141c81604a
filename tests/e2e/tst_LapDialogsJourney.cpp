// A racer's first load of a session without lap settings, under a real X server: the lap times
// from Detect or pasted from the timing sheet, OK, the proposed row taken and saved. The laps list
// shows a lap for every lap time, and loading the file again gives the same laps without asking.
#include "dialogs/CListBox.h"
#include "dialogs/frmLapTimes.h"
#include "dialogs/frmLapsSelector.h"
#include "dialogs/frmLapsStartRow.h"
#include "environment/CEnvironment.h"
#include "environment/frmEnvironment.h"
#include "environment/frmEnvironmentMDI.h"
#include "session/CSession.h"
#include "support/ModalAnswer.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

using TestSupport::AnswerNext;

// Registers the answer for the next file dialog before clicking Load Data, because the click is
// what opens the dialog and the answer has to be waiting for it. The answer types the name into
// the dialog's file name box as a user would, and Return accepts it.
void OpenThroughFileDialog(frmEnvironment& panel, const QString& name) {
    AnswerNext<QFileDialog>([name](QFileDialog& dialog) {
        auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QTest::keyClicks(box, name);
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::mouseClick(panel.cmdLoadData, Qt::LeftButton);
}

// Builds one "number - time" string for each lap whose number is above zero, so lap 0 is left out.
// For example, lap 1 with time "14.92" gives "1 - 14.92". The result is compared by prefix with
// what the lap times dialog listed.
QStringList LapsOf(const CSession& session) {
    QStringList laps;
    for (const auto& lap : session.Laps())
        if (lap->LapNumber() > 0)
            laps << QString::number(lap->LapNumber()) + " - " + QString::fromStdString(lap->LapTime());
    return laps;
}

} // namespace

class TestLapDialogsJourney : public QObject {
    Q_OBJECT
private slots:
    // Both rows run firstLoad with the same sample. "Detect" has the dialog find the lap times
    // itself, and "pasted" puts twelve times on the clipboard and pastes them.
    void firstLoad_data() {
        QTest::addColumn<bool>("detect");
        QTest::newRow("Detect") << true;
        // The lap times of samples/README.md, one a line as a timing sheet prints them.
        QTest::newRow("pasted") << false;
    }
    void firstLoad() {
        QFETCH(bool, detect);
        TestSupport::ScratchFolder folder;
        const auto sessions = folder.Path() / "sessions";
        std::filesystem::create_directories(sessions);
        std::filesystem::copy_file(std::filesystem::path(KORVANE_SAMPLES_DIR) / "Practice1.CDR",
                                   sessions / "Practice1.CDR");
        // Again.CDR exists from the start. After the first load has written its lap settings into
        // Practice1.CDR, Again.CDR is overwritten with that file, so the second load reads a file
        // that already holds the settings.
        std::filesystem::copy_file(sessions / "Practice1.CDR", sessions / "Again.CDR");
        TestSupport::WriteSettings(folder.Path(), sessions);

        // The main window runs over the scratch folder, whose settings name the copied sessions
        // folder as the source.
        frmEnvironmentMDI mainWindow(folder.Path());
        mainWindow.Start();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        frmEnvironment& panel = *mainWindow.Panel();

        // listed receives the lap times dialog's entries. proposed stays -1 unless the start row
        // dialog really ran, so the check that it is positive also proves the dialog appeared.
        QStringList listed;
        int proposed = -1;
        // Each answer registers the answer for the next dialog before pressing the button that
        // opens it. OK in the lap times dialog opens the start row dialog, and Save there opens
        // the laps selector, so the registrations are nested in that order.
        AnswerNext<frmLapTimes>([&](frmLapTimes& dialog) {
            if (detect) {
                QTest::mouseClick(dialog.cmdDetect, Qt::LeftButton);
                QTRY_VERIFY(dialog.cmdDetect->isEnabled()); // the times arrive from the worker
            } else {
                // Twelve times, one per line. Ctrl+V then Return enters them into the list.
                QGuiApplication::clipboard()->setText(QStringLiteral(
                    "14.92\n15.41\n14.94\n15.01\n14.98\n15.14\n15.16\n15.09\n14.88\n15.28\n15.01\n14.96\n"));
                QTest::keyClick(dialog.txtNewLap, Qt::Key_V, Qt::ControlModifier);
                QTest::keyClick(dialog.txtNewLap, Qt::Key_Return);
            }
            for (int i = 0; i < dialog.lstLapTimes->ListCount(); ++i)
                listed << QString::fromStdString(dialog.lstLapTimes->List(i));
            AnswerNext<frmLapsStartRow>([&](frmLapsStartRow& startRow) {
                // QTRY_VERIFY keeps the event loop turning until "use detected" becomes clickable
                // or the timeout runs out.
                QTRY_VERIFY(startRow.cmdUseDetected->isEnabled());
                QTest::mouseClick(startRow.cmdUseDetected, Qt::LeftButton);
                // The detected position is read after it has been applied. It is an offset from
                // the data start row, as the check against DataStartRow shows.
                proposed = *startRow.DetectedPosition();
                AnswerNext<frmLapsSelector>([](frmLapsSelector& selector) {
                    QTest::mouseClick(selector.cmdAddAllLaps, Qt::LeftButton);
                    QTest::mouseClick(selector.cmdOK, Qt::LeftButton);
                });
                QTest::mouseClick(startRow.cmdSaveLapsStart, Qt::LeftButton);
            });
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        });
        OpenThroughFileDialog(panel, QStringLiteral("Practice1.CDR"));
        // The pasted row gives twelve entries, and Detect must find at least as many.
        QVERIFY(listed.size() >= 12);
        QVERIFY(proposed > 0);

        // Sessions are indexed from 1: Item(1) is this first load and Item(2) the second.
        const CSession& first = *panel.clsEnvironment->Sessions().Item(1);
        // The saved start row is the data start row plus the offset the dialog proposed. For
        // example, a data start of row 10 and an offset of 96 would save row 106.
        QCOMPARE(first.UserSetLapsStartRow(), first.DataStartRow() + proposed);
        const QStringList laps = LapsOf(first);
        QCOMPARE(laps.size(), listed.size());
        for (qsizetype i = 0; i < laps.size(); ++i)
            QVERIFY2(listed[i].startsWith(laps[i]), qPrintable(listed[i] + " / " + laps[i]));
        QCOMPARE(panel.lstLaps->ListCount(), int(laps.size()) + 1); // and lap 0

        // The same file loaded again: no dialog, the same laps.
        std::filesystem::copy_file(sessions / "Practice1.CDR", sessions / "Again.CDR",
                                   std::filesystem::copy_options::overwrite_existing);
        // asked turns true if either lap dialog appears. Both answers press Cancel, so a dialog
        // shown by mistake ends that step instead of waiting for input.
        bool asked = false;
        // ModalAnswer holds for the whole rest of the test, unlike AnswerNext, so it would catch
        // the dialog at any point of the second load.
        TestSupport::ModalAnswer<frmLapTimes> noLapTimes([&asked](frmLapTimes& dialog) {
            asked = true;
            dialog.cmdCancel->click();
        });
        TestSupport::ModalAnswer<frmLapsStartRow> noStartRow([&asked](frmLapsStartRow& dialog) {
            asked = true;
            dialog.cmdCancel->click();
        });
        // The laps selector is still expected on the second load. Here it is answered with OK
        // only.
        AnswerNext<frmLapsSelector>(
            [](frmLapsSelector& selector) { QTest::mouseClick(selector.cmdOK, Qt::LeftButton); });
        OpenThroughFileDialog(panel, QStringLiteral("Again.CDR"));
        QVERIFY(!asked);
        // The reload adds a second session instead of replacing the first, and its laps must equal
        // the first session's laps string for string.
        QCOMPARE(panel.clsEnvironment->Sessions().Count(), std::size_t(2));
        QCOMPARE(LapsOf(*panel.clsEnvironment->Sessions().Item(2)), laps);
    }
};

KORVANE_TEST_MAIN(TestLapDialogsJourney)
#include "tst_LapDialogsJourney.moc"
