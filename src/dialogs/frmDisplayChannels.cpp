/*
 * Runs the non-modal display channels window as a child window that is rebuilt on each opening.
 * Open loads a fresh sub window, builds its controls through a TwoListPicker and takes them under
 * this dialog's names, fills both lists, shows it and trims from the available list every name
 * that is displayed. A Close event, caught by the event filter, or the window's destroyed signal
 * calls Unloaded, which nulls window_ and every control pointer; IsOpen reads window_. List clicks
 * and picker moves switch Add and Remove on and off. OK turns the displayed list into a collection
 * for OnApply and closes the window.
 */
#include "dialogs/frmDisplayChannels.h"

#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/DialogControls.h"
#include "dialogs/GuardedCall.h"
#include "dialogs/IDialogHost.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using DialogControls::BoldLabel;
using DialogControls::Button;

// Where and how big the window is each time it is loaded, in twips.
constexpr int WindowLeft = 3000;
constexpr int WindowTop = 3000;
constexpr int WindowWidth = 8050;
constexpr int WindowHeight = 9180;

// Failures of every handler here are reported under the dialog's name "frmDisplayChannels".
void Guarded(const char* operation, const std::function<void()>& handler) {
    GuardedCall("frmDisplayChannels", operation, handler);
}

} // namespace

frmDisplayChannels::frmDisplayChannels(ApplyHandler onApply, QObject* parent)
    : QObject(parent), OnApply(std::move(onApply)) {}

// Unloaded runs before the delete, so window_ is already null when the window's destroyed signal
// fires and the destroyed handler does nothing more.
frmDisplayChannels::~frmDisplayChannels() {
    if (QMdiSubWindow* window = window_) {
        window->removeEventFilter(this);
        Unloaded();
        delete window;
    }
}

// A second call while open ignores both arguments and only raises the window, so what the user
// moved is not lost and no name is added twice.
void frmDisplayChannels::Open(const AllChannelNames& all, const ChannelNameCollection& displayed) {
    if (IsOpen()) {
        BringToFront();
        return;
    }
    Load();
    // The available list gets every known name, including the displayed ones; the trim at the end
    // removes those.
    Guarded("Open", [&] {
        all.ForEach([this](std::string_view name) {
            lstAvailableChannels->AddItem(std::string(name)); // the list sorts it in
        });
        for (const std::string& name : displayed)
            lstDisplayedChannels->AddItem(name);
    });
    window_->show();
    BringToFront();
    // Activation may come later (or not at all without a main window): trim for the first
    // showing now.
    TrimAvailableList();
}

// Closing sends the Close event the filter handles, and the window then deletes itself.
void frmDisplayChannels::Close() {
    if (window_)
        window_->close();
}

// Inside a child window area the window becomes the area's active sub window; on its own it is
// activated as a top-level window.
void frmDisplayChannels::BringToFront() {
    if (!window_)
        return;
    window_->raise();
    if (QMdiArea* area = window_->mdiArea())
        area->setActiveSubWindow(window_);
    else
        window_->activateWindow();
}

// Removal is by text: each displayed name is taken out of the available list. It does nothing
// while the window is not loaded.
void frmDisplayChannels::TrimAvailableList() {
    if (!IsOpen())
        return;
    Guarded("TrimAvailableList", [this] {
        CListManager().RemoveListItems(*lstAvailableChannels, Entries(*lstDisplayedChannels));
    });
}

// The window has no parent: it joins the host's child window area when the host gives one,
// otherwise it stands alone. WA_DeleteOnClose makes it delete itself after each close, so each
// opening builds it again.
void frmDisplayChannels::Load() {
    auto* window = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Select Display Channels"));
    auto* client = new QWidget(window);
    client->setAutoFillBackground(true);
    window->setWidget(client);
    BuildControls(client);
    // window_ is set only after the controls exist, so IsOpen is never true while they are still
    // missing.
    window_ = window;

    if (QMdiArea* area = host_ ? host_->MdiArea() : nullptr)
        area->addSubWindow(window, window->windowFlags());
    window->setGeometry(Twips::ToPixelsX(WindowLeft), Twips::ToPixelsY(WindowTop),
                        Twips::ToPixelsX(WindowWidth), Twips::ToPixelsY(WindowHeight));

    window->installEventFilter(this);
    // Each activation trims again, keeping the available list free of names shown as displayed.
    connect(window, &QMdiSubWindow::aboutToActivate, this, [this] { TrimAvailableList(); });
    // Destroyed without closing (its area went first): only the addresses are compared, the
    // window is no whole object any more.
    connect(window, &QObject::destroyed, this, [this, window] {
        if (window_ == window)
            Unloaded();
    });
}

// The displayed list is cut off first because its LostFocus handler uses the control pointers that
// are nulled next. The QPointer members would also null themselves once their widgets are deleted.
void frmDisplayChannels::Unloaded() {
    if (lstDisplayedChannels)
        lstDisplayedChannels->disconnect(this);
    window_ = nullptr;
    Label1 = Label2 = lblAvailable = lblDisplayed = nullptr;
    Frame1 = nullptr;
    lstAvailableChannels = lstDisplayedChannels = nullptr;
    cmdAddChannels = cmdRemoveChannels = cmdMoveUp = cmdMoveDown = cmdCancel = cmdSave = nullptr;
}

// The picker gets no names for Add All and Remove All, so it makes no such buttons. The order
// buttons sit below the displayed list, and the available list is sorted.
void frmDisplayChannels::BuildControls(QWidget* client) {
    Label1 = BoldLabel(
        QStringLiteral("To display available channels, select from 'Available' list and click Add."), client);
    Label1->setWordWrap(true);
    Label2 = BoldLabel(
        QStringLiteral("To remove displayed channel(s) select from 'Displayed' list and click Remove."),
        client);
    Label2->setWordWrap(true);
    TwoListPicker::Controls controls;
    controls.frame = {"Frame1", QStringLiteral("Select multiple items by click and drag, or Ctrl-click.")};
    controls.availableLabel = {"lblAvailable", QStringLiteral("Available:")};
    controls.availableList = "lstAvailableChannels";
    controls.add = {"cmdAddChannels", QStringLiteral("Add -->")};
    controls.remove = {"cmdRemoveChannels", QStringLiteral("<-- Remove")};
    controls.chosenLabel = {"lblDisplayed", QStringLiteral("Displayed:")};
    controls.chosenList = "lstDisplayedChannels";
    controls.moveUp = {"cmdMoveUp", QStringLiteral("Move Up")};
    controls.moveDown = {"cmdMoveDown", QStringLiteral("Move Down")};
    controls.orderButtonsBelow = true;
    controls.availableSorted = true;
    auto* picker = new TwoListPicker(controls, "frmDisplayChannels", client);
    // From here on the picker's controls are reached only through this dialog's fields.
    TakeControls(*picker);

    cmdCancel = Button(QStringLiteral("Cancel"), client);
    cmdSave = Button(QStringLiteral("OK"), client);
    auto* closeButtons = new QHBoxLayout;
    closeButtons->addStretch(1);
    closeButtons->addWidget(cmdSave);
    closeButtons->addWidget(cmdCancel);

    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->addWidget(Label1);
    clientLayout->addWidget(Label2);
    clientLayout->addWidget(Frame1, 1);
    clientLayout->addLayout(closeButtons);

    // List clicks, focus loss and OK run guarded under their handler names; Cancel only closes,
    // unguarded.
    connect(lstDisplayedChannels, &CListBox::LostFocus, this, [this] {
        Guarded("lstDisplayedChannels_LostFocus", [this] { lstDisplayedChannels_LostFocus(); });
    });
    connect(lstAvailableChannels, &CListBox::Clicked, this,
            [this] { Guarded("lstAvailableChannels_Click", [this] { lstAvailableChannels_Click(); }); });
    connect(lstDisplayedChannels, &CListBox::Clicked, this,
            [this] { Guarded("lstDisplayedChannels_Click", [this] { lstDisplayedChannels_Click(); }); });
    // After any move, Add and Remove are both switched off until the next list click.
    connect(picker, &TwoListPicker::Moved, this, [this] { ChannelsMoved(); });
    connect(cmdSave, &QPushButton::clicked, this,
            [this] { Guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmDisplayChannels::TakeControls(TwoListPicker& picker) {
    Frame1 = &picker;
    lblAvailable = picker.lblAvailable;
    lstAvailableChannels = picker.lstAvailable;
    cmdAddChannels = picker.cmdAdd;
    cmdRemoveChannels = picker.cmdRemove;
    lblDisplayed = picker.lblChosen;
    lstDisplayedChannels = picker.lstChosen;
    cmdMoveUp = picker.cmdMoveUp;
    cmdMoveDown = picker.cmdMoveDown;
}

bool frmDisplayChannels::eventFilter(QObject* watched, QEvent* event) {
    // The close box, OK and Cancel all end here; the window deletes itself afterwards. The type
    // is checked first: a window being destroyed still sends events, but never a Close.
    if (event->type() == QEvent::Close && window_ && watched == window_) {
        // The filter is removed before the controls are forgotten, so later events of the closing
        // window no longer reach it.
        window_->removeEventFilter(this);
        Unloaded();
    }
    return QObject::eventFilter(watched, event);
}

// A click that leaves nothing selected changes no button.
void frmDisplayChannels::lstAvailableChannels_Click() {
    if (lstAvailableChannels->SelCount() < 1)
        return;
    cmdAddChannels->setEnabled(true);
    cmdRemoveChannels->setEnabled(false);
}

// Add and Remove are swapped only with a selection. Up and Down need exactly one selected entry,
// so a click that selects two turns them off.
void frmDisplayChannels::lstDisplayedChannels_Click() {
    const int selected = lstDisplayedChannels->SelCount();
    if (selected >= 1) {
        cmdAddChannels->setEnabled(false);
        cmdRemoveChannels->setEnabled(true);
    }
    cmdMoveUp->setEnabled(selected == 1);
    cmdMoveDown->setEnabled(selected == 1);
}

// Leaving the list with more or fewer than one selected entry turns Up and Down off. With exactly
// one they stay as they were.
void frmDisplayChannels::lstDisplayedChannels_LostFocus() {
    if (lstDisplayedChannels->SelCount() != 1) {
        cmdMoveUp->setEnabled(false);
        cmdMoveDown->setEnabled(false);
    }
}

void frmDisplayChannels::ChannelsMoved() {
    cmdAddChannels->setEnabled(false);
    cmdRemoveChannels->setEnabled(false);
}

// A list of "Rpm", "Speed", "rpm" gives a collection of "Rpm" and "Speed": the first spelling wins
// and the order is kept.
void frmDisplayChannels::cmdSave_Click() {
    auto channels = std::make_shared<ChannelNameCollection>();
    for (const std::string& name : Entries(*lstDisplayedChannels)) {
        // Keys ignore letter case: a second spelling of a name already taken is one channel.
        if (!channels->Contains(name))
            channels->Add(name, name);
    }
    // With no handler set, OK only closes.
    if (OnApply)
        OnApply(std::move(channels));
    if (window_)
        window_->close();
}

void frmDisplayChannels::cmdCancel_Click() {
    if (window_)
        window_->close();
}

// Entries are read one by one from index 0, so they keep the list's order.
std::vector<std::string> frmDisplayChannels::Entries(const CListBox& list) {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(list.ListCount()));
    for (int i = 0; i < list.ListCount(); ++i)
        entries.push_back(list.List(i));
    return entries;
}
