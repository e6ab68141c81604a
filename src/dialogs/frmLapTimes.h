#pragma once

#include "analysis/LapDetection.h"
#include "dialogs/CDialogBase.h"
#include "platform/WorkerThread.h"
#include "session/SessionLinks.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CListBox;
class QEvent;
class QFocusEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The lap times dialog: the user types, corrects, deletes and reorders the lap times of one
// session. Its fields (the lap times, the next lap number, the session number) outlive the
// window; setting the heading or the lap times loads it, and closing it by OK, Cancel or the
// close box unloads it.
//
// Lap times are kept as in the session: element 0 is lap 1. An empty element is a lap without
// a time; it is not listed and its number is skipped.
//
// The entry box takes one lap time or several, as timing systems print them: separated by
// blanks, tabs, ";" or line breaks, with "." or "," before the decimals. A lap time is a plain
// decimal number of seconds above 0 and at most 3600; when any entry is not, the whole input is
// refused and nothing of it is added.
class frmLapTimes : public CDialogBase, public ILapTimesDialog {
    Q_OBJECT
public:
    // Lap numbers are 16-bit: a lap beyond this one is refused.
    static constexpr int MaxLapNumber = 32767;

    explicit frmLapTimes(QWidget* parent = nullptr);
    ~frmLapTimes() override;

    // ILapTimesDialog, in the order the session calls it.
    void SessionHeading(const std::string& label) override;
    void LetLapTimes(const LapTimesList& vData) override;
    void SessionNumber(std::int16_t number) override { sessionNumber_ = number; }
    // "Detect" fills the list with lap times estimated from this session's signal, listed as
    // estimates until OK accepts them. The signal is read on a thread of its own (a long session
    // takes a second): the window keeps answering, and the list is filled when the times arrive.
    void DetectionSource(std::shared_ptr<const CLap> wholeSession, const std::string& speedChannel,
                         bool fromFirstRow) override;
    // Loads the window if needed, runs it modally and, after it has closed, returns the lap times
    // as the user left them when OK closed it. Cancel, Escape and the close box return nothing
    // and put the lap times back as they were handed in.
    std::optional<LapTimesList> DisplayDialog() override;

    std::int16_t SessionNumber() const { return sessionNumber_; }
    LapTimesList GetLapTimes() const { return arsLapTimes_; }
    // The number the next added lap gets; MaxLapNumber + 1 when no further lap fits.
    std::int32_t NextLapNumber() const { return nextLapNumber_; }
    // Lap numbers of the entries selected at the last selection change, in list order.
    const std::vector<std::int16_t>& SelectedLapNumbers() const { return selectedLapNumbers_; }
    // What follows the time of a lap estimated from the signal in its list entry.
    static constexpr const char* EstimateMark = "(estimate)";

    // The controls; null while the window is not loaded.
    QPointer<QLabel> lblSessionHeading;
    QPointer<QLabel> lblInfo1;
    QPointer<QLabel> lblInfo2;
    QPointer<QGroupBox> Frame1;
    QPointer<QLabel> lblEnterNewLap;
    QPointer<QLineEdit> txtNewLap;
    QPointer<QPushButton> cmdAddLap;
    QPointer<QPushButton> cmdModifyLap;
    QPointer<QLabel> lblModifyLap;
    QPointer<QLabel> lblLapsList;
    QPointer<CListBox> lstLapTimes;
    QPointer<QPushButton> cmdMoveUp;
    QPointer<QPushButton> cmdMoveDown;
    QPointer<QLabel> lblDeleteLaps;
    QPointer<QPushButton> cmdDeleteLaps;
    QPointer<QPushButton> cmdDetect;
    QPointer<QLabel> lblEstimates; // what the estimates are; shown while any is listed
    QPointer<QPushButton> cmdCancel;
    QPointer<QPushButton> cmdOK;

protected:
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load(QWidget& body) override;
    void BuildControls(QWidget& body);

    void lstLapTimes_Click();
    void txtNewLap_Change();
    void txtNewLap_KeyPress();
    void txtNewLap_Paste();
    void cmdAddLap_Click();
    void cmdModifyLap_Click();
    void cmdDeleteLaps_Click();
    void cmdMoveUp_Click() { MoveLap(true); }
    void cmdMoveDown_Click() { MoveLap(false); }
    void cmdDetect_Click();
    void cmdOK_Click() { accept(); }
    void cmdCancel_Click() { reject(); }

    // Shows why the entry box's text was not taken; `refused` are the entries that are no lap
    // time, as typed (none: the text holds no entry at all).
    void ShowRejection(const QString& text, const QStringList& refused);
    void ShowLapNumberLimit(std::size_t entered);
    void ShowOneLapOnly(const QString& text);
    void RefreshLapList();
    void RebuildLapTimesFromList();
    void MoveLap(bool up);
    std::int32_t LapNumberAfterLast() const;
    void EntryText(const std::string& text);
    bool IsEstimate(std::size_t index) const { return index < estimates_.size() && estimates_[index]; }
    void ShowEstimatesNote();
    void DetectionArrived(int request, const LapDetection::Detection& detection);
    // A detection under way is forgotten: its result fills nothing.
    void ForgetDetection();

    LapTimesList arsLapTimes_;
    // Per lap time: estimated from the signal and not yet accepted (listed with EstimateMark).
    std::vector<bool> estimates_;
    std::int32_t nextLapNumber_ = 1;
    std::vector<std::int16_t> selectedLapNumbers_;
    std::int16_t sessionNumber_ = 0;
    std::shared_ptr<const CLap> wholeSession_;
    std::string speedChannel_;
    bool fromFirstRow_ = false;
    int detectionRequest_ = 0; // the detection whose result is awaited; others are dropped
    bool detecting_ = false;
    WorkerThread detection_;
};
