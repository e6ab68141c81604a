#include "dialogs/frmLapsSelector.h"

#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/DialogControls.h"
#include "platform/Twips.h"

#include <QGridLayout>
#include <QGroupBox>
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
    arsResult_ = arsDisplayedListItems;
    EnsureLoaded();
    Guarded("DisplayDialog", [&] {
        const CListManager lists;
        lists.PopulateList(*lstDisplayedLaps, arsDisplayedListItems, false);
        lists.PopulateList(*lstAllAvailableLaps, arsAllAvailableListItems, false);
        // The available list is all laps minus the displayed ones, in the order of all laps.
        lists.RemoveListItems(*lstAllAvailableLaps, arsDisplayedListItems);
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
    setFixedSize(Twips::ToPixelsX(WindowWidth), Twips::ToPixelsY(WindowHeight));
    lstAllAvailableLaps->Clear();
    lstDisplayedLaps->Clear();
    DialogControls::LabelFor(Label4, lstAllAvailableLaps);
    DialogControls::LabelFor(Label3, lstDisplayedLaps);
}

void frmLapsSelector::BuildControls(QWidget& body) {
    Label1 = BoldLabel(QStringLiteral("Add or Remove laps from the 'Displayed' list."), &body);
    frameLapsLists = new QGroupBox(QStringLiteral("Ctrl-click for multiple selections"), &body);

    Label4 = BoldLabel(QStringLiteral("All Session Laps:"), frameLapsLists);
    lstAllAvailableLaps = new CListBox(frameLapsLists);
    cmdAddLaps = Button(QStringLiteral("Add Lap(s) -->"), frameLapsLists);
    cmdAddAllLaps = Button(QStringLiteral("Add All -->"), frameLapsLists);
    cmdRemoveLaps = Button(QStringLiteral("<-- Remove Lap(s)"), frameLapsLists);
    cmdRemoveAllLaps = Button(QStringLiteral("<-- Remove All"), frameLapsLists);
    Label3 = BoldLabel(QStringLiteral("Displayed:"), frameLapsLists);
    lstDisplayedLaps = new CListBox(frameLapsLists);
    cmdMoveUp = Button(QStringLiteral("Move Up"), frameLapsLists);
    cmdMoveDown = Button(QStringLiteral("MoveDown"), frameLapsLists);
    for (QPushButton* button :
         {cmdAddLaps, cmdAddAllLaps, cmdRemoveLaps, cmdRemoveAllLaps, cmdMoveUp, cmdMoveDown})
        button->setEnabled(false);

    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch(1);
    moveButtons->addWidget(cmdAddLaps);
    moveButtons->addWidget(cmdAddAllLaps);
    moveButtons->addSpacing(12);
    moveButtons->addWidget(cmdRemoveLaps);
    moveButtons->addWidget(cmdRemoveAllLaps);
    moveButtons->addStretch(1);
    auto* orderButtons = new QVBoxLayout;
    orderButtons->addStretch(1);
    orderButtons->addWidget(cmdMoveUp);
    orderButtons->addWidget(cmdMoveDown);
    orderButtons->addStretch(1);

    auto* frameLayout = new QGridLayout(frameLapsLists);
    frameLayout->addWidget(Label4, 0, 0);
    frameLayout->addWidget(lstAllAvailableLaps, 1, 0);
    frameLayout->addLayout(moveButtons, 1, 1);
    frameLayout->addWidget(Label3, 0, 2);
    frameLayout->addWidget(lstDisplayedLaps, 1, 2);
    frameLayout->addLayout(orderButtons, 1, 3);
    frameLayout->setColumnStretch(0, 1);
    frameLayout->setColumnStretch(2, 1);
    frameLayout->setRowStretch(1, 1);

    cmdCancel = Button(QStringLiteral("Cancel"), &body);
    cmdOK = Button(QStringLiteral("OK"), &body);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch(1);
    closeButtons->addWidget(cmdOK);
    closeButtons->addWidget(cmdCancel);

    auto* bodyLayout = new QVBoxLayout(&body);
    bodyLayout->addWidget(Label1);
    bodyLayout->addWidget(frameLapsLists, 1);
    bodyLayout->addLayout(closeButtons);

    connect(lstAllAvailableLaps, &CListBox::Clicked, this,
            [this] { Guarded("lstAllAvailableLaps_Click", [this] { lstAllAvailableLaps_Click(); }); });
    connect(lstDisplayedLaps, &CListBox::Clicked, this,
            [this] { Guarded("lstDisplayedLaps_Click", [this] { lstDisplayedLaps_Click(); }); });
    connect(lstAllAvailableLaps, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded("lstAllAvailableLaps_DblClick", [this] { cmdAddLaps_Click(); }); });
    connect(lstDisplayedLaps, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded("lstDisplayedLaps_DblClick", [this] { cmdRemoveLaps_Click(); }); });
    connect(cmdAddLaps, &QPushButton::clicked, this,
            [this] { Guarded("cmdAddLaps_Click", [this] { cmdAddLaps_Click(); }); });
    connect(cmdAddAllLaps, &QPushButton::clicked, this,
            [this] { Guarded("cmdAddAllLaps_Click", [this] { cmdAddAllLaps_Click(); }); });
    connect(cmdRemoveLaps, &QPushButton::clicked, this,
            [this] { Guarded("cmdRemoveLaps_Click", [this] { cmdRemoveLaps_Click(); }); });
    connect(cmdRemoveAllLaps, &QPushButton::clicked, this,
            [this] { Guarded("cmdRemoveAllLaps_Click", [this] { cmdRemoveAllLaps_Click(); }); });
    connect(cmdMoveUp, &QPushButton::clicked, this,
            [this] { Guarded("cmdMoveUp_Click", [this] { cmdMoveUp_Click(); }); });
    connect(cmdMoveDown, &QPushButton::clicked, this,
            [this] { Guarded("cmdMoveDown_Click", [this] { cmdMoveDown_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this,
            [this] { Guarded("cmdOK_Click", [this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmLapsSelector::lstAllAvailableLaps_Click() {
    cmdAddLaps->setEnabled(lstAllAvailableLaps->SelCount() >= 1);
}

void frmLapsSelector::lstDisplayedLaps_Click() {
    const int selected = lstDisplayedLaps->SelCount();
    cmdRemoveLaps->setEnabled(selected >= 1);
    cmdMoveUp->setEnabled(selected == 1);
    cmdMoveDown->setEnabled(selected == 1);
}

void frmLapsSelector::MoveLaps(CListBox& from, CListBox& to, const std::vector<std::string>& laps) {
    const CListManager lists;
    lists.AddListItems(to, laps);
    lists.RemoveListItems(from, laps);
}

void frmLapsSelector::cmdAddLaps_Click() {
    std::vector<std::string> selected;
    CListManager().ListBoxSelectedItems(*lstAllAvailableLaps, selected);
    MoveLaps(*lstAllAvailableLaps, *lstDisplayedLaps, selected);
    cmdAddLaps->setEnabled(false);
    cmdRemoveAllLaps->setEnabled(true);
    cmdAddAllLaps->setEnabled(lstAllAvailableLaps->ListCount() > 0);
}

void frmLapsSelector::cmdRemoveLaps_Click() {
    std::vector<std::string> selected;
    CListManager().ListBoxSelectedItems(*lstDisplayedLaps, selected);
    MoveLaps(*lstDisplayedLaps, *lstAllAvailableLaps, selected);
    cmdRemoveLaps->setEnabled(false);
    cmdAddAllLaps->setEnabled(true);
    cmdRemoveAllLaps->setEnabled(lstDisplayedLaps->ListCount() > 0);
}

void frmLapsSelector::cmdAddAllLaps_Click() {
    std::vector<std::string> all;
    CListManager().SaveListToArray(*lstAllAvailableLaps, all);
    // An empty list copies as one empty text, which is no lap.
    if (lstAllAvailableLaps->ListCount() > 0)
        MoveLaps(*lstAllAvailableLaps, *lstDisplayedLaps, all);
    cmdAddLaps->setEnabled(false);
    cmdRemoveLaps->setEnabled(false);
    cmdAddAllLaps->setEnabled(false);
    cmdRemoveAllLaps->setEnabled(true);
}

void frmLapsSelector::cmdRemoveAllLaps_Click() {
    std::vector<std::string> all;
    CListManager().SaveListToArray(*lstDisplayedLaps, all);
    if (lstDisplayedLaps->ListCount() > 0)
        MoveLaps(*lstDisplayedLaps, *lstAllAvailableLaps, all);
    cmdAddLaps->setEnabled(false);
    cmdRemoveLaps->setEnabled(false);
    cmdRemoveAllLaps->setEnabled(false);
    cmdAddAllLaps->setEnabled(true);
}

void frmLapsSelector::cmdMoveUp_Click() {
    CListManager().MoveItemUp(*lstDisplayedLaps);
}

void frmLapsSelector::cmdMoveDown_Click() {
    CListManager().MoveItemDown(*lstDisplayedLaps);
}

void frmLapsSelector::cmdOK_Click() {
    CListManager().SaveListToArray(*lstDisplayedLaps, arsResult_);
    close();
}
