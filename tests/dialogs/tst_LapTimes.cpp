/*
 * Drives the lap-times dialog end to end with simulated keys, mouse clicks and clipboard pastes
 * while it runs modal. Each test opens one frmLapTimes through Open, which loads the heading,
 * times and session number. Open then runs the test's actions from inside the modal loop through
 * ModalAnswer and presses OK if the dialog is still visible. The optional result from
 * DisplayDialog tells an accepted dialog from a cancelled one. The init slot sends every platform
 * message box into the boxes list, so refusals are counted and compared instead of blocking, and
 * cleanup removes that handler. The helpers in the anonymous namespace convert between Latin-1
 * QString and std::string and read the list's rows and selection as text.
 */
#include "common/NumberConversion.h"
#include "diagnostics/UserMessages.h"
#include "dialogs/CListBox.h"
#include "dialogs/frmLapTimes.h"
#include "platform/MessageBox.h"
#include "platform/QtMessagePresenter.h"
#include "platform/Twips.h"
#include "session/CLap.h"
#include "session/CSession.h"
#include "support/ModalAnswer.h"
#include "support/TestMain.h"

#include <QtTest>

#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// Latin-1 on both sides maps each character 0–255 to one byte and back, so texts compare the same
// way the dialog stores them.
std::string Std(const QString& text) {
    return text.toLatin1().toStdString();
}
QString Q(const std::string& text) {
    // The explicit size keeps every byte of the string, including any zero bytes, instead of
    // stopping at the first one.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Order is kept and empty strings stay as empty entries, which is how the data rows below give a
// lap with no time.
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

// What DisplayDialog handed back; "(nothing)" when the dialog was cancelled.
QStringList Texts(const std::optional<LapTimesList>& times) {
    return times ? Texts(*times) : QStringList{"(nothing)"};
}

// Reads each row by index as the list shows it, "N - time" with any marker, not the stored time
// alone.
QStringList Entries(const frmLapTimes& dialog) {
    QStringList entries;
    for (int i = 0; i < dialog.lstLapTimes->ListCount(); ++i)
        entries << Q(dialog.lstLapTimes->List(i));
    return entries;
}

QString LastEntry(const frmLapTimes& dialog) {
    // For an empty list the index is -1 and value() gives an empty QString, so a comparison fails
    // cleanly instead of indexing out of range.
    return Entries(dialog).value(dialog.lstLapTimes->ListCount() - 1);
}

// Copies the positions into a QList<int> so QCOMPARE can compare them with a literal list.
QList<int> Selection(const frmLapTimes& dialog) {
    QList<int> rows;
    for (const int row : dialog.lstLapTimes->SelectedPositions())
        rows << row;
    return rows;
}

// A click of the user on a list entry.
void ClickLap(frmLapTimes& dialog, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Item views take mouse events on their viewport, so the click goes there, at the centre of
    // the row's rectangle; with Ctrl held it adds the row to the extended selection.
    CListBox* list = dialog.lstLapTimes;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualItemRect(list->item(row)).center());
}

// Clearing with select-all and Backspace goes through the keyboard, so the box's change handling
// runs as for a user; with an empty text only the clearing happens.
void Type(frmLapTimes& dialog, const QString& text) {
    dialog.txtNewLap->selectAll();
    QTest::keyClick(dialog.txtNewLap, Qt::Key_Backspace);
    QTest::keyClicks(dialog.txtNewLap, text);
}

// The dialog treats Return in the entry box as Add or Update, depending on the selection.
void PressEnter(frmLapTimes& dialog) {
    QTest::keyClick(dialog.txtNewLap, Qt::Key_Return);
}

// Ctrl+V in the entry box, with `text` on the clipboard.
void Paste(frmLapTimes& dialog, const QString& text) {
    // The clipboard is filled before Ctrl+V, so the line edit's own paste path runs and the
    // dialog's paste handling can act on it.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(dialog.txtNewLap, Qt::Key_V, Qt::ControlModifier);
}

void Press(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// The first two lines of the box that refuses an input: what is wanted, and what was refused.
QString Refusal(const QString& refused) {
    // `refused` already carries its quotes and separators, as written in the data rows.
    return "Please enter a valid lap time, e.g.: 14.93\nRefused: " + refused;
}
QString FirstTwoLines(const QString& text) {
    // Indices 0 to 1 keep the text up to the second line break; for example "a\nb\nc" gives
    // "a\nb", so later lines of a box are not compared.
    return text.section(QLatin1Char('\n'), 0, 1);
}

} // namespace

// A Qt Test class: each private slot is a test function, and init and cleanup run around every
// test and every data row.
class TestLapTimes : public QObject {
    Q_OBJECT

    struct Box {
        // One captured message box, recorded instead of shown so that no test waits on a modal
        // box.
        MessageIcon icon;
        QString text;
        QString title;
    };
    // Emptied in init, so each test row sees only the boxes it raised.
    QList<Box> boxes;

    // Opens the dialog as a session does and runs `actions` while it is shown; the dialog is
    // closed with OK afterwards unless the actions closed it.
    std::optional<LapTimesList> Open(frmLapTimes& dialog, const LapTimesList& times,
                                     const std::function<void(frmLapTimes&)>& actions,
                                     const std::string& label = "Session: 1 - first.CDR") {
        // The heading comes first because setting it loads the window; the times and the session
        // number then fill the loaded controls.
        dialog.SessionHeading(label);
        dialog.LetLapTimes(times);
        dialog.SessionNumber(1);
        // The answer must exist before DisplayDialog blocks. `actions` is captured by value so the
        // lambda keeps its own copy. When the actions already closed the dialog (Cancel, Escape,
        // the close box), isVisible is false, OK is not clicked and the cancelled result stands.
        const TestSupport::ModalAnswer<frmLapTimes> answer([actions](frmLapTimes& shown) {
            actions(shown);
            if (shown.isVisible())
                shown.cmdOK->click();
        });
        // An empty optional means the dialog was cancelled; otherwise it holds the lap times as OK
        // accepted them.
        return dialog.DisplayDialog();
    }

    // Move Up and Move Down are checked against one flag because the tests expect them on and off
    // together. A failing QCOMPARE here returns from this helper only, but the failure is still
    // recorded.
    void CheckButtons(const frmLapTimes& dialog, bool add, bool modify, bool move, bool remove) {
        QCOMPARE(dialog.cmdAddLap->isEnabled(), add);
        QCOMPARE(dialog.cmdModifyLap->isEnabled(), modify);
        QCOMPARE(dialog.cmdMoveUp->isEnabled(), move);
        QCOMPARE(dialog.cmdMoveDown->isEnabled(), move);
        QCOMPARE(dialog.cmdDeleteLaps->isEnabled(), remove);
    }

private slots:
    // The handler captures this, so boxes raised anywhere during the test land in this object's
    // list.
    void init() {
        boxes.clear();
        Platform::SetMessageHandler([this](MessageIcon icon, const QString& text, const QString& title) {
            boxes << Box{icon, text, title};
        });
    }
    // An empty function removes the capture, so boxes after this test are no longer recorded here.
    void cleanup() { Platform::SetMessageHandler({}); }

    // "Detect" fills the list with lap times estimated from the session's speed, marked as such;
    // nothing is kept before OK, and Cancel keeps nothing; times that arrive after the window
    // closed are dropped. A signal without laps proposes nothing
    // and says so.
    void detectFillsTheList() {
        CSession session;
        session.SourcePath(std::filesystem::path(KORVANE_SAMPLES_DIR) / "Practice1.CDR");
        QVERIFY(session.ReadSource(""));
        auto wholeSession = std::make_shared<CLap>(); // lap 1 begins at line 109 (samples/README.md)
        // The lap gets the session's channel layout and timestamp channel, then its rows from the
        // given line on.
        wholeSession->ChannelMapping(session.Channels());
        wholeSession->ChannelTimestamp(session.ChannelTimestamp());
        wholeSession->LoadLapData(session.Lines(), 109);
        // Reference lap times; each detected time must fall within 0.1 s of the matching one.
        const std::vector<double> truth{14.92, 15.41, 14.94, 15.01, 14.98, 15.14,
                                        15.16, 15.09, 14.88, 15.28, 15.01, 14.96};

        frmLapTimes dialog;
        dialog.DetectionSource(wholeSession, "Speed", true);
        QStringList listed;
        const auto kept = Open(dialog, {}, [&listed](frmLapTimes& shown) {
            Press(shown.cmdDetect);
            // QTRY_VERIFY keeps processing events until the button is enabled again or its timeout
            // passes; the re-enabled button marks the worker's times as delivered.
            QTRY_VERIFY(shown.cmdDetect->isEnabled()); // the times arrive from the worker
            for (int i = 0; i < shown.lstLapTimes->ListCount(); ++i)
                listed << QString::fromStdString(shown.lstLapTimes->List(i));
        });
        QVERIFY(boxes.isEmpty());
        // Detection may report more laps than the twelve reference times, so only the first twelve
        // are checked; on failure the message lists every row the dialog showed.
        QVERIFY2(kept && kept->size() >= truth.size(), qPrintable(listed.join(", ")));
        for (std::size_t lap = 0; lap < truth.size(); ++lap) {
            // Stored as lap cutting reads it: a plain number, nothing after it.
            const auto seconds = NumberConversion::ToDouble((*kept)[lap]);
            // For example, the first reference of 14.92 accepts any time from 14.82 to 15.02.
            QVERIFY2(seconds && std::abs(*seconds - truth[lap]) <= 0.1, qPrintable(listed.join(", ")));
        }
        // Listed as estimates until OK accepts them; what OK hands back is plain numbers.
        QCOMPARE(listed.front(), "1 - " + QString::fromStdString((*kept)[0]) + " (estimate)");
        // After OK the dialog's stored times are exactly what it handed back.
        QCOMPARE(dialog.GetLapTimes(), *kept);

        // The same dialog object is reused with one given time: after detection and Cancel, the
        // result is empty and the stored times are still the given one.
        const auto cancelled = Open(dialog, {"15.00"}, [](frmLapTimes& shown) {
            Press(shown.cmdDetect);
            QTRY_VERIFY(shown.cmdDetect->isEnabled()); // the times arrive from the worker
            shown.cmdCancel->click();
        });
        QVERIFY(!cancelled);
        QCOMPARE(dialog.GetLapTimes(), LapTimesList{"15.00"});

        // Closed before the times arrived: they fill neither that opening nor the next one.
        const auto early = Open(dialog, {"15.00"}, [](frmLapTimes& shown) {
            Press(shown.cmdDetect);
            shown.cmdOK->click();
        });
        QCOMPARE(early, LapTimesList{"15.00"});
        const auto next = Open(dialog, {"16.00"}, [](frmLapTimes& shown) {
            // The wait processes events for 300 ms, giving any late result from the earlier run
            // time to arrive; Detect being enabled shows this opening did not take over the
            // earlier run.
            QTest::qWait(300);
            QVERIFY(shown.cmdDetect->isEnabled());
        });
        QCOMPARE(next, LapTimesList{"16.00"});

        // The car standing still the whole time: speed 0 in every row.
        auto standing = std::make_shared<CLap>();
        standing->ChannelMapping(session.Channels());
        standing->ChannelTimestamp(session.ChannelTimestamp());
        // A blank first row comes ahead of 2000 data rows, and loading starts at 1.
        std::vector<std::string> rows{""};
        for (int row = 0; row < 2000; ++row)
            rows.push_back("0 0 0 0.0 0 0 " + std::to_string(row * 100));
        standing->LoadLapData(TextLines::FromList(rows), 1);
        dialog.DetectionSource(standing, "Speed", false);
        const auto none = Open(dialog, {}, [](frmLapTimes& shown) {
            Press(shown.cmdDetect);
            QTRY_VERIFY(shown.cmdDetect->isEnabled()); // the times arrive from the worker
        });
        // With no laps found, OK still hands back a list, an empty one rather than nothing, and
        // exactly one box explains why.
        QVERIFY(none && none->empty());
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.front().text.startsWith("No laps were found in the signal."));
    }

    // An estimate stays marked through moves and deletions; a lap typed over it is the user's own,
    // and what the dialog lists after OK is the accepted, plain lap times. The note says what the
    // estimates are while any is listed.
    void estimatesAreMarkedUntilAccepted() {
        CSession session;
        session.SourcePath(std::filesystem::path(KORVANE_SAMPLES_DIR) / "Practice1.CDR");
        QVERIFY(session.ReadSource(""));
        auto wholeSession = std::make_shared<CLap>();
        wholeSession->ChannelMapping(session.Channels());
        wholeSession->ChannelTimestamp(session.ChannelTimestamp());
        wholeSession->LoadLapData(session.Lines(), 3);
        frmLapTimes dialog;
        dialog.DetectionSource(wholeSession, "Speed", false);
        QStringList seen;
        const auto kept = Open(dialog, {}, [&seen](frmLapTimes& shown) {
            // The note is hidden until an estimate is listed.
            QVERIFY(!shown.lblEstimates->isVisible());
            Press(shown.cmdDetect);
            QTRY_VERIFY(shown.cmdDetect->isEnabled()); // the times arrive from the worker
            QVERIFY(shown.lblEstimates->isVisible());
            QVERIFY(shown.lblEstimates->text().contains("where the car set off"));
            // Clicking lap 2 puts its time in the box, and Enter with one lap selected updates
            // that lap in place, so it loses the estimate marker.
            ClickLap(shown, 1);
            Type(shown, "15.41");
            PressEnter(shown); // lap 2 typed over
            ClickLap(shown, 0);
            // Before the move, row 0 is estimate A and row 1 is the typed 15.41; after it, row 0
            // is 15.41 and row 1 is A, still marked.
            Press(shown.cmdMoveDown); // lap 1's estimate becomes lap 2
            ClickLap(shown, 2);
            // Deleting row 2 removes the third detected lap, and the fourth moves up to be lap 3;
            // so kept[1] is A and kept[2] is that fourth estimate.
            Press(shown.cmdDeleteLaps);
            seen = Entries(shown).mid(0, 3);
        });
        QVERIFY(kept && kept->size() >= 3);
        QCOMPARE(seen, QStringList({"1 - 15.41", "2 - " + Q((*kept)[1]) + " (estimate)",
                                    "3 - " + Q((*kept)[2]) + " (estimate)"}));
        QCOMPARE((*kept)[0], std::string("15.41"));
        // Reopened with the accepted times, the laps show without the marker and the note stays
        // hidden, so the marking does not carry over from one opening to the next.
        const auto reopened = Open(dialog, *kept, [&seen](frmLapTimes& shown) {
            seen = Entries(shown).mid(0, 2);
            QVERIFY(!shown.lblEstimates->isVisible());
        });
        QCOMPARE(seen, QStringList({"1 - 15.41", "2 - " + Q((*kept)[1])}));
    }

    // Setting the heading loads the window in its initial state; closing it unloads the
    // controls and keeps the fields.
    void loadsAndUnloads() {
        frmLapTimes dialog;
        // A new dialog has no controls until a heading is set.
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
        // Extended selection is what lets the Ctrl-clicks in selectTwoLaps and deleteLaps add rows
        // to the selection.
        QCOMPARE(dialog.lstLapTimes->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(dialog.txtNewLap->text().isEmpty());
        // The initial state enables Add and Move even with nothing listed, while Update and Delete
        // stay off until a lap is selected.
        CheckButtons(dialog, true, false, true, false);
        QCOMPARE(dialog.NextLapNumber(), 1);

        bool shownModal = false;
        QPoint place;
        QSize size;
        bool focusOnBox = false;
        // The actions record values while the dialog is shown because its controls are gone once
        // Open returns.
        Open(dialog, Times({"14.63"}), [&](frmLapTimes& shown) {
            shownModal = shown.isVisible() && shown.isModal();
            place = shown.pos();
            size = shown.size();
            focusOnBox = shown.focusWidget() == shown.txtNewLap;
            QCOMPARE(Entries(shown), QStringList({"1 - 14.63"}));
        });
        QVERIFY(shownModal);
        // Position and size are given in twips and converted at the screen's DPI; at 96 dpi 2500
        // twips is about 167 pixels.
        QCOMPARE(place, QPoint(Twips::ToPixelsX(2500), Twips::ToPixelsY(2500)));
        QCOMPARE(size, QSize(Twips::ToPixelsX(7150), Twips::ToPixelsY(6795)));
        QVERIFY(focusOnBox);
        QVERIFY(!dialog.IsLoaded());
        // Closing deletes the controls and nulls the pointers, so nothing may touch the widgets
        // after Open returns.
        QVERIFY(dialog.lstLapTimes == nullptr && dialog.txtNewLap == nullptr && dialog.cmdOK == nullptr);
        QVERIFY(!dialog.isVisible());
        // The session number and the lap times outlive the unloading of the controls.
        QCOMPARE(dialog.SessionNumber(), std::int16_t(1));
        QCOMPARE(Texts(dialog.GetLapTimes()), QStringList({"14.63"}));
    }

    void twipsFollowTheScreen() {
        // There are 1440 twips to an inch, so 1440 twips must come out as the rounded logical DPI
        // and back again.
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
        QCOMPARE(Twips::ToPixelsX(1440), qRound(dpi));
        QCOMPARE(Twips::FromPixelsX(qRound(dpi)), 1440);
        QCOMPARE(Twips::ToPixelsY(0), 0);
        // The exact 15-twips-per-pixel figures hold only at 96 dpi, so they are checked only on
        // such a screen.
        if (qFuzzyCompare(dpi, 96.0)) {
            QCOMPARE(Twips::ToPixelsX(15), 1);
            QCOMPARE(Twips::FromPixelsY(100), 1500);
        }
    }

    // What the entry box takes: one lap time or several, "." or "," before the decimals. Anything
    // else refuses the whole input, names what was refused and adds nothing. How each entry is
    // read is LapTimeText's (its table is in tests/analysis); here, what the box does with it.
    void typedLapTime_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withButton");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("refused"); // the box's "Refused:" part; empty: no box
        const QStringList none;
        // 14.627 rounds to the hundredth and is stored with two decimals as 14.63.
        QTest::newRow("rounded, Enter") << "14.627" << false << QStringList{"14.63"} << "";
        QTest::newRow("rounded, Add") << "14.627" << true << QStringList{"14.63"} << "";
        // A lone comma is read as the decimal separator, so 1,5 becomes 1.50.
        QTest::newRow("decimal comma, Add") << "1,5" << true << QStringList{"1.50"} << "";
        QTest::newRow("three, blanks")
            << "15.41 14.94 15.01" << false << QStringList{"15.41", "14.94", "15.01"} << "";
        // Semicolons separate entries, with or without blanks around them, and the trailing
        // semicolon adds no empty entry.
        QTest::newRow("three, semicolons and commas")
            << "15,41;14,94 ; 15,01;" << true << QStringList{"15.41", "14.94", "15.01"} << "";
        QTest::newRow("exponent") << "1e3" << false << none << "\"1e3\"";
        QTest::newRow("letters in front") << "abc14.9" << true << none << "\"abc14.9\"";
        QTest::newRow("only separators") << " ; " << false << none << "\" ; \"";
        // One bad entry refuses the whole input: the two good times are not added, and only the
        // bad one is named.
        QTest::newRow("one bad among good") << "15.41 1e3 15.01" << false << none << "\"1e3\"";
        // Seven entries are refused, from a to g, while 1 would be accepted; the box names the
        // first five and counts the other 2.
        QTest::newRow("many bad") << "a 1 b c d e f g" << true << none
                                  << "\"a\", \"b\", \"c\", \"d\", \"e\" and 2 more";
        // A refused entry of 40 characters is quoted by its first 30 followed by "...".
        QTest::newRow("long bad entry") << QString(40, QLatin1Char('7')) << false << none
                                        << "\"" + QString(30, QLatin1Char('7')) + "...\"";
        // An empty box adds nothing and raises no box, whether Enter or Add is used.
        QTest::newRow("empty box, Enter") << "" << false << none << "";
        QTest::newRow("empty box, Add") << "" << true << none << "";
    }
    void typedLapTime() {
        QFETCH(QString, typed);
        QFETCH(bool, withButton);
        QFETCH(QStringList, added);
        QFETCH(QString, refused);
        frmLapTimes dialog;
        QStringList entries;
        QString boxAfter = "not read";
        bool focusOnBox = false;
        const auto result = Open(dialog, {}, [&](frmLapTimes& shown) {
            Type(shown, typed);
            // If a key had been dropped by the box, a refusal could come from the box instead of
            // the dialog's check.
            QCOMPARE(shown.txtNewLap->text(), typed); // every key typed reaches the box
            if (withButton)
                Press(shown.cmdAddLap);
            else
                PressEnter(shown);
            entries = Entries(shown);
            boxAfter = shown.txtNewLap->text();
            focusOnBox = shown.focusWidget() == shown.txtNewLap;
            QVERIFY(shown.isVisible()); // Enter does not close the dialog
        });
        QStringList listed;
        // The list starts empty, so the added times are numbered from 1.
        for (int lap = 1; lap <= added.size(); ++lap)
            listed << QString::number(lap) + " - " + added[lap - 1];
        QCOMPARE(entries, listed);
        QCOMPARE(Texts(result), added);
        // The box is emptied both after an accepted input and after a refusal.
        QVERIFY(boxAfter.isEmpty());
        // With nothing typed there was nothing to focus for, so focus is checked only when text
        // was entered.
        if (!typed.isEmpty())
            QVERIFY(focusOnBox);
        QCOMPARE(boxes.size(), refused.isEmpty() ? 0 : 1);
        if (!refused.isEmpty()) {
            QCOMPARE(boxes.first().icon, MessageIcon::Information);
            QCOMPARE(FirstTwoLines(boxes.first().text), Refusal(refused));
            QCOMPARE(boxes.first().title, QString("Lap Times"));
        }
    }

    // Lap times pasted with Ctrl+V as timing systems and spreadsheets give them: one a line or
    // separated by tabs. The line breaks show as blanks in the box; Enter adds them all, after
    // the laps already listed.
    void pastedLapTimes_data() {
        QTest::addColumn<QString>("before"); // typed into the box first
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QString>("refused");
        const QStringList three{"15.41", "14.94", "15.01"};
        // Each line break, including the trailing one, becomes a blank in the box.
        QTest::newRow("one a line") << ""
                                    << "15.41\n14.94\n15.01\n"
                                    << "15.41 14.94 15.01 " << three << "";
        QTest::newRow("CR LF lines") << ""
                                     << "15.41\r\n14.94\r\n15.01"
                                     << "15.41 14.94 15.01" << three << "";
        // A run of empty lines, with LF or CR LF, becomes a single blank, so no empty entries
        // appear.
        QTest::newRow("empty lines between") << ""
                                             << "15.41\n\n\n14.94\r\n\r\n15.01"
                                             << "15.41 14.94 15.01" << three << "";
        // Tabs stay in the box as they are and still separate the entries.
        QTest::newRow("tabs") << ""
                              << "15.41\t14.94\t15.01"
                              << "15.41\t14.94\t15.01" << three << "";
        QTest::newRow("decimal commas") << ""
                                        << "15,41\n14,94\n15,01"
                                        << "15,41 14,94 15,01" << three << "";
        // The paste lands after the text typed before, so typed and pasted times are added
        // together.
        QTest::newRow("after typed text") << "15.41 "
                                          << "14.94\n15.01"
                                          << "15.41 14.94 15.01" << three << "";
        // Each "Lap" is refused, so the whole input, its numbers and its times alike, adds
        // nothing; the box names both.
        QTest::newRow("lap numbers and times")
            << ""
            << "Lap 1\t15.41\nLap 2\t14.94"
            << "Lap 1\t15.41 Lap 2\t14.94" << QStringList{} << "\"Lap\", \"Lap\"";
    }
    void pastedLapTimes() {
        QFETCH(QString, before);
        QFETCH(QString, clipboard);
        QFETCH(QString, box);
        QFETCH(QStringList, added);
        QFETCH(QString, refused);
        frmLapTimes dialog;
        QString pasted;
        QStringList entries;
        // One lap is given first, so pasted laps are numbered from 2 on.
        const auto result = Open(dialog, Times({"14.92"}), [&](frmLapTimes& shown) {
            Type(shown, before);
            Paste(shown, clipboard);
            pasted = shown.txtNewLap->text();
            PressEnter(shown);
            entries = Entries(shown);
        });
        // The box text is read after the paste and before Enter, to compare how line breaks were
        // turned into blanks.
        QCOMPARE(pasted, box);
        QStringList listed{"1 - 14.92"};
        for (int i = 0; i < added.size(); ++i)
            listed << QString::number(i + 2) + " - " + added[i];
        QCOMPARE(entries, listed);
        QCOMPARE(Texts(result), QStringList{"14.92"} + added);
        QCOMPARE(boxes.size(), refused.isEmpty() ? 0 : 1);
        if (!refused.isEmpty())
            QCOMPARE(FirstTwoLines(boxes.first().text), Refusal(refused));
    }

    // Every lap a session can have, pasted one a line, fits the box and is added whole.
    void pasteEveryLapOfASession() {
        QString clipboard;
        // Every line is 14.63 except the last, which is 15.01, so the last row shows whether the
        // end of the paste arrived.
        for (int lap = 1; lap <= frmLapTimes::MaxLapNumber; ++lap)
            clipboard +=
                lap == frmLapTimes::MaxLapNumber ? QStringLiteral("15.01\r\n") : QStringLiteral("14.63\r\n");
        frmLapTimes dialog;
        int count = 0;
        QString last;
        const auto result = Open(dialog, {}, [&](frmLapTimes& shown) {
            Paste(shown, clipboard);
            PressEnter(shown);
            count = shown.lstLapTimes->ListCount();
            last = LastEntry(shown);
        });
        QVERIFY(boxes.isEmpty());
        QCOMPARE(count, frmLapTimes::MaxLapNumber);
        // The last of MaxLapNumber rows is lap 32767 with the distinct final time.
        QCOMPARE(last, QString("32767 - 15.01"));
        QVERIFY(result && result->size() == std::size_t(frmLapTimes::MaxLapNumber));
    }

    // A pasted text longer than the box takes is not cut (that would cut its last number): it
    // is not pasted at all, and the box says so.
    void pasteTooLongForTheBox() {
        frmLapTimes dialog;
        QString box = "not read";
        const auto result = Open(dialog, {}, [&](frmLapTimes& shown) {
            Type(shown, "15.01");
            QString tooLong;
            // Six-character lines are added until the text is longer than the box's maximum
            // length, so the paste would not fit even with every line break counted as one blank.
            while (tooLong.size() <= shown.txtNewLap->maxLength())
                tooLong += QStringLiteral("14.63\n");
            Paste(shown, tooLong);
            box = shown.txtNewLap->text();
            PressEnter(shown);
        });
        // The text typed before the paste stays, and Enter then adds only that time.
        QCOMPARE(box, QString("15.01"));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().text.startsWith("The pasted text is too long for the entry box."));
        QCOMPARE(Texts(result), QStringList{"15.01"});
    }

    void listedLaps_data() {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("nextEntry"); // what adding 9 lists last
        QTest::newRow("none") << QStringList{} << QStringList{} << "1 - 9.00";
        QTest::newRow("two") << QStringList{"10.00", "11.00"} << QStringList{"1 - 10.00", "2 - 11.00"}
                             << "3 - 9.00";
        // An empty time keeps its lap number: lap 2 is not listed, lap 3 keeps its number, and the
        // next lap is 4, one past the count of given times.
        QTest::newRow("empty time skipped")
            << QStringList{"10.00", "", "12.00"} << QStringList{"1 - 10.00", "3 - 12.00"} << "4 - 9.00";
        QTest::newRow("first time empty")
            << QStringList{"", "11.00"} << QStringList{"2 - 11.00"} << "3 - 9.00";
        // A lone empty time reads as no laps at all, so the next lap is 1 rather than 2; deleting
        // every lap hands back exactly this.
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
            // Opening the dialog selects nothing, so Enter adds rather than updates.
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
        QTest::addColumn<QString>("box"); // the first two lines of the box; empty: no box
        const QStringList unchanged{"10.00", "11.00", "12.00"};
        // With one lap selected, Enter replaces it; 11.555 rounds to 11.56.
        QTest::newRow("Enter") << "11.555" << false << QStringList{"10.00", "11.56", "12.00"} << "";
        QTest::newRow("Update") << "11.5" << true << QStringList{"10.00", "11.50", "12.00"} << "";
        QTest::newRow("decimal comma") << "11,5" << false << QStringList{"10.00", "11.50", "12.00"} << "";
        QTest::newRow("not a time") << "x" << true << unchanged << Refusal("\"x\"");
        // Zero is refused like any other invalid time, and lap 2 stays 11.00.
        QTest::newRow("zero") << "0" << false << unchanged << Refusal("\"0\"");
        // An update takes exactly one time, so two entries are refused with a first line of their
        // own.
        QTest::newRow("two times for one lap")
            << "11.5 12" << true << unchanged
            << "Only one lap time can replace the selected lap.\nRefused: \"11.5 12\"";
    }
    void updateSelectedLap() {
        QFETCH(QString, typed);
        QFETCH(bool, withButton);
        QFETCH(QStringList, expected);
        QFETCH(QString, box);
        frmLapTimes dialog;
        const auto result = Open(dialog, Times({"10.00", "11.00", "12.00"}), [&](frmLapTimes& shown) {
            ClickLap(shown, 1);
            // Selecting a single lap copies its time into the box and moves focus there.
            QCOMPARE(shown.txtNewLap->text(), QString("11.00"));
            QCOMPARE(shown.focusWidget(), static_cast<QWidget*>(shown.txtNewLap));
            // Lap numbers count from 1, so row 1 is lap 2.
            QCOMPARE(shown.SelectedLapNumbers(), std::vector<std::int16_t>{2});
            CheckButtons(shown, false, true, true, true);

            Type(shown, typed);
            // Any edit of the box turns Delete off until the next selection.
            QVERIFY(!shown.cmdDeleteLaps->isEnabled()); // any change of the box
            if (withButton)
                Press(shown.cmdModifyLap);
            else
                PressEnter(shown);
            // Whether the update succeeded or was refused, the box is emptied, the selection
            // dropped and Add enabled again.
            QVERIFY(shown.txtNewLap->text().isEmpty());
            QVERIFY(Selection(shown).isEmpty());
            QVERIFY(shown.cmdAddLap->isEnabled());
            QVERIFY(!shown.cmdModifyLap->isEnabled());
        });
        QCOMPARE(Texts(result), expected);
        QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(FirstTwoLines(boxes.first().text), box);
    }

    void selectTwoLaps() {
        frmLapTimes dialog;
        Open(dialog, Times({"10.00", "11.00", "12.00"}), [&](frmLapTimes& shown) {
            ClickLap(shown, 0);
            QCOMPARE(shown.txtNewLap->text(), QString("10.00"));
            // With two laps selected the box is emptied because Update needs exactly one lap; Move
            // is turned off and Delete stays on.
            ClickLap(shown, 2, Qt::ControlModifier);
            QVERIFY(shown.txtNewLap->text().isEmpty());
            QCOMPARE(shown.SelectedLapNumbers(), (std::vector<std::int16_t>{1, 3}));
            CheckButtons(shown, true, false, false, true);
            // Typing now adds a lap rather than updating one.
            Type(shown, "13");
            PressEnter(shown);
            // Three laps were listed, so the added time becomes lap 4 and the two selected laps
            // are left as they were.
            QCOMPARE(LastEntry(shown), QString("4 - 13.00"));
        });
    }

    void deleteLaps_data() {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("next");
        QTest::addColumn<QStringList>("handedBack");
        // Deleting laps 2 and 4 renumbers the rest as 1 and 2, so the next lap is 3.
        QTest::newRow("laps 2 and 4 of four")
            << QStringList{"11.00", "12.00", "13.00", "14.00"} << QList<int>{1, 3}
            << QStringList{"1 - 11.00", "2 - 13.00"} << 3 << QStringList{"11.00", "13.00"};
        QTest::newRow("laps 1 and 3 of five")
            << QStringList{"11.00", "12.00", "13.00", "14.00", "15.00"} << QList<int>{0, 2}
            << QStringList{"1 - 12.00", "2 - 14.00", "3 - 15.00"} << 4
            << QStringList{"12.00", "14.00", "15.00"};
        // Deleting every lap hands back one empty time rather than an empty list, and the next lap
        // is 1.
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
        const auto result = Open(dialog, Times(times), [&](frmLapTimes& shown) {
            // The list opens with nothing selected, so even the first Ctrl-click selects just its
            // own row.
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
        Open(dialog, result.value_or(LapTimesList{}), [&](frmLapTimes& shown) {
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
        // Moving lap 2 down swaps it with lap 3, the selection follows it to row 2, and the box
        // shows the moved time.
        QTest::newRow("down, lap 2 of 3")
            << three << 1 << false << QStringList{"1 - 11.00", "2 - 13.00", "3 - 12.00"} << 2 << "12.00";
        QTest::newRow("up, lap 2 of 3")
            << three << 1 << true << QStringList{"1 - 12.00", "2 - 11.00", "3 - 13.00"} << 0 << "12.00";
        // At either end of the list the move changes nothing, and the lap stays selected with its
        // time in the box.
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
            // After the move the selected lap number is the new row plus one.
            QCOMPARE(shown.SelectedLapNumbers(), std::vector<std::int16_t>{std::int16_t(selectedRow + 1)});
            CheckButtons(shown, false, true, true, true);
        });
    }

    // Moving keeps the next lap number: a lap added after closing up a gap keeps its place.
    void moveKeepsNextLapNumber() {
        frmLapTimes dialog;
        const auto result = Open(dialog, Times({"11.00", "", "13.00"}), [&](frmLapTimes& shown) {
            ClickLap(shown, 0);
            Press(shown.cmdMoveDown);
            // Only two laps are listed after the move, but the next number stays 4, taken from the
            // three given times.
            QCOMPARE(shown.NextLapNumber(), 4);
            ClickLap(shown, 1, Qt::ControlModifier); // two selected: Enter adds
            Type(shown, "14");
            PressEnter(shown);
        });
        // The handed-back times keep an empty third entry, so 14.00 stays lap 4.
        QCOMPARE(Texts(result), QStringList({"13.00", "11.00", "", "14.00"}));
    }

    // OK hands the edits back. Cancel, Escape and the close box hand back nothing, so the session
    // writes nothing, and put the lap times back as they were given: the next lap is lap 2 again.
    void closing_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("handedBack");
        QTest::addColumn<QStringList>("kept");
        const QStringList edited{"11.00", "12.00", "13.00"};
        // OK keeps both typed laps after the given one.
        QTest::newRow("OK") << "ok" << edited << edited;
        // Cancel hands back nothing and restores the single given time, so the next lap is 2.
        QTest::newRow("Cancel") << "cancel" << QStringList{"(nothing)"} << QStringList{"11.00"};
        QTest::newRow("close box") << "close" << QStringList{"(nothing)"} << QStringList{"11.00"};
        QTest::newRow("Escape") << "escape" << QStringList{"(nothing)"} << QStringList{"11.00"};
    }
    void closing() {
        QFETCH(QString, how);
        QFETCH(QStringList, handedBack);
        QFETCH(QStringList, kept);
        frmLapTimes dialog;
        const auto result = Open(dialog, Times({"11.00"}), [&](frmLapTimes& shown) {
            Type(shown, "12");
            PressEnter(shown);
            Type(shown, "13");
            PressEnter(shown);
            // Escape is sent to the dialog itself rather than to the entry box.
            if (how == "ok")
                Press(shown.cmdOK);
            else if (how == "cancel")
                Press(shown.cmdCancel);
            else if (how == "close")
                shown.close();
            else
                QTest::keyClick(&shown, Qt::Key_Escape);
            // The dialog is already hidden here, so Open does not press OK afterwards.
            QVERIFY(!shown.isVisible());
        });
        QCOMPARE(Texts(result), handedBack);
        QVERIFY(!dialog.IsLoaded());
        QCOMPARE(Texts(dialog.GetLapTimes()), kept);
        // The next lap is one past the kept count: 4 after OK, 2 otherwise.
        QCOMPARE(dialog.NextLapNumber(), std::int32_t(kept.size() + 1));
    }

    // One dialog object serves every session: each opening starts from the initial state and
    // the lap times given for that session.
    void reopenedForAnotherSession() {
        frmLapTimes dialog;
        // The first opening leaves lap 2 selected with 99 typed but not entered; Open's OK then
        // closes it.
        Open(dialog, Times({"11.00", "12.00"}), [&](frmLapTimes& shown) {
            ClickLap(shown, 1);
            Type(shown, "99");
        });
        QStringList listed{"not read"};
        QString heading;
        bool initialButtons = false;
        QString box = "not read";
        // The second opening gets no times and a new heading, so anything it shows could only come
        // from the first opening.
        const auto result = Open(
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

    // Lap numbers are 16-bit: times past lap 32767 are handed back untouched but not listed, and
    // an input that would need a lap beyond it is refused whole, saying why.
    void lapNumbersStopAt32767_data() {
        QTest::addColumn<int>("given");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("box"); // empty: none
        const QString full =
            "Lap numbers stop at 32767: no lap can be added after lap 32767.\nNothing was added.";
        // 32766 given times plus one typed is exactly lap 32767.
        QTest::newRow("the last lap fits") << 32766 << "9" << 1 << "";
        QTest::newRow("the last three fit") << 32764 << "9 9 9" << 3 << "";
        QTest::newRow("full") << 32767 << "9" << 0 << full;
        // More times are given than can be numbered: only 32767 are listed, and the extra times
        // remain in the result.
        QTest::newRow("more given than fit") << 32770 << "9" << 0 << full;
        // Two typed times need two more laps while only one fits, so both are refused and the box
        // gives the counts.
        QTest::newRow("two typed, one fits")
            << 32766 << "9 9" << 0
            << "Lap numbers stop at 32767: 1 more lap(s) fit, and 2 were entered.\nNothing was added.";
    }
    void lapNumbersStopAt32767() {
        QFETCH(int, given);
        QFETCH(QString, typed);
        QFETCH(int, added);
        QFETCH(QString, box);
        // Every given time is 10.00 except the last, 77.00, so the result shows that the last
        // given time survived, even past lap 32767.
        LapTimesList times(static_cast<std::size_t>(given), "10.00");
        times.back() = "77.00";
        frmLapTimes dialog;
        int listedBefore = 0;
        int listedAfter = 0;
        QString lastEntry;
        const auto result = Open(dialog, times, [&](frmLapTimes& shown) {
            listedBefore = shown.lstLapTimes->ListCount();
            Type(shown, typed);
            PressEnter(shown);
            listedAfter = shown.lstLapTimes->ListCount();
            lastEntry = LastEntry(shown);
        });
        // Only the laps that can be numbered are listed: at most 32767.
        QCOMPARE(listedBefore, std::min(given, 32767));
        QCOMPARE(listedAfter, listedBefore + added);
        QCOMPARE(boxes.size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QCOMPARE(boxes.first().text, box);
        QVERIFY(result);
        // The result holds every given time plus the added ones; when the input was refused,
        // `added` is 0.
        QCOMPARE(result->size(), times.size() + std::size_t(added));
        QCOMPARE(Q((*result)[times.size() - 1]), QString("77.00"));
        if (added)
            QCOMPARE(lastEntry, QString("32767 - 9.00"));
    }

    // The core's message boxes reach the platform box, bytes intact.
    void coreMessagesReachThePlatformBox() {
        // The current presenter is swapped out and put back right after Show, so later tests keep
        // theirs; the platform presenter then hands the box to the handler set in init.
        QtMessagePresenter presenter;
        IMessagePresenter* previous = UserMessages::Presenter();
        UserMessages::SetPresenter(&presenter);
        UserMessages::Show(MessageIcon::Critical, "Cannot open caf\xE9.CDR", "Korvane");
        UserMessages::SetPresenter(previous);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().icon, MessageIcon::Critical);
        // The text is compared through Latin-1, so the byte outside ASCII must arrive as the same
        // single character.
        QCOMPARE(boxes.first().text, QString::fromLatin1("Cannot open caf\xE9.CDR"));
        QCOMPARE(boxes.first().title, QString("Korvane"));
    }
};

// The generated main runs every test slot of this class; the moc include is needed because a
// Q_OBJECT class is declared in this source file.
KORVANE_TEST_MAIN(TestLapTimes)
#include "tst_LapTimes.moc"
