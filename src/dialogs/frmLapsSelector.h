#pragma once

#include "dialogs/CDialogBase.h"
#include "dialogs/TwoListPicker.h"

#include <QPointer>

#include <string>
#include <vector>

class CListBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The laps selector: which laps the environment panel offers in its laps list, and in which
// order. The laps not offered ("All Session Laps:") and the offered ones ("Displayed:") stand
// side by side; the user moves laps between them and orders the displayed ones.
//
// Its result outlives the window: filling the dialog loads it, and OK, Cancel or the close box
// unload it.
class frmLapsSelector : public CDialogBase {
    Q_OBJECT
public:
    explicit frmLapsSelector(QWidget* parent = nullptr);
    ~frmLapsSelector() override;

    // Both arrays are list copies (from 0; an empty list is one empty text): the laps offered
    // now, and all laps of all sessions. Runs the window modally and returns the offered laps in
    // the same layout: the Displayed list after OK, the laps passed in after Cancel or the close
    // box.
    std::vector<std::string> DisplayDialog(const std::vector<std::string>& arsDisplayedListItems,
                                           const std::vector<std::string>& arsAllAvailableListItems);

    const std::vector<std::string>& Result() const { return arsResult_; }

    // The controls; null while the window is not loaded.
    QPointer<QLabel> Label1;
    QPointer<QGroupBox> frameLapsLists;
    QPointer<QLabel> Label4;
    QPointer<CListBox> lstAllAvailableLaps;
    QPointer<QPushButton> cmdAddLaps;
    QPointer<QPushButton> cmdAddAllLaps;
    QPointer<QPushButton> cmdRemoveLaps;
    QPointer<QPushButton> cmdRemoveAllLaps;
    QPointer<QPushButton> cmdMoveUp;
    QPointer<QPushButton> cmdMoveDown;
    QPointer<QLabel> Label3;
    QPointer<CListBox> lstDisplayedLaps;
    QPointer<QPushButton> cmdCancel;
    QPointer<QPushButton> cmdOK;

private:
    void Load(QWidget& body) override;
    void BuildControls(QWidget& body);
    // The picker's controls under this dialog's names.
    void TakeControls(TwoListPicker& picker);

    void lstAllAvailableLaps_Click();
    void lstDisplayedLaps_Click();
    // After the picker moved laps: which buttons can act now.
    void LapsMoved(TwoListPicker::Move move);
    void cmdOK_Click();
    void cmdCancel_Click() { close(); }

    std::vector<std::string> arsResult_;
};
