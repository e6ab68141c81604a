/*
 * Tests the dialog that moves lap texts between an "All Session Laps" list and a "Displayed" list
 * and returns the displayed ones. Each test opens the dialog through Open, whose ModalAnswer
 * callback runs the test's actions while the modal dialog is shown and clicks Cancel if they left
 * it open, so DisplayDialog always returns. The table-driven edits test feeds step strings to
 * PickerDriver, then checks a six-digit button-state string and both lists. It closes the dialog
 * by OK, Cancel or the close box and compares both the returned and the stored result. Lap texts
 * cross into the dialog as Latin-1 std::string vectors, and an empty list travels as a single
 * empty text.
 */
#include "dialogs/CListBox.h"
#include "dialogs/frmLapsSelector.h"
#include "platform/Twips.h"
#include "support/DialogHost.h"
#include "support/ModalAnswer.h"
#include "support/PickerDriver.h"
#include "support/TestMain.h"

#include <QtTest>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// Lap entries as the environment builds them.
const QString L1 = "Session: 1 Lap: 1 - 14.63s";
const QString L2 = "Session: 1 Lap: 2 - 14.20s";
const QString L3 = "Session: 1 Lap: 3 - 14.41s";
const QString L4 = "Session: 2 Lap: 1 - 15.02s";
// AllLaps is always handed in as the full lap list, and the expected available lists keep its
// order, e.g. displayed {L3, L1} leaves {L2, L4}.
const QStringList AllLaps{L1, L2, L3, L4};

// Latin-1 round-trips exactly here because every lap text is plain ASCII.
std::vector<std::string> Array(const QStringList& texts) {
    std::vector<std::string> array;
    for (const QString& text : texts)
        array.push_back(text.toLatin1().toStdString());
    return array;
}

QStringList Texts(const std::vector<std::string>& array) {
    QStringList texts;
    for (const std::string& text : array)
        texts << QString::fromLatin1(text.data(), qsizetype(text.size()));
    return texts;
}

// A list copy as the panel makes it: an empty list is one empty text.
std::vector<std::string> ListCopy(const QStringList& texts) {
    // This is why the expected results for an emptied list are QStringList{""} rather than an
    // empty list.
    return texts.isEmpty() ? std::vector<std::string>{""} : Array(texts);
}

using TestSupport::PickerDriver;

// Enabled states of Add Lap(s), Add All, Remove Lap(s), Remove All, Move Up, MoveDown as 0/1.
QString Buttons(const frmLapsSelector& dialog) {
    // Example: "010100" means only Add All and Remove All are enabled.
    return PickerDriver(&dialog).ButtonStates();
}

} // namespace

// One DialogHost is shared by every test, and init resets its panel position before each test slot
// runs.
class TestLapsSelector : public QObject {
    Q_OBJECT

    // Opens the dialog as the panel does, runs `actions` while it is shown; closes it with
    // Cancel afterwards unless the actions closed it.
    std::vector<std::string> Open(frmLapsSelector& dialog, const QStringList& displayed,
                                  const std::function<void(frmLapsSelector&)>& actions) {
        // The window position checked in windowAsLoaded is taken relative to this host's panel, so
        // it depends on the panelLeft value set in init.
        dialog.Host(&host);
        // A failed QCOMPARE inside actions returns only from that lambda, so the Cancel click
        // below is what still lets DisplayDialog return and the test end.
        const TestSupport::ModalAnswer<frmLapsSelector> answer([actions](frmLapsSelector& shown) {
            actions(shown);
            if (shown.isVisible())
                shown.cmdCancel->click();
        });
        // The panel's displayed laps and all session laps both go through ListCopy, so an empty
        // displayed list arrives as {""}.
        return dialog.DisplayDialog(ListCopy(displayed), ListCopy(AllLaps));
    }

    TestSupport::DialogHost host;

private slots:
    void init() { host.panelLeft = 100; } // the panel 100 twips from the left edge, 4850 wide

    void windowAsLoaded() {
        frmLapsSelector dialog;
        // IsLoaded is false before opening and again after closing, so the window is loaded only
        // while DisplayDialog runs.
        QVERIFY(!dialog.IsLoaded());
        bool checked = false;
        Open(dialog, {L2}, [&](frmLapsSelector& shown) {
            QVERIFY(shown.isModal());
            QCOMPARE(shown.windowTitle(), QString("Select Displayed Laps"));
            QCOMPARE(shown.pos(), QPoint(Twips::ToPixelsX(2970), Twips::ToPixelsY(5000)));
            // Equal minimum and maximum sizes mean the user cannot resize the window.
            QCOMPARE(shown.minimumSize(), shown.maximumSize()); // fixed border
            QVERIFY(!(shown.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
            const QList<QPair<QString, QString>> captions{
                {shown.Label1->text(), "Add or Remove laps from the 'Displayed' list."},
                {shown.frameLapsLists->title(), "Ctrl-click for multiple selections"},
                {shown.Label4->text(), "All Session Laps:"},
                {shown.Label3->text(), "Displayed:"},
                {shown.cmdAddLaps->text(), "Add Lap(s) -->"},
                {shown.cmdAddAllLaps->text(), "Add All -->"},
                {shown.cmdRemoveLaps->text(), "<-- Remove Lap(s)"},
                {shown.cmdRemoveAllLaps->text(), "<-- Remove All"},
                {shown.cmdMoveUp->text(), "Move Up"},
                {shown.cmdMoveDown->text(), "MoveDown"},
                {shown.cmdCancel->text(), "Cancel"},
                {shown.cmdOK->text(), "OK"}};
            for (const auto& [actual, expected] : captions)
                QCOMPARE(actual, expected);
            QVERIFY(shown.Label1->font().bold() && shown.Label3->font().bold() &&
                    shown.Label4->font().bold());
            QCOMPARE(shown.lstDisplayedLaps->selectionMode(), QAbstractItemView::ExtendedSelection);
            QCOMPARE(shown.lstAllAvailableLaps->selectionMode(), QAbstractItemView::ExtendedSelection);
            // checked shows that the callback ran to the end; a failed check inside it would have
            // returned before this line.
            checked = true;
        });
        QVERIFY(checked);
        QVERIFY(!dialog.IsLoaded());
    }

    // Each row: the laps offered when the dialog opens, the user's steps, the button states and
    // both lists after them, how the dialog is closed ("ok", "cancel", "close") and what it
    // returns.
    void edits_data() {
        QTest::addColumn<QStringList>("displayed");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QStringList>("availableAfter");
        QTest::addColumn<QStringList>("displayedAfter");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QStringList>("result");

        // With nothing displayed, only Add All is enabled, and OK returns the single empty text.
        QTest::newRow("empty panel list: every lap available, Add All only")
            << QStringList{} << QStringList{} << "010000" << AllLaps << QStringList{} << "ok"
            << QStringList{""};
        // The displayed list keeps the order passed in; available is AllLaps minus those, in
        // AllLaps order.
        QTest::newRow("opened with laps: available keeps the order of all laps")
            << QStringList{L3, L1} << QStringList{} << "010100" << QStringList{L2, L4} << QStringList{L3, L1}
            << "ok" << QStringList{L3, L1};
        QTest::newRow("every lap displayed: Remove All only")
            << AllLaps << QStringList{} << "000100" << QStringList{} << AllLaps << "ok" << AllLaps;
        // "available:0,2" selects positions 0 and 2 (L1 and L3), and add appends them in list
        // order.
        QTest::newRow("add laps 1 and 3")
            << QStringList{} << QStringList{"available:0,2", "add"} << "010100" << QStringList{L2, L4}
            << QStringList{L1, L3} << "ok" << QStringList{L1, L3};
        QTest::newRow("selecting an available lap enables Add")
            << QStringList{} << QStringList{"available:1"} << "110000" << AllLaps << QStringList{} << "ok"
            << QStringList{""};
        // Clicking position 1 twice selects it and then deselects it again.
        QTest::newRow("deselecting it again disables Add")
            << QStringList{} << QStringList{"available:1,1"} << "010000" << AllLaps << QStringList{} << "ok"
            << QStringList{""};
        QTest::newRow("adding the last available laps disables Add All")
            << QStringList{L1, L2} << QStringList{"available:0,1", "add"} << "000100" << QStringList{}
            << QStringList{L1, L2, L3, L4} << "ok" << AllLaps;
        QTest::newRow("one displayed lap selected: Remove and both moves")
            << QStringList{L1, L2} << QStringList{"displayed:1"} << "011111" << QStringList{L3, L4}
            << QStringList{L1, L2} << "ok" << QStringList{L1, L2};
        // The move buttons need exactly one displayed lap selected, so two selections leave them
        // disabled.
        QTest::newRow("two displayed laps selected: Remove, no moves")
            << QStringList{L1, L2} << QStringList{"displayed:0,1"} << "011100" << QStringList{L3, L4}
            << QStringList{L1, L2} << "ok" << QStringList{L1, L2};
        QTest::newRow("move up, then OK")
            << QStringList{L1, L2, L3} << QStringList{"displayed:2", "up"} << "011111" << QStringList{L4}
            << QStringList{L1, L3, L2} << "ok" << QStringList{L1, L3, L2};
        QTest::newRow("move down, then OK")
            << QStringList{L1, L2, L3} << QStringList{"displayed:0", "down"} << "011111" << QStringList{L4}
            << QStringList{L2, L1, L3} << "ok" << QStringList{L2, L1, L3};
        // Move down stays enabled on the last entry and simply does nothing.
        QTest::newRow("move down on the last lap changes nothing")
            << QStringList{L1, L2} << QStringList{"displayed:1", "down"} << "011111" << QStringList{L3, L4}
            << QStringList{L1, L2} << "ok" << QStringList{L1, L2};
        // L1 is appended after L2 and L4 instead of going back to its place in AllLaps order.
        QTest::newRow("removed laps go to the end of the available list")
            << QStringList{L1, L3} << QStringList{"displayed:0", "remove"} << "010111"
            << QStringList{L2, L4, L1} << QStringList{L3} << "ok" << QStringList{L3};
        QTest::newRow("removing the last displayed lap disables Remove All")
            << QStringList{L2} << QStringList{"displayed:0", "remove"} << "010011"
            << QStringList{L1, L3, L4, L2} << QStringList{} << "ok" << QStringList{""};
        // The remaining available laps are appended after L2 in their available order.
        QTest::newRow("add all") << QStringList{L2} << QStringList{"available:0", "addall"} << "000100"
                                 << QStringList{} << QStringList{L2, L1, L3, L4} << "ok"
                                 << QStringList{L2, L1, L3, L4};
        QTest::newRow("remove all, then OK empties the panel list")
            << QStringList{L1, L3} << QStringList{"displayed:0", "removeall"} << "010011"
            << QStringList{L2, L4, L1, L3} << QStringList{} << "ok" << QStringList{""};
        QTest::newRow("double-click an available lap adds it")
            << QStringList{L1} << QStringList{"dblavailable:1"} << "010100" << QStringList{L2, L4}
            << QStringList{L1, L3} << "ok" << QStringList{L1, L3};
        // The double-click took the selected lap out of the list, so the list's click handling
        // runs after it and finds nothing selected.
        QTest::newRow("double-click a displayed lap removes it")
            << QStringList{L1, L2} << QStringList{"dbldisplayed:0"} << "010100" << QStringList{L3, L4, L1}
            << QStringList{L2} << "ok" << QStringList{L2};
        // Trace: removeall leaves available {L3, L4, L2, L1}; available:3 plus add displays L1; up
        // on the top entry changes nothing. Cancel still returns {L2, L1}.
        QTest::newRow("Cancel after changes keeps the laps passed in")
            << QStringList{L2, L1} << QStringList{"removeall", "available:3", "add", "displayed:0", "up"}
            << "011111" << QStringList{L3, L4, L2} << QStringList{L1} << "cancel" << QStringList{L2, L1};
        QTest::newRow("close box after changes keeps the laps passed in")
            << QStringList{L2} << QStringList{"available:0", "addall"} << "000100" << QStringList{}
            << QStringList{L2, L1, L3, L4} << "close" << QStringList{L2};
        // Cancel returns the copy that was passed in, which for an empty list is {""}.
        QTest::newRow("Cancel with an empty panel list returns its copy")
            << QStringList{} << QStringList{"addall"} << "000100" << QStringList{} << AllLaps << "cancel"
            << QStringList{""};
    }
    void edits() {
        QFETCH(QStringList, displayed);
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QStringList, availableAfter);
        QFETCH(QStringList, displayedAfter);
        QFETCH(QString, closing);
        QFETCH(QStringList, result);

        frmLapsSelector dialog;
        bool ran = false;
        const std::vector<std::string> returned = Open(dialog, displayed, [&](frmLapsSelector& shown) {
            for (const QString& step : steps) {
                // A fresh driver is made for each step, and the loop stops at the first failing
                // step so that later steps don't act on an unexpected state.
                PickerDriver(&shown).Step(step);
                // A failed check inside Step doesn't leave this lambda by itself, so the test's
                // failure state is checked here.
                if (QTest::currentTestFailed())
                    return;
            }
            QCOMPARE(Buttons(shown), buttons);
            QCOMPARE(PickerDriver::Entries(shown.lstAllAvailableLaps), availableAfter);
            QCOMPARE(PickerDriver::Entries(shown.lstDisplayedLaps), displayedAfter);
            if (closing == "ok")
                shown.cmdOK->click();
            else if (closing == "cancel")
                shown.cmdCancel->click();
            else
                shown.close();
            // ran is true only if the chosen way of closing really hid the dialog; otherwise
            // Open's own Cancel would hide a dialog that did not close.
            ran = !shown.isVisible();
        });
        QVERIFY(ran);
        QCOMPARE(Texts(returned), result);
        // Result() must agree with the value DisplayDialog returned, even after Cancel or the
        // close box.
        QCOMPARE(Texts(dialog.Result()), result);
        QVERIFY(!dialog.IsLoaded());
    }

    // The moved lap stays the only selected one, and the two selection changes run the
    // Displayed list's click handling.
    void movedLapStaysSelected() {
        frmLapsSelector dialog;
        Open(dialog, {L1, L2, L3, L4}, [](frmLapsSelector& shown) {
            // Entry 3 is L4, and two Move Ups take the list from {L1, L2, L4, L3} to {L1, L4, L2,
            // L3}.
            PickerDriver::ClickEntry(shown.lstDisplayedLaps, 3);
            QTest::mouseClick(shown.cmdMoveUp, Qt::LeftButton);
            QTest::mouseClick(shown.cmdMoveUp, Qt::LeftButton);
            QCOMPARE(PickerDriver::Entries(shown.lstDisplayedLaps), (QStringList{L1, L4, L2, L3}));
            QCOMPARE(shown.lstDisplayedLaps->SelectedPositions(), std::vector<int>{1});
            // At position 1 of 4 there are entries both above and below, so both move buttons are
            // enabled.
            QVERIFY(shown.cmdMoveUp->isEnabled() && shown.cmdMoveDown->isEnabled());
        });
    }

    // Each opening starts afresh: lists and buttons come from what is passed in, not from the
    // last opening.
    void reopeningStartsAfresh() {
        frmLapsSelector dialog;
        // This first opening ends with selections in both lists and OK, which the second opening
        // must not inherit.
        Open(dialog, {L1}, [](frmLapsSelector& shown) {
            PickerDriver::ClickEntry(shown.lstAllAvailableLaps, 0);
            PickerDriver::ClickEntry(shown.lstDisplayedLaps, 0);
            shown.cmdOK->click();
        });
        Open(dialog, {}, [](frmLapsSelector& shown) {
            QCOMPARE(PickerDriver::Entries(shown.lstAllAvailableLaps), AllLaps);
            QCOMPARE(PickerDriver::Entries(shown.lstDisplayedLaps), QStringList{});
            // Only Add All is enabled, the same as for a first opening with an empty list.
            QCOMPARE(Buttons(shown), QString("010000"));
        });
    }
};

KORVANE_TEST_MAIN(TestLapsSelector)
#include "tst_LapsSelector.moc"
