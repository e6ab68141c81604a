#pragma once

#include <QGroupBox>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class CListBox;
class QLabel;
class QPushButton;

// Two lists side by side in a frame: the entries that may be chosen ("Available") and the chosen
// ones, in their order. Buttons move the selected or all entries between them (a double-click
// moves the selected ones too) and move the one selected chosen entry up or down. The display
// channels dialog and the laps selector are each made of one; what differs between them (captions,
// control names, which buttons are enabled when) stays with the dialog.
//
// Moved entries go to the end of the receiving list in their order (a sorted list sorts them in)
// and are taken out of the giving list by text: entries are unique texts.
class TwoListPicker : public QGroupBox {
    Q_OBJECT
public:
    // A control's name (its object name, and the handler name failures are reported under) and
    // caption.
    struct Control {
        std::string name;
        QString caption;
    };
    struct Controls {
        Control frame; // the caption is the frame's title
        Control availableLabel;
        std::string availableList;
        Control add;
        Control addAll; // no name: no such button
        Control remove;
        Control removeAll; // no name: no such button
        Control chosenLabel;
        std::string chosenList;
        Control moveUp;
        Control moveDown;
        bool orderButtonsBelow = false; // below the chosen list instead of beside it
        bool availableSorted = false;
    };
    enum class Move { Add, AddAll, Remove, RemoveAll };
    Q_ENUM(Move)

    // `owner` names the dialog in failure reports: "frmLapsSelector::cmdAddLaps_Click - ...".
    TwoListPicker(const Controls& controls, const char* owner, QWidget* parent);

    // The controls, children of this frame. The "all" buttons are null when not asked for.
    QLabel* lblAvailable;
    CListBox* lstAvailable;
    QPushButton* cmdAdd;
    QPushButton* cmdAddAll;
    QPushButton* cmdRemove;
    QPushButton* cmdRemoveAll;
    QLabel* lblChosen;
    CListBox* lstChosen;
    QPushButton* cmdMoveUp;
    QPushButton* cmdMoveDown;

signals:
    // After a button or a double-click has moved entries: the dialog sets its buttons.
    void Moved(TwoListPicker::Move move);

private:
    void BuildControls();
    void LayOut();
    void Connect();
    // Runs `action` when the button (if there is one) is clicked, reported under the button's
    // click handler name.
    void OnClick(QPushButton* button, const Control& control, std::function<void()> action);
    // Runs a handler as the owner's named handler: no failure reaches the event loop.
    void Run(const std::string& handler, const std::function<void()>& action) const;

    void MoveSelected(CListBox& from, CListBox& to, Move move);
    void MoveAll(CListBox& from, CListBox& to, Move move);

    const Controls controls_;
    const char* owner_;
};
