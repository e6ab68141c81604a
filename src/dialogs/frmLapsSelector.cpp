/*
 * Lets the user pick which laps are displayed, and in what order, through a TwoListPicker that
 * holds the two lists and moves the entries between them. DisplayDialog first copies the displayed
 * laps into arsResult_, makes sure the window is loaded, fills both lists and then runs the window
 * modally. Load builds the controls, places and sizes the window, and leaves both lists empty for
 * DisplayDialog to fill. The picker does the moving itself; this class only enables buttons, in
 * answer to list clicks and to the picker's Moved signal. OK overwrites arsResult_ with the
 * Displayed list, so Cancel and the close box return the copy taken at the start.
 */
#include "dialogs/frmLapsSelector.h"

#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/DialogControls.h"
#include "dialogs/TwoListPicker.h"
#include "platform/Twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace {

using DialogControls::BoldLabel;
using DialogControls::Button;

// Where and how big the window is each time it is loaded, in twips.
constexpr int WindowTop = 5000;
// For example, a panel whose left edge is 1000 twips and whose width is 9000 gives a window left
// edge of 0.6 × 10000 = 6000 twips.
constexpr double WindowLeftShare = 0.6; // of the environment panel's left edge + width
constexpr int WindowWidth = 10200;
constexpr int WindowHeight = 6300;

} // namespace

frmLapsSelector::frmLapsSelector(QWidget* parent)
    : CDialogBase("frmLapsSelector",
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint,
                  parent) {
    setWindowTitle(QStringLiteral("Select Displayed Laps"));
}

frmLapsSelector::~frmLapsSelector() = default;

std::vector<std::string>
frmLapsSelector::DisplayDialog(const std::vector<std::string>& arsDisplayedListItems,
                               const std::vector<std::string>& arsAllAvailableListItems) {
    // Set before the window runs, so that closing it without OK returns exactly the laps passed
    // in.
    arsResult_ = arsDisplayedListItems;
    EnsureLoaded();
    Guarded("DisplayDialog", [&] {
        const CListManager lists;
        lists.PopulateList(*lstDisplayedLaps, arsDisplayedListItems, false);
        lists.PopulateList(*lstAllAvailableLaps, arsAllAvailableListItems, false);
        // The available list is all laps minus the displayed ones, in the order of all laps.
        lists.RemoveListItems(*lstAllAvailableLaps, arsDisplayedListItems);
        // Each "all" button starts enabled only when the list it would empty has entries; with no
        // laps displayed, Remove All starts disabled.
        cmdRemoveAllLaps->setEnabled(lstDisplayedLaps->ListCount() > 0);
        cmdAddAllLaps->setEnabled(lstAllAvailableLaps->ListCount() > 0);
    });
    RunModal(); // OK stores the result before it closes the window
    return arsResult_;
}

void frmLapsSelector::Load(QWidget& body) {
    BuildControls(body);
    const int left = static_cast<int>(WindowLeftShare * (PanelLeft() + PanelWidth()));
    move(Twips::ToPixelsX(left), Twips::ToPixelsY(WindowTop));
    // setFixedSize resets the window to 10200 × 6300 twips at each load and keeps the user from
    // resizing it.
    setFixedSize(Twips::ToPixelsX(WindowWidth), Twips::ToPixelsY(WindowHeight));
    // Both lists start empty here, so a window loaded again holds only what DisplayDialog puts in
    // it.
    lstAllAvailableLaps->Clear();
    lstDisplayedLaps->Clear();
}

void frmLapsSelector::BuildControls(QWidget& body) {
    Label1 = BoldLabel(QStringLiteral("Add or Remove laps from the 'Displayed' list."), &body);
    TwoListPicker::Controls controls;
    controls.frame = {"frameLapsLists", QStringLiteral("Ctrl-click for multiple selections")};
    controls.availableLabel = {"Label4", QStringLiteral("All Session Laps:")};
    controls.availableList = "lstAllAvailableLaps";
    controls.add = {"cmdAddLaps", QStringLiteral("Add Lap(s) -->")};
    controls.addAll = {"cmdAddAllLaps", QStringLiteral("Add All -->")};
    controls.remove = {"cmdRemoveLaps", QStringLiteral("<-- Remove Lap(s)")};
    controls.removeAll = {"cmdRemoveAllLaps", QStringLiteral("<-- Remove All")};
    controls.chosenLabel = {"Label3", QStringLiteral("Displayed:")};
    controls.chosenList = "lstDisplayedLaps";
    controls.moveUp = {"cmdMoveUp", QStringLiteral("Move Up")};
    controls.moveDown = {"cmdMoveDown", QStringLiteral("MoveDown")};
    // TakeControls then copies the picker's controls into this dialog's members, so the handlers
    // below reach them under those names.
    auto* picker = new TwoListPicker(controls, "frmLapsSelector", &body);
    TakeControls(*picker);

    cmdCancel = Button(QStringLiteral("Cancel"), &body);
    cmdOK = Button(QStringLiteral("OK"), &body);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch(1);
    closeButtons->addWidget(cmdOK);
    closeButtons->addWidget(cmdCancel);

    auto* bodyLayout = new QVBoxLayout(&body);
    bodyLayout->addWidget(Label1);
    // Stretch factor 1 gives the picker all the height the label and the button row leave over.
    bodyLayout->addWidget(frameLapsLists, 1);
    bodyLayout->addLayout(closeButtons);

    connect(lstAllAvailableLaps, &CListBox::Clicked, this,
            [this] { Guarded("lstAllAvailableLaps_Click", [this] { lstAllAvailableLaps_Click(); }); });
    connect(lstDisplayedLaps, &CListBox::Clicked, this,
            [this] { Guarded("lstDisplayedLaps_Click", [this] { lstDisplayedLaps_Click(); }); });
    connect(picker, &TwoListPicker::Moved, this, [this](TwoListPicker::Move move) { LapsMoved(move); });
    connect(cmdOK, &QPushButton::clicked, this,
            [this] { Guarded("cmdOK_Click", [this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmLapsSelector::TakeControls(TwoListPicker& picker) {
    frameLapsLists = &picker;
    Label4 = picker.lblAvailable;
    lstAllAvailableLaps = picker.lstAvailable;
    cmdAddLaps = picker.cmdAdd;
    cmdAddAllLaps = picker.cmdAddAll;
    cmdRemoveLaps = picker.cmdRemove;
    cmdRemoveAllLaps = picker.cmdRemoveAll;
    Label3 = picker.lblChosen;
    lstDisplayedLaps = picker.lstChosen;
    cmdMoveUp = picker.cmdMoveUp;
    cmdMoveDown = picker.cmdMoveDown;
}

void frmLapsSelector::lstAllAvailableLaps_Click() {
    // Add is enabled only while at least one available lap is selected.
    cmdAddLaps->setEnabled(lstAllAvailableLaps->SelCount() >= 1);
}

void frmLapsSelector::lstDisplayedLaps_Click() {
    const int selected = lstDisplayedLaps->SelCount();
    cmdRemoveLaps->setEnabled(selected >= 1);
    // Moving up or down needs exactly one selected entry; with two selected, both move buttons are
    // disabled.
    cmdMoveUp->setEnabled(selected == 1);
    cmdMoveDown->setEnabled(selected == 1);
}

// The selected entries have left their list, so the per-item button that moved them stays off
// until a new click. The opposite "all" button turns on, because its list now has entries, and the
// same-side "all" button stays on only if its list still has any.
void frmLapsSelector::LapsMoved(TwoListPicker::Move move) {
    const bool anyAvailable = lstAllAvailableLaps->ListCount() > 0;
    const bool anyDisplayed = lstDisplayedLaps->ListCount() > 0;
    switch (move) {
    case TwoListPicker::Move::Add:
        cmdAddLaps->setEnabled(false);
        cmdRemoveAllLaps->setEnabled(true);
        cmdAddAllLaps->setEnabled(anyAvailable);
        break;
    case TwoListPicker::Move::Remove:
        cmdRemoveLaps->setEnabled(false);
        cmdAddAllLaps->setEnabled(true);
        cmdRemoveAllLaps->setEnabled(anyDisplayed);
        break;
    // No list count is read for the "all" moves: Add All empties the available list and Remove All
    // empties the displayed one.
    case TwoListPicker::Move::AddAll:
        cmdAddLaps->setEnabled(false);
        cmdRemoveLaps->setEnabled(false);
        cmdAddAllLaps->setEnabled(false);
        cmdRemoveAllLaps->setEnabled(true);
        break;
    case TwoListPicker::Move::RemoveAll:
        cmdAddLaps->setEnabled(false);
        cmdRemoveLaps->setEnabled(false);
        cmdRemoveAllLaps->setEnabled(false);
        cmdAddAllLaps->setEnabled(true);
        break;
    }
}

void frmLapsSelector::cmdOK_Click() {
    // The Displayed list is stored before close(), so DisplayDialog returns it once RunModal ends.
    CListManager().SaveListToArray(*lstDisplayedLaps, arsResult_);
    close();
}
