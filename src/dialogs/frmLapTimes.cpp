/*
 * Edits one session's lap times in a modal dialog, typed or pasted by the user or estimated from
 * the session's signal. arsLapTimes_ holds lap n's time at index n-1, with an empty text meaning
 * no time; estimates_ marks the estimated times; nextLapNumber_ is where Add writes;
 * selectedLapNumbers_ comes from the last list click. Every change edits these members and then
 * rebuilds the list from them with RefreshLapList. DisplayDialog snapshots the state, runs the
 * dialog, and puts the snapshot back on Cancel. A detection runs on a worker, and its result is
 * used only if its request number is still the current one.
 */
#include "dialogs/frmLapTimes.h"

#include "analysis/LapTimeText.h"
#include "analysis/SessionSignal.h"
#include "common/NumberConversion.h"
#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/DialogControls.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"
#include "session/CLap.h"
#include "session/CUtils.h"

#include <QClipboard>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

using DialogControls::BoldLabel;
using DialogControls::Button;

// Where and how big the window is each time it is loaded, in twips.
constexpr int WindowLeft = 2500;
constexpr int WindowTop = 2500;
constexpr int WindowWidth = 7150;
constexpr int WindowHeight = 6795;

// Room in the entry box for every lap of a session pasted at once (the box's own limit of 32767
// characters would cut a long list, and with it the last number, silently).
constexpr int EntryBoxMaxLength = 1 << 20;
// How many refused entries the message names, and how much of each.
constexpr int RefusedShown = 5;
constexpr int RefusedLength = 30;

// Carriage return, line feed and the Unicode line and paragraph separators all count as line ends.
bool IsLineEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// A reading of the entry box: the times that could be read and the entries that were refused.
struct LapTimeEntries {
    LapTimesList times;  // as stored, in the order entered
    QStringList refused; // as typed
};

// The text goes to LapTimeText as UTF-32, and the refused entries come back as QStrings for the
// message.
LapTimeEntries ReadLapTimes(const QString& text) {
    LapTimeText::Entries read = LapTimeText::Read(text.toStdU32String());
    LapTimeEntries entries;
    entries.times = std::move(read.times);
    for (const std::u32string& entry : read.refused)
        entries.refused << QString::fromStdU32String(entry);
    return entries;
}

// An entry of 40 characters shows as its first 30 in quotes followed by "...".
QString Quoted(const QString& entry) {
    if (entry.size() <= RefusedLength)
        return QLatin1Char('"') + entry + QLatin1Char('"');
    return QLatin1Char('"') + entry.left(RefusedLength) + QStringLiteral("...\"");
}

// Reads field n of a list entry as RefreshLapList builds it: 0 is the lap number, 2 the time, 3
// the estimate mark. A missing field gives an empty text.
std::string Word(const std::string& entry, int n) {
    return std::string(CUtils::GetFieldVal(entry, n).value_or(""));
}

} // namespace

// Only the window is set up here; the controls are built later by Load, and methods that use them
// call EnsureLoaded first.
frmLapTimes::frmLapTimes(QWidget* parent)
    : CDialogBase("frmLapTimes",
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint,
                  parent) {
    setWindowTitle(QStringLiteral("Lap Times"));
}

frmLapTimes::~frmLapTimes() = default;

// The label arrives as file text and is converted for display.
void frmLapTimes::SessionHeading(const std::string& label) {
    EnsureLoaded();
    lblSessionHeading->setText(TextCodec::FromFileText(label));
}

// New lap times carry no estimate marks. Three times give a next lap number of 4.
void frmLapTimes::LetLapTimes(const LapTimesList& vData) {
    arsLapTimes_ = vData;
    estimates_.clear();
    nextLapNumber_ = LapNumberAfterLast();
    EnsureLoaded();
    RefreshLapList();
}

// ForgetDetection runs first, so a detection still running for the previous session is dropped
// when it arrives.
void frmLapTimes::DetectionSource(std::shared_ptr<const CLap> wholeSession, const std::string& speedChannel,
                                  bool fromFirstRow) {
    ForgetDetection();
    wholeSession_ = std::move(wholeSession);
    speedChannel_ = speedChannel;
    fromFirstRow_ = fromFirstRow;
    EnsureLoaded();
    cmdDetect->setEnabled(wholeSession_ != nullptr);
}

// Incrementing the counter makes every pending result stale, because each result brings the number
// that was current when it started.
void frmLapTimes::ForgetDetection() {
    ++detectionRequest_;
    detecting_ = false;
    unsetCursor();
}

// The estimated times replace the list, marked as estimates; the user may still change
// everything, and nothing is kept before OK, which accepts them as plain lap times.
void frmLapTimes::cmdDetect_Click() {
    // detecting_ keeps a second click from starting another worker while one runs.
    if (!wholeSession_ || detecting_)
        return;
    detecting_ = true;
    cmdDetect->setEnabled(false);
    setCursor(Qt::BusyCursor);
    const int request = ++detectionRequest_;
    // The worker reads a copy of the session's lap (the lap's bytes are shared, its caches are not
    // touched by two threads).
    detection_.Run<LapDetection::Detection>(
        [lap = CLap(*wholeSession_), channel = speedChannel_, fromFirstRow = fromFirstRow_] {
            try {
                return SessionSignal::Detect(lap, channel, fromFirstRow);
            } catch (const std::exception& error) {
                LapDetection::Detection none;
                none.reason = error.what();
                return none;
            }
        },
        [this, request](const LapDetection::Detection& detection) {
            // The result is handed on with the request number it started under, and any failure is
            // reported under DetectionArrived.
            Guarded("DetectionArrived", [&] { DetectionArrived(request, detection); });
        });
}

void frmLapTimes::DetectionArrived(int request, const LapDetection::Detection& detection) {
    // Started as request 5, then Cancel calls ForgetDetection and the number becomes 6: the late
    // result with 5 is dropped.
    if (request != detectionRequest_ || !IsLoaded())
        return;
    ForgetDetection();
    cmdDetect->setEnabled(wholeSession_ != nullptr);
    if (!detection.found) {
        Platform::ShowMessage(MessageIcon::Information,
                              QStringLiteral("No laps were found in the signal.\n") +
                                  TextCodec::FromFileText(detection.reason),
                              windowTitle());
        return;
    }
    // A found detection replaces every lap, and every time is marked as an estimate.
    arsLapTimes_ = SessionSignal::LapTimes(detection);
    estimates_.assign(arsLapTimes_.size(), true);
    nextLapNumber_ = LapNumberAfterLast();
    RefreshLapList();
}

// Without a laps start row the signal shows where the car set off, not the line: the times are
// measured between passes of that point, and the first is the run out to it.
void frmLapTimes::ShowEstimatesNote() {
    // The note is shown only while at least one lap is marked as an estimate. Its wording depends
    // on whether the signal was read from the laps start row.
    const bool any = std::find(estimates_.begin(), estimates_.end(), true) != estimates_.end();
    lblEstimates->setVisible(any);
    if (!any)
        return;
    lblEstimates->setText(
        fromFirstRow_ ? QStringLiteral(
                            "Estimates from the signal: the time between two passes of the point of the laps "
                            "start row. They differ from your timing system's lap times by where each lap "
                            "lost or gained time. OK accepts them as lap times.")
                      : QStringLiteral(
                            "Estimates from the signal: the time between two passes of the point where the "
                            "car set off. They differ from your timing system's lap times by where each lap "
                            "lost or gained time, and the first is the run to that point. OK accepts them as "
                            "lap times."));
}

// Everything the user changes is reverted on Cancel or the close box, so the caller's next opening
// starts from what it last accepted.
std::optional<LapTimesList> frmLapTimes::DisplayDialog() {
    EnsureLoaded();
    const LapTimesList given = arsLapTimes_;
    const std::vector<bool> givenEstimates = estimates_;
    const std::int32_t givenNextLapNumber = nextLapNumber_;
    txtNewLap->setFocus();
    const bool accepted = RunModal();
    ForgetDetection(); // a detection still under way fills no later opening
    if (!accepted) {
        arsLapTimes_ = given;
        estimates_ = givenEstimates;
        nextLapNumber_ = givenNextLapNumber;
        return std::nullopt;
    }
    estimates_.clear(); // accepted: from now on they are the session's lap times
    return arsLapTimes_;
}

// Focus given to the dialog itself is passed on to the entry box.
void frmLapTimes::focusInEvent(QFocusEvent* event) {
    QDialog::focusInEvent(event);
    if (txtNewLap)
        txtNewLap->setFocus();
}

// The event type is checked first: the box gets events while it is being destroyed, and only a
// key press is sure to reach a whole one.
bool frmLapTimes::eventFilter(QObject* watched, QEvent* event) {
    // Returning true eats the key press, so the box's own paste does not insert the clipboard a
    // second time.
    if (event->type() == QEvent::KeyPress && txtNewLap && watched == txtNewLap.data() &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
        Guarded("txtNewLap_Paste", [this] { txtNewLap_Paste(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The window always opens at the same twips position and size. After the list is built, the labels
// are bound to their controls.
void frmLapTimes::Load(QWidget& body) {
    BuildControls(body);
    move(Twips::ToPixelsX(WindowLeft), Twips::ToPixelsY(WindowTop));
    setFixedSize(Twips::ToPixelsX(WindowWidth), Twips::ToPixelsY(WindowHeight));
    nextLapNumber_ = 1;
    RefreshLapList();
    txtNewLap->setFocus();
    DialogControls::LabelFor(lblEnterNewLap, txtNewLap);
    DialogControls::LabelFor(lblLapsList, lstLapTimes);
}

// cmdDetect reflects a detection source set before the first load.
void frmLapTimes::BuildControls(QWidget& body) {
    lblSessionHeading = new QLabel(QStringLiteral("Session "), &body);
    QFont headingFont = lblSessionHeading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(9.75);
    lblSessionHeading->setFont(headingFont);
    lblInfo1 = new QLabel(QStringLiteral("Please enter your lap-times for the session."), &body);
    lblInfo2 = new QLabel(
        QStringLiteral("Lap times will be rounded to nearest hundredth of a second - e.g.: 14.627 --> 14.63"),
        &body);
    lblInfo2->setWordWrap(true);

    Frame1 = new QGroupBox(QStringLiteral("Hit 'Enter' key to add lap (or click 'Add' button)"), &body);
    lblEnterNewLap = BoldLabel(QStringLiteral("Enter laps here:"), Frame1);
    txtNewLap = new QLineEdit(Frame1);
    txtNewLap->setMaxLength(EntryBoxMaxLength);
    // The filter lets the dialog take over paste in the entry box.
    txtNewLap->installEventFilter(this);
    cmdAddLap = Button(QStringLiteral("Add -->"), Frame1);
    cmdModifyLap = Button(QStringLiteral("Update -->"), Frame1);
    cmdModifyLap->setEnabled(false);
    lblModifyLap =
        new QLabel(QStringLiteral("To modify a lap from the list, select that lap only, change the value "
                                  "above and hit 'Enter' key or click 'Update' button."),
                   Frame1);
    lblModifyLap->setWordWrap(true);
    lblDeleteLaps =
        new QLabel(QStringLiteral("Deletes selected lap, and renumbers all subsequent laps."), Frame1);
    lblDeleteLaps->setWordWrap(true);
    cmdDeleteLaps = Button(QStringLiteral("<-- Delete"), Frame1);
    cmdDeleteLaps->setEnabled(false);

    auto* entryButtons = new QHBoxLayout;
    entryButtons->addWidget(cmdAddLap);
    entryButtons->addWidget(cmdModifyLap);
    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addWidget(lblEnterNewLap);
    frameLayout->addWidget(txtNewLap);
    frameLayout->addLayout(entryButtons);
    frameLayout->addWidget(lblModifyLap);
    frameLayout->addStretch(1);
    frameLayout->addWidget(lblDeleteLaps);
    frameLayout->addWidget(cmdDeleteLaps);

    lblLapsList = BoldLabel(QStringLiteral("Laps:"), &body);
    lstLapTimes = new CListBox(&body);
    cmdMoveUp = Button(QStringLiteral("Move Up"), &body);
    cmdMoveDown = Button(QStringLiteral("Move Down"), &body);
    auto* moveButtons = new QHBoxLayout;
    moveButtons->addWidget(cmdMoveUp);
    moveButtons->addWidget(cmdMoveDown);
    auto* listLayout = new QVBoxLayout;
    listLayout->addWidget(lblLapsList);
    listLayout->addWidget(lstLapTimes, 1);
    listLayout->addLayout(moveButtons);

    lblEstimates = new QLabel(&body);
    lblEstimates->setWordWrap(true);
    lblEstimates->setVisible(false);
    listLayout->addWidget(lblEstimates);

    cmdDetect = Button(QStringLiteral("Detect"), &body);
    cmdDetect->setToolTip(QStringLiteral("Fill the list with lap times estimated from the session's signal, "
                                         "where you have no lap times from the timing system"));
    cmdDetect->setEnabled(wholeSession_ != nullptr);
    cmdCancel = Button(QStringLiteral("Cancel"), &body);
    cmdOK = Button(QStringLiteral("OK"), &body);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addWidget(cmdDetect);
    closeButtons->addStretch(1);
    closeButtons->addWidget(cmdOK);
    closeButtons->addWidget(cmdCancel);

    auto* grid = new QGridLayout(&body);
    grid->addWidget(lblSessionHeading, 0, 0, 1, 2);
    grid->addWidget(lblInfo1, 1, 0, 1, 2);
    grid->addWidget(lblInfo2, 2, 0, 1, 2);
    grid->addWidget(Frame1, 3, 0);
    grid->addLayout(listLayout, 3, 1);
    grid->addLayout(closeButtons, 4, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // Every handler except OK and Cancel runs guarded under its control's handler name.
    connect(lstLapTimes, &CListBox::Clicked, this,
            [this] { Guarded("lstLapTimes_Click", [this] { lstLapTimes_Click(); }); });
    connect(txtNewLap, &QLineEdit::textChanged, this,
            [this] { Guarded("txtNewLap_Change", [this] { txtNewLap_Change(); }); });
    connect(txtNewLap, &QLineEdit::returnPressed, this,
            [this] { Guarded("txtNewLap_KeyPress", [this] { txtNewLap_KeyPress(); }); });
    connect(cmdAddLap, &QPushButton::clicked, this,
            [this] { Guarded("cmdAddLap_Click", [this] { cmdAddLap_Click(); }); });
    connect(cmdModifyLap, &QPushButton::clicked, this,
            [this] { Guarded("cmdModifyLap_Click", [this] { cmdModifyLap_Click(); }); });
    connect(cmdDeleteLaps, &QPushButton::clicked, this,
            [this] { Guarded("cmdDeleteLaps_Click", [this] { cmdDeleteLaps_Click(); }); });
    connect(cmdMoveUp, &QPushButton::clicked, this,
            [this] { Guarded("cmdMoveUp_Click", [this] { cmdMoveUp_Click(); }); });
    connect(cmdMoveDown, &QPushButton::clicked, this,
            [this] { Guarded("cmdMoveDown_Click", [this] { cmdMoveDown_Click(); }); });
    connect(cmdDetect, &QPushButton::clicked, this,
            [this] { Guarded("cmdDetect_Click", [this] { cmdDetect_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmLapTimes::EntryText(const std::string& text) {
    txtNewLap->setText(TextCodec::FromFileText(text));
}

void frmLapTimes::lstLapTimes_Click() {
    std::vector<std::string> selected;
    // k is the count of selected entries, and each entry's lap number is read from its first
    // field.
    const std::int32_t k = CListManager().ListBoxSelectedItems(*lstLapTimes, selected);
    selectedLapNumbers_.clear();
    for (const std::string& entry : selected) {
        const auto number = NumberConversion::ToInt16(Word(entry, 0));
        // The exception ends the handler, to be reported by its guard, with selectedLapNumbers_
        // only partly filled.
        if (!number)
            throw std::invalid_argument("the entry \"" + entry + "\" has no lap number");
        selectedLapNumbers_.push_back(*number);
    }
    const bool single = k == 1;
    cmdModifyLap->setEnabled(single);
    cmdMoveUp->setEnabled(single);
    cmdMoveDown->setEnabled(single);
    // With a single lap selected Add is off, so Enter in the box updates that lap instead of
    // adding.
    cmdAddLap->setEnabled(!single);
    if (single) {
        // Putting the time in the box fires its change handler, which turns Delete off.
        EntryText(Word(selected.front(), 2));
        txtNewLap->setFocus();
    } else {
        EntryText({});
    }
    // Decided after the entry box changed, which disables it.
    cmdDeleteLaps->setEnabled(k >= 1);
}

// Any edit of the box turns Delete off.
void frmLapTimes::txtNewLap_Change() {
    cmdDeleteLaps->setEnabled(false);
}

void frmLapTimes::txtNewLap_KeyPress() {
    if (txtNewLap->text().isEmpty())
        return;
    // Enter follows whichever of Add and Update is currently enabled.
    if (cmdAddLap->isEnabled())
        cmdAddLap_Click();
    else
        cmdModifyLap_Click();
}

// Lap times as timing systems print them, one a line: the line breaks become blanks, which the
// box shows and which separate the laps just the same.
void frmLapTimes::txtNewLap_Paste() {
    // "14.6\r\n15.2\n" becomes "14.6 15.2 ": each run of line ends collapses to one blank, and a
    // blank already there takes the place of the next.
    const QString pasted = QGuiApplication::clipboard()->text();
    QString text;
    text.reserve(pasted.size());
    for (const QChar c : pasted) {
        if (!IsLineEnd(c))
            text += c;
        else if (!text.endsWith(QLatin1Char(' ')))
            text += QLatin1Char(' ');
    }
    // Cutting a list to fit would cut its last number too: what does not fit is not pasted.
    if (txtNewLap->text().size() - txtNewLap->selectedText().size() + text.size() > txtNewLap->maxLength()) {
        Platform::ShowMessage(MessageIcon::Information,
                              QStringLiteral("The pasted text is too long for the entry box.\n"
                                             "Please paste the lap times in parts."),
                              windowTitle());
        return;
    }
    // The insert replaces the selection at the cursor, the same as a normal paste.
    txtNewLap->insert(text);
}

// Every entry of the box becomes a lap, in order, or none does.
void frmLapTimes::cmdAddLap_Click() {
    const QString text = txtNewLap->text();
    if (text.isEmpty())
        return;
    const LapTimeEntries entries = ReadLapTimes(text);
    const std::size_t count = entries.times.size();
    // A text with no times, such as separators only, is refused as well.
    if (!entries.refused.isEmpty() || count == 0) {
        ShowRejection(text, entries.refused);
    } else if (std::int64_t(nextLapNumber_) + std::int64_t(count) - 1 > MaxLapNumber) {
        ShowLapNumberLimit(count);
    } else {
        // The times are written from the next lap number onward, overwriting any times already
        // there and lengthening the list when needed.
        const std::size_t first = static_cast<std::size_t>(nextLapNumber_ - 1);
        if (arsLapTimes_.size() < first + count)
            arsLapTimes_.resize(first + count);
        std::copy(entries.times.begin(), entries.times.end(), arsLapTimes_.begin() + std::ptrdiff_t(first));
        // Only existing marks in the range are cleared; estimates_ is not made longer.
        if (estimates_.size() > first)
            std::fill(estimates_.begin() + std::ptrdiff_t(first),
                      estimates_.begin() + std::ptrdiff_t(std::min(estimates_.size(), first + count)), false);
        nextLapNumber_ += static_cast<std::int32_t>(count);
        RefreshLapList();
    }
    // The box is emptied even after a refusal.
    EntryText({});
    txtNewLap->setFocus();
}

// Exactly one readable time replaces the first selected lap. A lap number out of range changes
// nothing, but the list, box and buttons are reset either way.
void frmLapTimes::cmdModifyLap_Click() {
    const QString text = txtNewLap->text();
    if (text.isEmpty())
        return;
    const LapTimeEntries entries = ReadLapTimes(text);
    if (!entries.refused.isEmpty() || entries.times.empty()) {
        ShowRejection(text, entries.refused);
    } else if (entries.times.size() > 1) {
        ShowOneLapOnly(text);
    } else if (!selectedLapNumbers_.empty()) {
        const int lap = selectedLapNumbers_.front();
        if (lap >= 1 && static_cast<std::size_t>(lap) <= arsLapTimes_.size()) {
            arsLapTimes_[static_cast<std::size_t>(lap - 1)] = entries.times.front();
            if (IsEstimate(static_cast<std::size_t>(lap - 1)))
                estimates_[static_cast<std::size_t>(lap - 1)] = false; // typed: no longer an estimate
        }
    }
    RefreshLapList();
    EntryText({});
    cmdModifyLap->setEnabled(false);
    cmdAddLap->setEnabled(true);
}

void frmLapTimes::cmdDeleteLaps_Click() {
    // Each deletion moves the later laps down by one, so the j-th selected lap (counted from 0)
    // now sits j places lower.
    for (std::size_t j = 0; j < selectedLapNumbers_.size(); ++j) {
        const std::int64_t lap = selectedLapNumbers_[j] - static_cast<std::int64_t>(j);
        if (lap < 1 || static_cast<std::size_t>(lap) > arsLapTimes_.size())
            continue;
        // With laps selected as 2 and 5 in list order, lap 2 is removed first; the second pass
        // removes lap 4, which was lap 5.
        std::move(arsLapTimes_.begin() + lap, arsLapTimes_.end(), arsLapTimes_.begin() + (lap - 1));
        if (static_cast<std::size_t>(lap) <= estimates_.size())
            estimates_.erase(estimates_.begin() + (lap - 1));
        // The last slot keeps a moved-from copy, so it is cleared and dropped. A single slot is
        // kept empty, and LapNumberAfterLast counts it as no lap.
        arsLapTimes_.back().clear();
        if (arsLapTimes_.size() > 1)
            arsLapTimes_.pop_back();
    }
    nextLapNumber_ = LapNumberAfterLast();
    RefreshLapList();
    EntryText({});
    cmdDeleteLaps->setEnabled(false);
    cmdModifyLap->setEnabled(false);
    cmdAddLap->setEnabled(true);
}

// One past the last element; a single empty element (what deleting every lap leaves) is no lap.
std::int32_t frmLapTimes::LapNumberAfterLast() const {
    if (arsLapTimes_.size() == 1 && arsLapTimes_.front().empty())
        return 1;
    // The result is capped one past MaxLapNumber, so a full list makes the next Add fail the limit
    // check.
    return static_cast<std::int32_t>(std::min<std::size_t>(arsLapTimes_.size() + 1, MaxLapNumber + 1));
}

// The position is taken before the move, because the rebuild below clears the list and with it the
// selection.
void frmLapTimes::MoveLap(bool up) {
    const std::vector<int> positions = lstLapTimes->SelectedPositions();
    const int from = positions.empty() ? 0 : positions.front();
    if (up)
        CListManager().MoveItemUp(*lstLapTimes);
    else
        CListManager().MoveItemDown(*lstLapTimes);
    RebuildLapTimesFromList();
    const int count = lstLapTimes->ListCount();
    if (count == 0)
        return;
    // The clamp keeps the selection on the list: moving up from position 0 reselects position 0.
    const int target = std::clamp(up ? from - 1 : from + 1, 0, count - 1);
    lstLapTimes->Selected(target, true);
    lstLapTimes->scrollToItem(lstLapTimes->item(target));
}

// The arrays are rebuilt from the list texts in their new order, so lap numbers follow list
// positions. Laps with no time are not listed, so the rebuild closes up such gaps.
void frmLapTimes::RebuildLapTimesFromList() {
    LapTimesList rebuilt;
    std::vector<bool> estimates;
    rebuilt.reserve(arsLapTimes_.size());
    for (int i = 0; i < lstLapTimes->ListCount(); ++i) {
        const std::string entry = lstLapTimes->List(i);
        rebuilt.push_back(Word(entry, 2));
        estimates.push_back(Word(entry, 3) == EstimateMark);
    }
    // Times past the last lap number that fits are never listed; they are kept as they were.
    if (arsLapTimes_.size() > MaxLapNumber)
        rebuilt.insert(rebuilt.end(), arsLapTimes_.begin() + MaxLapNumber, arsLapTimes_.end());
    // With no mark left, estimates_ becomes empty, which stands for "no estimates".
    if (std::find(estimates.begin(), estimates.end(), true) == estimates.end())
        estimates.clear();
    arsLapTimes_ = std::move(rebuilt);
    estimates_ = std::move(estimates);
    RefreshLapList();
}

void frmLapTimes::RefreshLapList() {
    lstLapTimes->Clear();
    // Every lap with a time is listed, also when lap 1 has none: a lap that is kept but never
    // shown could be neither seen nor corrected.
    const std::size_t last = std::min<std::size_t>(arsLapTimes_.size(), MaxLapNumber);
    // Each entry reads "n - time", with the estimate mark after a blank for estimated times. The
    // list is then scrolled to its last entry.
    for (std::size_t n = 1; n <= last; ++n) {
        if (!arsLapTimes_[n - 1].empty())
            lstLapTimes->AddItem(std::to_string(n) + " - " + arsLapTimes_[n - 1] +
                                 (IsEstimate(n - 1) ? std::string(" ") + EstimateMark : std::string()));
    }
    ShowEstimatesNote();
    if (lstLapTimes->ListCount() > 0)
        lstLapTimes->TopIndex(lstLapTimes->ListCount() - 1);
}

// With 7 refused entries the first 5 are quoted and " and 2 more" follows. When nothing was
// refused but no time was read either, the whole text is quoted instead.
void frmLapTimes::ShowRejection(const QString& text, const QStringList& refused) {
    QStringList named;
    for (const QString& entry : refused.mid(0, RefusedShown))
        named << Quoted(entry);
    if (named.isEmpty())
        named << Quoted(text);
    QString list = named.join(QStringLiteral(", "));
    if (refused.size() > RefusedShown)
        list += QStringLiteral(" and %1 more").arg(refused.size() - RefusedShown);
    Platform::ShowMessage(MessageIcon::Information,
                          QStringLiteral("Please enter a valid lap time, e.g.: 14.93\n"
                                         "Refused: %1\n"
                                         "A lap time is a number of seconds above 0 and at most 3600, with "
                                         "'.' or ',' before the decimals. Separate several lap times with "
                                         "blanks, ';' or line breaks. Nothing was added.")
                              .arg(list),
                          windowTitle());
}

void frmLapTimes::ShowLapNumberLimit(std::size_t entered) {
    // room counts the laps left through MaxLapNumber, floored at 0: a next lap number one below
    // the limit leaves room for 2.
    const std::int32_t room = std::max(0, MaxLapNumber + 1 - nextLapNumber_);
    const QString why =
        room == 0
            ? QStringLiteral("Lap numbers stop at %1: no lap can be added after lap %1.").arg(MaxLapNumber)
            : QStringLiteral("Lap numbers stop at %1: %2 more lap(s) fit, and %3 were entered.")
                  .arg(MaxLapNumber)
                  .arg(room)
                  .arg(entered);
    Platform::ShowMessage(MessageIcon::Information, why + QStringLiteral("\nNothing was added."),
                          windowTitle());
}

// Update replaces one lap, so a text that reads as several times is refused whole.
void frmLapTimes::ShowOneLapOnly(const QString& text) {
    Platform::ShowMessage(
        MessageIcon::Information,
        QStringLiteral("Only one lap time can replace the selected lap.\nRefused: %1").arg(Quoted(text)),
        windowTitle());
}
