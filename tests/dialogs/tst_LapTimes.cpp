#include "diagnostics/UserMessages.h"
#include "dialogs/CListBox.h"
#include "dialogs/frmLapTimes.h"
#include "platform/MessageBox.h"
#include "platform/QtMessagePresenter.h"
#include "platform/Twips.h"

#include <QtTest>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

std::string Std(const QString& text) {
    return text.toLatin1().toStdString();
}
QString Q(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

LapTimesList Times(const QStringList& texts) {
    LapTimesList times;
    for (const QString& text : texts)
        times.push_back(Std(text));
    return times;
}

QStringList Texts(const LapTimesList& times) {
    QStringList texts;
    for (const std::string& time : times)
        texts << Q(time);
    return texts;
}

QStringList Entries(const frmLapTimes& dialog) {
    QStringList entries;
    for (int i = 0; i < dialog.lstLapTimes->ListCount(); ++i)
        entries << Q(dialog.lstLapTimes->List(i));
    return entries;
}

QString LastEntry(const frmLapTimes& dialog) {
    return Entries(dialog).value(dialog.lstLapTimes->ListCount() - 1);
}

QList<int> Selection(const frmLapTimes& dialog) {
    QList<int> rows;
    for (const int row : dialog.lstLapTimes->SelectedPositions())
        rows << row;
    return rows;
}

// A click of the user on a list entry.
void ClickLap(frmLapTimes& dialog, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    CListBox* list = dialog.lstLapTimes;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualItemRect(list->item(row)).center());
}

void Type(frmLapTimes& dialog, const QString& text) {
    dialog.txtNewLap->selectAll();
    QTest::keyClick(dialog.txtNewLap, Qt::Key_Backspace);
    QTest::keyClicks(dialog.txtNewLap, text);
}

void PressEnter(frmLapTimes& dialog) {
    QTest::keyClick(dialog.txtNewLap, Qt::Key_Return);
}

void Press(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

const QString Rejection =
    "Please enter a valid lap time, e.g.: 14.93\nOnly numbers and a decimal '.' character are allowed";

} // namespace

class TestLapTimes : public QObject {
    Q_OBJECT

    struct Box {
        MessageIcon icon;
        QString text;
        QString title;
    };
    QList<Box> boxes;

    // Opens the dialog as a session does and runs `actions` while it is shown; the dialog is
    // closed with OK afterwards unless the actions closed it.
    LapTimesList Open(frmLapTimes& dialog, const LapTimesList& times,
                      const std::function<void(frmLapTimes&)>& actions,
                      const std::string& label = "Session: 1 - first.CDR") {
        dialog.SessionHeading(label);
        dialog.LetLapTimes(times);
        dialog.SessionNumber(1);
        frmLapTimes::OnShown = [actions](frmLapTimes& shown) {
            actions(shown);
            if (shown.isVisible())
                shown.cmdOK->click();
        };
        LapTimesList result = dialog.DisplayDialog();
        frmLapTimes::OnShown = nullptr;
        return result;
    }

    void CheckButtons(const frmLapTimes& dialog, bool add, bool modify, bool move, bool remove) {
        QCOMPARE(dialog.cmdAddLap->isEnabled(), add);
        QCOMPARE(dialog.cmdModifyLap->isEnabled(), modify);
        QCOMPARE(dialog.cmdMoveUp->isEnabled(), move);
        QCOMPARE(dialog.cmdMoveDown->isEnabled(), move);
        QCOMPARE(dialog.cmdDeleteLaps->isEnabled(), remove);
    }

private slots:
    void init() {
        boxes.clear();
        Platform::SetMessageHandler([this](MessageIcon icon, const QString& text, const QString& title) {
            boxes << Box{icon, text, title};
        });
    }
    void cleanup() {
        Platform::SetMessageHandler({});
        frmLapTimes::OnShown = nullptr;
    }

    // Setting the heading loads the window in its initial state; closing it unloads the
    // controls and keeps the fields.
    void loadsAndUnloads() {
        frmLapTimes dialog;
        QVERIFY(!dialog.IsLoaded());
        dialog.SessionHeading("Session: 3 - race.CDR");
        QVERIFY(dialog.IsLoaded());
        QCOMPARE(dialog.windowTitle(), QString("Lap Times"));
        QCOMPARE(dialog.lblSessionHeading->text(), QString("Session: 3 - race.CDR"));
        QVERIFY(dialog.lblSessionHeading->font().bold());
        QCOMPARE(dialog.lblSessionHeading->font().pointSizeF(), 9.75);
        const QList<QPair<QString, QString>> captions{
            {dialog.lblInfo1->text(), "Please enter your lap-times for the session."},
            {dialog.lblInfo2->text(),
             "Lap times will be rounded to nearest hundredth of a second - e.g.: 14.627 --> 14.63"},
            {dialog.Frame1->title(), "Hit 'Enter' key to add lap (or click 'Add' button)"},
            {dialog.lblEnterNewLap->text(), "Enter laps here:"},
            {dialog.cmdAddLap->text(), "Add -->"},
            {dialog.cmdModifyLap->text(), "Update -->"},
            {dialog.lblModifyLap->text(),
             "To modify a lap from the list, select that lap only, change the value "
             "above and hit 'Enter' key or click 'Update' button."},
            {dialog.lblLapsList->text(), "Laps:"},
            {dialog.cmdMoveUp->text(), "Move Up"},
            {dialog.cmdMoveDown->text(), "Move Down"},
            {dialog.lblDeleteLaps->text(), "Deletes selected lap, and renumbers all subsequent laps."},
            {dialog.cmdDeleteLaps->text(), "<-- Delete"},
            {dialog.cmdCancel->text(), "Cancel"},
            {dialog.cmdOK->text(), "OK"},
        };
        for (const auto& [actual, expected] : captions)
            QCOMPARE(actual, expected);
        QCOMPARE(dialog.lstLapTimes->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(dialog.txtNewLap->text().isEmpty());
        CheckButtons(dialog, true, false, true, false);
        QCOMPARE(dialog.NextLapNumber(), 1);

        bool shownModal = false;
        QPoint place;
        QSize size;
        bool focusOnBox = false;
        Open(dialog, Times({"14.63"}), [&](frmLapTimes& shown) {
            shownModal = shown.isVisible() && shown.isModal();
            place = shown.pos();
            size = shown.size();
            focusOnBox = shown.focusWidget() == shown.txtNewLap;
            QCOMPARE(Entries(shown), QStringList({"1 - 14.63"}));
        });
        QVERIFY(shownModal);
        QCOMPARE(place, QPoint(Twips::ToPixelsX(2500), Twips::ToPixelsY(2500)));
        QCOMPARE(size, QSize(Twips::ToPixelsX(7150), Twips::ToPixelsY(6795)));
        QVERIFY(focusOnBox);
        QVERIFY(!dialog.IsLoaded());
        QVERIFY(dialog.lstLapTimes == nullptr && dialog.txtNewLap == nullptr && dialog.cmdOK == nullptr);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.SessionNumber(), std::int16_t(1));
        QCOMPARE(Texts(dialog.GetLapTimes()), QStringList({"14.63"}));
    }

    void twipsFollowTheScreen() {
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        QCOMPARE(Twips::ToPixelsX(1440), qRound(dpi));
        QCOMPARE(Twips::FromPixelsX(qRound(dpi)), 1440);
        QCOMPARE(Twips::ToPixelsY(0), 0);
        if (qFuzzyCompare(dpi, 96.0)) {
            QCOMPARE(Twips::ToPixelsX(15), 1);
            QCOMPARE(Twips::FromPixelsY(100), 1500);
        }
    }

    void typedLapTime_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withButton");
        QTest::addColumn<QString>("added"); // empty: nothing added
        QTest::addColumn<bool>("rejected");
        QTest::newRow("rounded, Enter") << "14.627" << false << "14.63" << false;
        QTest::newRow("rounded, Add") << "14.627" << true << "14.63" << false;
        QTest::newRow("letters dropped") << "abc14.9" << false << "14.90" << false;
        QTest::newRow("no whole part") << ".5" << false << "0.50" << false;
        QTest::newRow("point at the end") << "5." << false << "5.00" << false;
        QTest::newRow("second point dropped") << "1.2.3" << false << "1.23" << false;
        QTest::newRow("minus dropped") << "-5" << false << "5.00" << false;
        QTest::newRow("comma dropped") << "1,5" << false << "15.00" << false;
        QTest::newRow("zero") << "0" << false << "0.00" << false;
        QTest::newRow("no digits, Add") << "abc" << true << "" << true;
        QTest::newRow("no digits, Enter") << "abc" << false << "" << true;
        QTest::newRow("only a point") << "." << false << "" << true;
        QTest::newRow("empty box, Enter") << "" << false << "" << false;
        QTest::newRow("empty box, Add") << "" << true << "" << false;
    }
    void typedLapTime() {
        QFETCH(QString, typed);
        QFETCH(bool, withButton);
        QFETCH(QString, added);
        QFETCH(bool, rejected);
        frmLapTimes dialog;
        QStringList entries;
        QString boxAfter = "not read";
        bool focusOnBox = false;
        const LapTimesList result = Open(dialog, {}, [&](frmLapTimes& shown) {
            Type(shown, typed);
            if (withButton)
                Press(shown.cmdAddLap);
            else
                PressEnter(shown);
            entries = Entries(shown);
            boxAfter = shown.txtNewLap->text();
            focusOnBox = shown.focusWidget() == shown.txtNewLap;
            QVERIFY(shown.isVisible()); // Enter does not close the dialog
        });
        QCOMPARE(entries, added.isEmpty() ? QStringList{} : QStringList{"1 - " + added});
        QCOMPARE(Texts(result), added.isEmpty() ? QStringList{} : QStringList{added});
        QVERIFY(boxAfter.isEmpty());
        if (!typed.isEmpty())
            QVERIFY(focusOnBox);
        QCOMPARE(boxes.size(), rejected ? 1 : 0);
        if (rejected) {
            QCOMPARE(boxes.first().icon, MessageIcon::Information);
            QCOMPARE(boxes.first().text, Rejection);
            QCOMPARE(boxes.first().title, QString("Lap Times"));
        }
    }

    void listedLaps_data() {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("nextEntry"); // what adding 9 lists last
        QTest::newRow("none") << QStringList{} << QStringList{} << "1 - 9.00";
        QTest::newRow("two") << QStringList{"10.00", "11.00"} << QStringList{"1 - 10.00", "2 - 11.00"}
                             << "3 - 9.00";
        QTest::newRow("empty time skipped")
            << QStringList{"10.00", "", "12.00"} << QStringList{"1 - 10.00", "3 - 12.00"} << "4 - 9.00";
        QTest::newRow("first time empty")
            << QStringList{"", "11.00"} << QStringList{"2 - 11.00"} << "3 - 9.00";
        QTest::newRow("all laps deleted before") << QStringList{""} << QStringList{} << "1 - 9.00";
    }
    void listedLaps() {
        QFETCH(QStringList, times);
        QFETCH(QStringList, entries);
        QFETCH(QString, nextEntry);
        frmLapTimes dialog;
        QStringList listed;
        QString last;
        Open(dialog, Times(times), [&](frmLapTimes& shown) {
            listed = Entries(shown);
            QVERIFY(shown.lstLapTimes->SelectedPositions().empty());
            Type(shown, "9");
            PressEnter(shown);
            last = LastEntry(shown);
        });
        QCOMPARE(listed, entries);
        QCOMPARE(last, nextEntry);
    }

    void updateSelectedLap_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withButton");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("Enter") << "11.555" << false << QStringList{"10.00", "11.56", "12.00"} << false;
        QTest::newRow("Update") << "11.5" << true << QStringList{"10.00", "11.50", "12.00"} << false;
        QTest::newRow("not a time") << "x" << true << QStringList{"10.00", "11.00", "12.00"} << true;
    }
    void updateSelectedLap() {
        QFETCH(QString, typed);
        QFETCH(bool, withButton);
        QFETCH(QStringList, expected);
        QFETCH(bool, rejected);
        frmLapTimes dialog;
        const LapTimesList result = Open(dialog, Times({"10.00", "11.00", "12.00"}), [&](frmLapTimes& shown) {
            ClickLap(shown, 1);
            QCOMPARE(shown.txtNewLap->text(), QString("11.00"));
            QCOMPARE(shown.focusWidget(), static_cast<QWidget*>(shown.txtNewLap));
            QCOMPARE(shown.SelectedLapNumbers(), std::vector<std::int16_t>{2});
            CheckButtons(shown, false, true, true, true);

            Type(shown, typed);
            QVERIFY(!shown.cmdDeleteLaps->isEnabled()); // any change of the box
            if (withButton)
                Press(shown.cmdModifyLap);
            else
                PressEnter(shown);
            QVERIFY(shown.txtNewLap->text().isEmpty());
            QVERIFY(Selection(shown).isEmpty());
            QVERIFY(shown.cmdAddLap->isEnabled());
            QVERIFY(!shown.cmdModifyLap->isEnabled());
        });
        QCOMPARE(Texts(result), expected);
        QCOMPARE(boxes.size(), rejected ? 1 : 0);
        if (rejected)
            QCOMPARE(boxes.first().text, Rejection);
    }

    void selectTwoLaps() {
        frmLapTimes dialog;
        Open(dialog, Times({"10.00", "11.00", "12.00"}), [&](frmLapTimes& shown) {
            ClickLap(shown, 0);
            QCOMPARE(shown.txtNewLap->text(), QString("10.00"));
            ClickLap(shown, 2, Qt::ControlModifier);
            QVERIFY(shown.txtNewLap->text().isEmpty());
            QCOMPARE(shown.SelectedLapNumbers(), (std::vector<std::int16_t>{1, 3}));
            CheckButtons(shown, true, false, false, true);
            // Typing now adds a lap rather than updating one.
            Type(shown, "13");
            PressEnter(shown);
            QCOMPARE(LastEntry(shown), QString("4 - 13.00"));
        });
    }

    void deleteLaps_data() {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("next");
        QTest::addColumn<QStringList>("handedBack");
        QTest::newRow("laps 2 and 4 of four")
            << QStringList{"11.00", "12.00", "13.00", "14.00"} << QList<int>{1, 3}
            << QStringList{"1 - 11.00", "2 - 13.00"} << 3 << QStringList{"11.00", "13.00"};
        QTest::newRow("laps 1 and 3 of five")
            << QStringList{"11.00", "12.00", "13.00", "14.00", "15.00"} << QList<int>{0, 2}
            << QStringList{"1 - 12.00", "2 - 14.00", "3 - 15.00"} << 4
            << QStringList{"12.00", "14.00", "15.00"};
        QTest::newRow("the only lap")
            << QStringList{"11.00"} << QList<int>{0} << QStringList{} << 1 << QStringList{""};
        QTest::newRow("every lap") << QStringList{"11.00", "12.00"} << QList<int>{0, 1} << QStringList{} << 1
                                   << QStringList{""};
        QTest::newRow("the last lap") << QStringList{"11.00", "12.00"} << QList<int>{1}
                                      << QStringList{"1 - 11.00"} << 2 << QStringList{"11.00"};
    }
    void deleteLaps() {
        QFETCH(QStringList, times);
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, entries);
        QFETCH(int, next);
        QFETCH(QStringList, handedBack);
        frmLapTimes dialog;
        QStringList listed;
        QString added;
        const LapTimesList result = Open(dialog, Times(times), [&](frmLapTimes& shown) {
            for (const int row : rows)
                ClickLap(shown, row, Qt::ControlModifier);
            QVERIFY(shown.cmdDeleteLaps->isEnabled());
            Press(shown.cmdDeleteLaps);
            listed = Entries(shown);
            QCOMPARE(shown.NextLapNumber(), next);
            QVERIFY(shown.txtNewLap->text().isEmpty());
            QVERIFY(shown.cmdAddLap->isEnabled());
            QVERIFY(!shown.cmdModifyLap->isEnabled());
            QVERIFY(!shown.cmdDeleteLaps->isEnabled());
        });
        QCOMPARE(listed, entries);
        QCOMPARE(Texts(result), handedBack);

        // The next lap added gets the next number.
        Open(dialog, result, [&](frmLapTimes& shown) {
            Type(shown, "9");
            PressEnter(shown);
            added = LastEntry(shown);
        });
        QCOMPARE(added, QString::number(next) + " - 9.00");
    }

    void moveLap_data() {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<QString>("box");
        const QStringList three{"11.00", "12.00", "13.00"};
        const QStringList unchanged{"1 - 11.00", "2 - 12.00", "3 - 13.00"};
        QTest::newRow("down, lap 2 of 3")
            << three << 1 << false << QStringList{"1 - 11.00", "2 - 13.00", "3 - 12.00"} << 2 << "12.00";
        QTest::newRow("up, lap 2 of 3")
            << three << 1 << true << QStringList{"1 - 12.00", "2 - 11.00", "3 - 13.00"} << 0 << "12.00";
        QTest::newRow("down, last lap") << three << 2 << false << unchanged << 2 << "13.00";
        QTest::newRow("up, first lap") << three << 0 << true << unchanged << 0 << "11.00";
        // Moving rebuilds the times from the list: laps without a time close up.
        QTest::newRow("down over a gap") << QStringList{"11.00", "", "13.00"} << 0 << false
                                         << QStringList{"1 - 13.00", "2 - 11.00"} << 1 << "11.00";
    }
    void moveLap() {
        QFETCH(QStringList, times);
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QStringList, entries);
        QFETCH(int, selectedRow);
        QFETCH(QString, box);
        frmLapTimes dialog;
        Open(dialog, Times(times), [&](frmLapTimes& shown) {
            ClickLap(shown, row);
            Press(up ? shown.cmdMoveUp : shown.cmdMoveDown);
            QCOMPARE(Entries(shown), entries);
            QCOMPARE(Selection(shown), QList<int>{selectedRow});
            QCOMPARE(shown.txtNewLap->text(), box);
            QCOMPARE(shown.SelectedLapNumbers(), std::vector<std::int16_t>{std::int16_t(selectedRow + 1)});
            CheckButtons(shown, false, true, true, true);
        });
    }

    // Moving keeps the next lap number: a lap added after closing up a gap keeps its place.
    void moveKeepsNextLapNumber() {
        frmLapTimes dialog;
        const LapTimesList result = Open(dialog, Times({"11.00", "", "13.00"}), [&](frmLapTimes& shown) {
            ClickLap(shown, 0);
            Press(shown.cmdMoveDown);
            QCOMPARE(shown.NextLapNumber(), 4);
            ClickLap(shown, 1, Qt::ControlModifier); // two selected: Enter adds
            Type(shown, "14");
            PressEnter(shown);
        });
        QCOMPARE(Texts(result), QStringList({"13.00", "11.00", "", "14.00"}));
    }

    void closingHandsBackEdits_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("close box") << "close";
        QTest::newRow("Escape") << "escape";
    }
    void closingHandsBackEdits() {
        QFETCH(QString, how);
        frmLapTimes dialog;
        const LapTimesList result = Open(dialog, Times({"11.00"}), [&](frmLapTimes& shown) {
            Type(shown, "12");
            PressEnter(shown);
            Type(shown, "13");
            PressEnter(shown);
            if (how == "ok")
                Press(shown.cmdOK);
            else if (how == "cancel")
                Press(shown.cmdCancel);
            else if (how == "close")
                shown.close();
            else
                QTest::keyClick(&shown, Qt::Key_Escape);
            QVERIFY(!shown.isVisible());
        });
        QCOMPARE(Texts(result), QStringList({"11.00", "12.00", "13.00"}));
        QVERIFY(!dialog.IsLoaded());
    }

    // One dialog object serves every session: each opening starts from the initial state and
    // the lap times given for that session.
    void reopenedForAnotherSession() {
        frmLapTimes dialog;
        Open(dialog, Times({"11.00", "12.00"}), [&](frmLapTimes& shown) {
            ClickLap(shown, 1);
            Type(shown, "99");
        });
        QStringList listed{"not read"};
        QString heading;
        bool initialButtons = false;
        QString box = "not read";
        const LapTimesList result = Open(
            dialog, {},
            [&](frmLapTimes& shown) {
                listed = Entries(shown);
                heading = shown.lblSessionHeading->text();
                box = shown.txtNewLap->text();
                initialButtons = shown.cmdAddLap->isEnabled() && !shown.cmdModifyLap->isEnabled() &&
                                 !shown.cmdDeleteLaps->isEnabled();
                Type(shown, "20");
                PressEnter(shown);
            },
            "Session: 2 - second.CDR");
        QVERIFY(listed.isEmpty());
        QCOMPARE(heading, QString("Session: 2 - second.CDR"));
        QVERIFY(box.isEmpty());
        QVERIFY(initialButtons);
        QCOMPARE(Texts(result), QStringList({"20.00"}));
    }

    // Lap numbers are 16-bit: times past lap 32767 are handed back untouched but not listed,
    // and no lap is added beyond it.
    void lapNumbersStopAt32767_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("addedBeforeRefusal");
        QTest::newRow("one lap still fits") << 32766 << 32766 << 1;
        QTest::newRow("full") << 32767 << 32767 << 0;
        QTest::newRow("more than fit") << 32770 << 32767 << 0;
    }
    void lapNumbersStopAt32767() {
        QFETCH(int, given);
        QFETCH(int, listed);
        QFETCH(int, addedBeforeRefusal);
        LapTimesList times(static_cast<std::size_t>(given), "10.00");
        times.back() = "77.00";
        frmLapTimes dialog;
        int count = 0;
        QString lastEntry;
        const LapTimesList result = Open(dialog, times, [&](frmLapTimes& shown) {
            count = shown.lstLapTimes->ListCount();
            for (int i = 0; i <= addedBeforeRefusal; ++i) {
                Type(shown, "9");
                PressEnter(shown);
            }
            lastEntry = LastEntry(shown);
        });
        QCOMPARE(count, listed);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text, Rejection);
        QCOMPARE(result.size(), times.size() + std::size_t(addedBeforeRefusal));
        QCOMPARE(Q(result[times.size() - 1]), QString("77.00"));
        if (addedBeforeRefusal)
            QCOMPARE(lastEntry, QString("32767 - 9.00"));
    }

    // The core's message boxes reach the platform box, bytes intact.
    void coreMessagesReachThePlatformBox() {
        QtMessagePresenter presenter;
        IMessagePresenter* previous = UserMessages::Presenter();
        UserMessages::SetPresenter(&presenter);
        UserMessages::Show(MessageIcon::Critical, "Cannot open caf\xE9.CDR", "Korvane");
        UserMessages::SetPresenter(previous);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, MessageIcon::Critical);
        QCOMPARE(boxes.first().text, QString::fromLatin1("Cannot open caf\xE9.CDR"));
        QCOMPARE(boxes.first().title, QString("Korvane"));
    }
};

QTEST_MAIN(TestLapTimes)
#include "tst_LapTimes.moc"
