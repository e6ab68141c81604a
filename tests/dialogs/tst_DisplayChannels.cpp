/*
 * Drives frmDisplayChannels as a non-modal child window of a QMdiArea. init creates the area for
 * each test and cleanup deletes it. The dialog reaches the area through the DialogHost given to
 * Host. A test opens the dialog with the known channel names and the displayed collection, then
 * performs user steps through PickerDriver. It then checks both lists, the four button states and
 * what the ApplyHandler received. The recorder appends each applied collection to `applied`, so an
 * empty list means nothing was applied.
 */
#include "dialogs/CListBox.h"
#include "dialogs/frmDisplayChannels.h"
#include "platform/Twips.h"
#include "support/DialogHost.h"
#include "support/PickerDriver.h"
#include "support/TestMain.h"

#include <QtTest>

#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

namespace {

ChannelNameCollection Names(const QStringList& names) {
    // Each channel is added with its own name as both item and key.
    ChannelNameCollection collection;
    for (const QString& name : names)
        collection.Add(name.toStdString(), name.toStdString());
    return collection;
}

// The names as the list of all channels holds them: met in one names line.
AllChannelNames AllNames(const QStringList& names) {
    std::vector<std::string> list;
    for (const QString& name : names)
        list.push_back(name.toStdString());
    AllChannelNames all;
    // Every name goes into one ChannelMap, registered as the only map.
    all.Register(std::make_shared<ChannelMap>(ChannelMap::FromNames(list)));
    return all;
}

QStringList Items(const ChannelNameCollection& collection) {
    QStringList items;
    for (const std::string& item : collection)
        items << QString::fromStdString(item);
    return items;
}

QStringList Keys(const ChannelNameCollection& collection) {
    QStringList keys;
    // KeyAt is 1-based. A slot without a key shows as "(none)".
    for (std::size_t i = 1; i <= collection.Count(); ++i)
        keys << QString::fromStdString(collection.KeyAt(i).value_or("(none)"));
    return keys;
}

using TestSupport::PickerDriver;

// Enabled states of Add, Remove, Move Up, Move Down as 0/1.
QString Buttons(const frmDisplayChannels& dialog) {
    // A fresh driver is built on the dialog's child window for each call.
    return PickerDriver(dialog.Window()).ButtonStates();
}

// One user step in the open window (PickerDriver::Step).
void Step(const frmDisplayChannels& dialog, const QString& step) {
    PickerDriver(dialog.Window()).Step(step);
}

const QStringList Known{"RPM", "Speed", "Steering", "Throttle"};
const QStringList Shown{"RPM", "Speed"};
// This marker cannot equal any real result list.
const QStringList NotApplied{"-"};

} // namespace

class TestDisplayChannels : public QObject {
    Q_OBJECT

    QMdiArea* area = nullptr;
    TestSupport::DialogHost host; // the main window: its child window area
    QList<std::shared_ptr<ChannelNameCollection>> applied;

    frmDisplayChannels::ApplyHandler Recorder() {
        // The handler keeps the shared_ptr it is given, so an applied collection outlives the
        // dialog.
        return [this](std::shared_ptr<ChannelNameCollection> channels) { applied << channels; };
    }

    // A second child window, to take the activation away from the dialog.
    QMdiSubWindow* OtherWindow() {
        // The area takes ownership of the new child window, and it goes when the area is deleted.
        QMdiSubWindow* other = area->addSubWindow(new QWidget);
        other->show();
        return other;
    }

private slots:
    void init() {
        applied.clear();
        area = new QMdiArea;
        area->resize(1400, 1000);
        host.area = area;
        area->show();
        // The area must be active before the tests check which child window is active.
        area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(area));
    }
    void cleanup() {
        // Deleting the area also deletes any child windows still in it.
        delete area;
        area = nullptr;
    }

    void windowAsLoaded() {
        frmDisplayChannels dialog(Recorder());
        dialog.Host(&host);
        // The dialog has no open window until Open is called.
        QVERIFY(!dialog.IsOpen());
        dialog.Open(AllNames(Known), Names(Shown));
        QVERIFY(dialog.IsOpen());
        QMdiSubWindow* window = dialog.Window();
        QVERIFY(area->subWindowList().contains(window));
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        // Opening makes the dialog's window the active child window.
        QCOMPARE(area->activeSubWindow(), window);
        QCOMPARE(window->windowTitle(), QString("Select Display Channels"));
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The position and size are given in twips and converted to pixels: 3000 by 3000 for the
        // corner, and 8050 by 9180 for the size.
        QCOMPARE(window->geometry(), QRect(Twips::ToPixelsX(3000), Twips::ToPixelsY(3000),
                                           Twips::ToPixelsX(8050), Twips::ToPixelsY(9180)));
        const QList<QPair<QString, QString>> captions{
            {dialog.Label1->text(),
             "To display available channels, select from 'Available' list and click Add."},
            {dialog.Label2->text(),
             "To remove displayed channel(s) select from 'Displayed' list and click Remove."},
            {dialog.Frame1->title(), "Select multiple items by click and drag, or Ctrl-click."},
            {dialog.lblAvailable->text(), "Available:"},
            {dialog.lblDisplayed->text(), "Displayed:"},
            {dialog.cmdAddChannels->text(), "Add -->"},
            {dialog.cmdRemoveChannels->text(), "<-- Remove"},
            {dialog.cmdMoveUp->text(), "Move Up"},
            {dialog.cmdMoveDown->text(), "Move Down"},
            {dialog.cmdCancel->text(), "Cancel"},
            {dialog.cmdSave->text(), "OK"}};
        for (const auto& [actual, expected] : captions)
            QCOMPARE(actual, expected);
        for (const QLabel* label : {dialog.Label1, dialog.Label2, dialog.lblAvailable, dialog.lblDisplayed})
            QVERIFY(label->font().bold());
        // With nothing selected, all four buttons start disabled. Cancel and OK are enabled.
        QCOMPARE(Buttons(dialog), QString("0000"));
        QVERIFY(dialog.cmdCancel->isEnabled() && dialog.cmdSave->isEnabled());
        QCOMPARE(dialog.lstAvailableChannels->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(dialog.lstDisplayedChannels->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    void opening_data() {
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<QStringList>("displayed");
        QTest::addColumn<QStringList>("available");

        QTest::newRow("displayed channels are not available")
            << Known << Shown << QStringList{"Steering", "Throttle"};
        // Available is sorted alphabetically and leaves out the displayed channels. Displayed
        // keeps the collection's order.
        QTest::newRow("available sorted, displayed in collection order")
            << QStringList{"Throttle", "Milliseconds", "RPM", "GForceX*100", "Steering", "Speed"}
            << QStringList{"Speed", "GForceX*100"}
            << QStringList{"Milliseconds", "RPM", "Steering", "Throttle"};
        QTest::newRow("nothing displayed") << Known << QStringList{} << Known;
        QTest::newRow("everything displayed")
            << Known << QStringList{"Throttle", "RPM", "Steering", "Speed"} << QStringList{};
        // "Brake" stays displayed even though no channel map knows it.
        QTest::newRow("a displayed channel no session knows")
            << Known << QStringList{"Brake", "RPM"} << QStringList{"Speed", "Steering", "Throttle"};
    }
    void opening() {
        QFETCH(QStringList, known);
        QFETCH(QStringList, displayed);
        QFETCH(QStringList, available);
        frmDisplayChannels dialog(Recorder());
        dialog.Host(&host);
        dialog.Open(AllNames(known), Names(displayed));
        QCOMPARE(PickerDriver::Entries(dialog.lstAvailableChannels), available);
        QCOMPARE(PickerDriver::Entries(dialog.lstDisplayedChannels), displayed);
    }

    // Opened with RPM, Speed displayed and RPM, Speed, Steering, Throttle known. Each row: the
    // user's steps, the button states and both lists after them, how the window is closed
    // ("ok", "cancel", "close") and the channels applied ("-": nothing applied).
    void edits_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QStringList>("availableAfter");
        QTest::addColumn<QStringList>("displayedAfter");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QStringList>("result");

        QTest::newRow("Throttle to Displayed goes after Speed")
            << QStringList{"available:1", "add"} << "0000" << QStringList{"Steering"}
            << QStringList{"RPM", "Speed", "Throttle"} << "ok" << QStringList{"RPM", "Speed", "Throttle"};
        QTest::newRow("a removed channel goes back in alphabetical place")
            << QStringList{"displayed:1", "remove"} << "0011" << QStringList{"Speed", "Steering", "Throttle"}
            << QStringList{"RPM"} << "ok" << QStringList{"RPM"};
        QTest::newRow("two at once, in list order")
            << QStringList{"available:1,0", "add"} << "0000" << QStringList{}
            << QStringList{"RPM", "Speed", "Steering", "Throttle"} << "ok"
            << QStringList{"RPM", "Speed", "Steering", "Throttle"};
        QTest::newRow("double-click an available channel adds it")
            << QStringList{"dblavailable:1"} << "0000" << QStringList{"Steering"}
            << QStringList{"RPM", "Speed", "Throttle"} << "ok" << QStringList{"RPM", "Speed", "Throttle"};
        // The double-click took the selected channel out of the list, so the list's click
        // handling runs after it and finds nothing selected.
        QTest::newRow("double-click a displayed channel removes it")
            << QStringList{"dbldisplayed:0"} << "0000" << QStringList{"RPM", "Steering", "Throttle"}
            << QStringList{"Speed"} << "ok" << QStringList{"Speed"};
        QTest::newRow("move up") << QStringList{"displayed:1", "up"} << "0111"
                                 << QStringList{"Steering", "Throttle"} << QStringList{"Speed", "RPM"} << "ok"
                                 << QStringList{"Speed", "RPM"};
        QTest::newRow("move down") << QStringList{"displayed:0", "down"} << "0111"
                                   << QStringList{"Steering", "Throttle"} << QStringList{"Speed", "RPM"}
                                   << "ok" << QStringList{"Speed", "RPM"};
        QTest::newRow("move up on the first changes nothing")
            << QStringList{"displayed:0", "up"} << "0111" << QStringList{"Steering", "Throttle"}
            << QStringList{"RPM", "Speed"} << "ok" << QStringList{"RPM", "Speed"};
        QTest::newRow("selecting available: Add, not Remove")
            << QStringList{"displayed:0", "available:0"} << "1011" << QStringList{"Steering", "Throttle"}
            << QStringList{"RPM", "Speed"} << "ok" << Shown;
        QTest::newRow("deselecting available leaves the buttons")
            << QStringList{"available:0", "available:0,0"} << "1000" << QStringList{"Steering", "Throttle"}
            << QStringList{"RPM", "Speed"} << "ok" << Shown;
        QTest::newRow("two displayed: Remove, no moves")
            << QStringList{"available:0", "displayed:0,1"} << "0100" << QStringList{"Steering", "Throttle"}
            << QStringList{"RPM", "Speed"} << "ok" << Shown;
        QTest::newRow("OK with nothing displayed gives an empty collection")
            << QStringList{"displayed:0,1", "remove"} << "0000" << Known << QStringList{} << "ok"
            << QStringList{};
        QTest::newRow("Cancel after changes applies nothing")
            << QStringList{"available:1", "add", "displayed:0", "remove"} << "0011"
            << QStringList{"RPM", "Steering"} << QStringList{"Speed", "Throttle"} << "cancel" << NotApplied;
        QTest::newRow("close box after changes applies nothing")
            << QStringList{"available:0", "add"} << "0000" << QStringList{"Throttle"}
            << QStringList{"RPM", "Speed", "Steering"} << "close" << NotApplied;
    }
    void edits() {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        QFETCH(QStringList, availableAfter);
        QFETCH(QStringList, displayedAfter);
        QFETCH(QString, closing);
        QFETCH(QStringList, result);

        frmDisplayChannels dialog(Recorder());
        dialog.Host(&host);
        dialog.Open(AllNames(Known), Names(Shown));
        for (const QString& step : steps) {
            Step(dialog, step);
            // A failed step ends the row right there.
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(Buttons(dialog), buttons);
        QCOMPARE(PickerDriver::Entries(dialog.lstAvailableChannels), availableAfter);
        QCOMPARE(PickerDriver::Entries(dialog.lstDisplayedChannels), displayedAfter);

        // The QPointer turns null when the child window is deleted.
        QPointer<QMdiSubWindow> window = dialog.Window();
        if (closing == "ok")
            dialog.cmdSave->click();
        else if (closing == "cancel")
            dialog.cmdCancel->click();
        else
            window->close();
        QVERIFY(!dialog.IsOpen());
        // The control pointers are null as soon as the window closes.
        QVERIFY(!dialog.lstDisplayedChannels && !dialog.cmdSave);
        // The window itself may go only after pending events run, hence QTRY_VERIFY.
        QTRY_VERIFY(!window); // unloaded

        if (result == NotApplied) {
            QVERIFY(applied.isEmpty());
        } else {
            QCOMPARE(applied.size(), 1);
            QVERIFY(applied.front());
            QCOMPARE(Items(*applied.front()), result);
            // The applied collection is keyed by each channel's own name, so its keys match its
            // items.
            QCOMPARE(Keys(*applied.front()), result);
        }
    }

    // Leaving the Displayed list disables the moves unless exactly one channel is selected.
    void losingTheFocus_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("buttons");
        QTest::newRow("one selected keeps the moves") << QStringList{"displayed:1"} << "0111";
        // Removing the only selected channel leaves none selected, so all four buttons are off.
        QTest::newRow("none selected disables them") << QStringList{"displayed:1", "remove"} << "0000";
    }
    void losingTheFocus() {
        QFETCH(QStringList, steps);
        QFETCH(QString, buttons);
        frmDisplayChannels dialog(Recorder());
        dialog.Host(&host);
        dialog.Open(AllNames(Known), Names(Shown));
        for (const QString& step : steps)
            Step(dialog, step);
        // Focus is moved into Displayed and then away from it, so the list's focus-out handling
        // decides the button states.
        dialog.lstDisplayedChannels->setFocus();
        QTRY_VERIFY(dialog.lstDisplayedChannels->hasFocus());
        dialog.cmdCancel->setFocus();
        QTRY_VERIFY(!dialog.lstDisplayedChannels->hasFocus());
        QCOMPARE(Buttons(dialog), buttons);
    }

    // Every activation trims the available list, not just the first.
    void activationTrimsTheAvailableList() {
        frmDisplayChannels dialog(Recorder());
        dialog.Host(&host);
        dialog.Open(AllNames(Known), Names(Shown));
        QMdiSubWindow* other = OtherWindow();
        // The activation is taken away before Displayed is changed behind the dialog's back.
        area->setActiveSubWindow(other);
        QCOMPARE(area->activeSubWindow(), other);
        dialog.lstDisplayedChannels->AddItem("Throttle");
        // While the dialog is inactive, Available still lists Throttle.
        QCOMPARE(PickerDriver::Entries(dialog.lstAvailableChannels), (QStringList{"Steering", "Throttle"}));
        area->setActiveSubWindow(dialog.Window());
        // Activating the dialog again drops Throttle from Available.
        QCOMPARE(PickerDriver::Entries(dialog.lstAvailableChannels), QStringList{"Steering"});
    }

    // "Display Channels" while the dialog is open brings it to the front and lists nothing twice;
    // the user's changes stay.
    void secondOpenBringsToFront() {
        frmDisplayChannels dialog(Recorder());
        dialog.Host(&host);
        dialog.Open(AllNames(Known), Names(Shown));
        QMdiSubWindow* window = dialog.Window();
        Step(dialog, "available:1");
        Step(dialog, "add");
        QMdiSubWindow* other = OtherWindow();
        area->setActiveSubWindow(other);

        // This second Open uses the same collections while the window is still open.
        dialog.Open(AllNames(Known), Names(Shown));
        QCOMPARE(dialog.Window(), window);
        QCOMPARE(area->activeSubWindow(), window);
        // Only the dialog's window and the other window exist, so no second dialog window was
        // made.
        QCOMPARE(area->subWindowList().count(), 2);
        // The user's earlier Add of Throttle is kept, not reset to Shown.
        QCOMPARE(PickerDriver::Entries(dialog.lstAvailableChannels), QStringList{"Steering"});
        QCOMPARE(PickerDriver::Entries(dialog.lstDisplayedChannels),
                 (QStringList{"RPM", "Speed", "Throttle"}));
    }

    // After OK or Cancel the next opening starts from the collections passed in.
    void reopeningStartsAfresh() {
        frmDisplayChannels dialog(Recorder());
        dialog.Host(&host);
        dialog.Open(AllNames(Known), Names(Shown));
        Step(dialog, "available:0");
        Step(dialog, "add");
        dialog.cmdCancel->click();
        // Here only Throttle is displayed, unlike the first opening.
        dialog.Open(AllNames(Known), Names({"Throttle"}));
        QVERIFY(dialog.IsOpen());
        QCOMPARE(Buttons(dialog), QString("0000"));
        QCOMPARE(PickerDriver::Entries(dialog.lstAvailableChannels),
                 (QStringList{"RPM", "Speed", "Steering"}));
        QCOMPARE(PickerDriver::Entries(dialog.lstDisplayedChannels), QStringList{"Throttle"});
        // The cancelled window goes after events are processed, leaving one child window.
        QTRY_COMPARE(area->subWindowList().count(), 1);
    }

    // The window may go while the Displayed list has the focus: closed, with the dialog object or
    // with its area. The focus leaving the list then must not reach controls that are going.
    void windowGoesWhileTheListHasTheFocus_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close box") << "close";
        QTest::newRow("dialog released") << "dialog";
        QTest::newRow("area deleted") << "area";
    }
    void windowGoesWhileTheListHasTheFocus() {
        QFETCH(QString, how);
        // The dialog is held through a unique_ptr so that it can be destroyed in the middle of the
        // test.
        auto dialog = std::make_unique<frmDisplayChannels>(Recorder());
        dialog->Host(&host);
        dialog->Open(AllNames(Known), Names(Shown));
        Step(*dialog, "displayed:1");
        dialog->lstDisplayedChannels->setFocus();
        QTRY_VERIFY(dialog->lstDisplayedChannels->hasFocus());
        QPointer<QMdiSubWindow> window = dialog->Window();
        if (how == "close") {
            window->close();
        } else if (how == "dialog") {
            dialog.reset();
        } else {
            // Deleting the area here leaves cleanup to delete a null pointer, which does nothing.
            delete area;
            area = nullptr;
        }
        QTRY_VERIFY(!window);
        // In the close-box and area cases the dialog still exists, and it must report closed with
        // its controls null.
        if (dialog) {
            QVERIFY(!dialog->IsOpen());
            QVERIFY(!dialog->lstDisplayedChannels && !dialog->cmdMoveUp);
        }
        // However the window goes, nothing is applied.
        QVERIFY(applied.isEmpty());
    }

    // The window goes with the dialog object, and the dialog survives its window's area.
    void lifetimes() {
        {
            frmDisplayChannels dialog(Recorder());
            dialog.Host(&host);
            dialog.Open(AllNames(Known), Names(Shown));
        }
        // The dialog is destroyed at the end of the block, and its window is gone at once, without
        // waiting for events.
        QCOMPARE(area->subWindowList().count(), 0);

        frmDisplayChannels dialog(Recorder());
        dialog.Host(&host);
        dialog.Open(AllNames(Known), Names(Shown));
        delete area;
        area = nullptr;
        // Once its area is deleted, the dialog is closed and its controls are null, yet the dialog
        // object itself is still usable.
        QVERIFY(!dialog.IsOpen());
        QVERIFY(!dialog.lstAvailableChannels);
    }
};

KORVANE_TEST_MAIN(TestDisplayChannels)
#include "tst_DisplayChannels.moc"
