/*
 * Builds a framed picker of two lists with buttons between them and fires its moves through a
 * shared path. The constructor builds the controls, lays them out, then connects them, in that
 * order, because layout and connections read the widget pointers that building sets. Each button
 * click and each list double-click goes through Run, which hands the action to GuardedCall under
 * the owner's name and a handler name made from the control name. A move reads texts from the
 * giving list, appends them to the receiving list, removes them from the giving list by text, then
 * emits Moved so the dialog can reset its buttons.
 */
#include "dialogs/TwoListPicker.h"

#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/DialogControls.h"
#include "dialogs/GuardedCall.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A control with an empty name gets no button and returns null. LayOut skips the null "all"
// buttons and OnClick connects nothing for them. A button that is made starts disabled.
QPushButton* NamedButton(const TwoListPicker::Control& control, QWidget* parent) {
    if (control.name.empty())
        return nullptr;
    QPushButton* button = DialogControls::Button(control.caption, parent);
    button->setObjectName(QString::fromStdString(control.name));
    button->setEnabled(false); // every move waits for something to move
    return button;
}

// The object name set here is the name the owner's double-click handlers are reported under.
CListBox* NamedList(const std::string& name, QWidget* parent) {
    auto* list = new CListBox(parent);
    list->setObjectName(QString::fromStdString(name));
    return list;
}

QLabel* NamedLabel(const TwoListPicker::Control& control, QWidget* parent) {
    QLabel* label = DialogControls::BoldLabel(control.caption, parent);
    label->setObjectName(QString::fromStdString(control.name));
    return label;
}

// Appends the texts to the receiving list, then takes them out of the giving list by text.
void MoveTexts(CListBox& from, CListBox& to, const std::vector<std::string>& texts) {
    // The same texts are added and removed, so with unique entry texts each one ends up in exactly
    // one list.
    const CListManager lists;
    lists.AddListItems(to, texts);
    lists.RemoveListItems(from, texts);
}

} // namespace

// Only the owner pointer is kept, not its text, so the text must outlive the picker; the caller
// shown passes a string literal. The Controls are copied, so later handler names do not depend on
// the caller's struct.
TwoListPicker::TwoListPicker(const Controls& controls, const char* owner, QWidget* parent)
    : QGroupBox(controls.frame.caption, parent), controls_(controls), owner_(owner) {
    setObjectName(QString::fromStdString(controls_.frame.name));
    BuildControls();
    LayOut();
    Connect();
}

// Sorting is set on the available list only; the chosen list keeps the order entries arrive in.
// Each label is bound to its list through LabelFor.
void TwoListPicker::BuildControls() {
    lblAvailable = NamedLabel(controls_.availableLabel, this);
    lstAvailable = NamedList(controls_.availableList, this);
    lstAvailable->Sorted(controls_.availableSorted);
    cmdAdd = NamedButton(controls_.add, this);
    cmdAddAll = NamedButton(controls_.addAll, this);
    cmdRemove = NamedButton(controls_.remove, this);
    cmdRemoveAll = NamedButton(controls_.removeAll, this);
    lblChosen = NamedLabel(controls_.chosenLabel, this);
    lstChosen = NamedList(controls_.chosenList, this);
    cmdMoveUp = NamedButton(controls_.moveUp, this);
    cmdMoveDown = NamedButton(controls_.moveDown, this);
    DialogControls::LabelFor(lblAvailable, lstAvailable);
    DialogControls::LabelFor(lblChosen, lstChosen);
}

// Grid columns: 0 available list, 1 add/remove buttons, 2 chosen list, and 3 the order buttons
// when they stand beside it. Rows: 0 labels, 1 lists, and 2 the order buttons when they stand
// below. Columns 0 and 2 and row 1 take the extra room.
void TwoListPicker::LayOut() {
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch(1);
    moveButtons->addWidget(cmdAdd);
    if (cmdAddAll)
        moveButtons->addWidget(cmdAddAll);
    // The gap is added only when an "all" button exists, so a picker with just Add and Remove
    // keeps the two together.
    if (cmdAddAll || cmdRemoveAll)
        moveButtons->addSpacing(12); // the adding and the removing pair apart
    moveButtons->addWidget(cmdRemove);
    if (cmdRemoveAll)
        moveButtons->addWidget(cmdRemoveAll);
    moveButtons->addStretch(1);

    auto* frameLayout = new QGridLayout(this);
    frameLayout->addWidget(lblAvailable, 0, 0);
    frameLayout->addWidget(lstAvailable, 1, 0);
    frameLayout->addLayout(moveButtons, 1, 1);
    frameLayout->addWidget(lblChosen, 0, 2);
    frameLayout->addWidget(lstChosen, 1, 2);
    if (controls_.orderButtonsBelow) {
        auto* orderButtons = new QHBoxLayout;
        orderButtons->addWidget(cmdMoveUp);
        orderButtons->addWidget(cmdMoveDown);
        frameLayout->addLayout(orderButtons, 2, 2);
    } else {
        auto* orderButtons = new QVBoxLayout;
        orderButtons->addStretch(1);
        orderButtons->addWidget(cmdMoveUp);
        orderButtons->addWidget(cmdMoveDown);
        orderButtons->addStretch(1);
        frameLayout->addLayout(orderButtons, 1, 3);
    }
    frameLayout->setColumnStretch(0, 1);
    frameLayout->setColumnStretch(2, 1);
    frameLayout->setRowStretch(1, 1);
}

// Every handler of the picker reaches the owner's failure reporting through this one call.
void TwoListPicker::Run(const std::string& handler, const std::function<void()>& action) const {
    GuardedCall(owner_, handler.c_str(), action);
}

// For a control named "cmdAddChannels" the handler name becomes "cmdAddChannels_Click". The action
// is moved into the connection, and a null button connects nothing.
void TwoListPicker::OnClick(QPushButton* button, const Control& control, std::function<void()> action) {
    if (!button)
        return;
    connect(button, &QPushButton::clicked, this,
            [this, handler = control.name + "_Click", action = std::move(action)] { Run(handler, action); });
}

void TwoListPicker::Connect() {
    OnClick(cmdAdd, controls_.add, [this] { MoveSelected(*lstAvailable, *lstChosen, Move::Add); });
    OnClick(cmdAddAll, controls_.addAll, [this] { MoveAll(*lstAvailable, *lstChosen, Move::AddAll); });
    OnClick(cmdRemove, controls_.remove, [this] { MoveSelected(*lstChosen, *lstAvailable, Move::Remove); });
    OnClick(cmdRemoveAll, controls_.removeAll,
            [this] { MoveAll(*lstChosen, *lstAvailable, Move::RemoveAll); });
    // Up and down work on the chosen list only and emit no Moved, since no entry changes list.
    OnClick(cmdMoveUp, controls_.moveUp, [this] { CListManager().MoveItemUp(*lstChosen); });
    OnClick(cmdMoveDown, controls_.moveDown, [this] { CListManager().MoveItemDown(*lstChosen); });
    // A double-click moves as the button does; the list's click handling runs after it.
    connect(lstAvailable, &QAbstractItemView::doubleClicked, this, [this] {
        Run(controls_.availableList + "_DblClick",
            [this] { MoveSelected(*lstAvailable, *lstChosen, Move::Add); });
    });
    connect(lstChosen, &QAbstractItemView::doubleClicked, this, [this] {
        Run(controls_.chosenList + "_DblClick",
            [this] { MoveSelected(*lstChosen, *lstAvailable, Move::Remove); });
    });
}

// Moved is emitted even when nothing was selected and nothing moved.
void TwoListPicker::MoveSelected(CListBox& from, CListBox& to, Move move) {
    std::vector<std::string> selected;
    CListManager().ListBoxSelectedItems(from, selected);
    MoveTexts(from, to, selected);
    emit Moved(move);
}

// Moved is emitted here as well when the list was empty and nothing moved.
void TwoListPicker::MoveAll(CListBox& from, CListBox& to, Move move) {
    // An empty list copies as one empty text, which is no entry.
    if (from.ListCount() > 0) {
        std::vector<std::string> all;
        CListManager().SaveListToArray(from, all);
        MoveTexts(from, to, all);
    }
    emit Moved(move);
}
