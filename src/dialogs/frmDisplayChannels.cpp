#include "dialogs/frmDisplayChannels.h"

#include "dialogs/CListBox.h"
#include "dialogs/CListManager.h"
#include "dialogs/DialogControls.h"
#include "dialogs/GuardedCall.h"
#include "dialogs/IDialogHost.h"
#include "platform/Twips.h"

#include <QEvent>
#include <QGridLayout>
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

void Guarded(const char* operation, const std::function<void()>& handler) {
    GuardedCall("frmDisplayChannels", operation, handler);
}

} // namespace

frmDisplayChannels::frmDisplayChannels(ApplyHandler onApply, QObject* parent)
    : QObject(parent), OnApply(std::move(onApply)) {}

frmDisplayChannels::~frmDisplayChannels() {
    if (QMdiSubWindow* window = window_) {
        window->removeEventFilter(this);
        Unloaded();
        delete window;
    }
}

void frmDisplayChannels::Open(const AllChannelNames& all, const ChannelNameCollection& displayed) {
    if (IsOpen()) {
        BringToFront();
        return;
    }
    Load();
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

void frmDisplayChannels::Close() {
    if (window_)
        window_->close();
}

void frmDisplayChannels::BringToFront() {
    if (!window_)
        return;
    window_->raise();
    if (QMdiArea* area = window_->mdiArea())
        area->setActiveSubWindow(window_);
    else
        window_->activateWindow();
}

void frmDisplayChannels::TrimAvailableList() {
    if (!IsOpen())
        return;
    Guarded("TrimAvailableList", [this] {
        CListManager().RemoveListItems(*lstAvailableChannels, Entries(*lstDisplayedChannels));
    });
}

void frmDisplayChannels::Load() {
    auto* window = new QMdiSubWindow(nullptr, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Select Display Channels"));
    auto* client = new QWidget(window);
    client->setAutoFillBackground(true);
    window->setWidget(client);
    BuildControls(client);
    window_ = window;

    if (QMdiArea* area = host_ ? host_->MdiArea() : nullptr)
        area->addSubWindow(window, window->windowFlags());
    window->setGeometry(Twips::ToPixelsX(WindowLeft), Twips::ToPixelsY(WindowTop),
                        Twips::ToPixelsX(WindowWidth), Twips::ToPixelsY(WindowHeight));

    window->installEventFilter(this);
    connect(window, &QMdiSubWindow::aboutToActivate, this, [this] { TrimAvailableList(); });
    // Destroyed without closing (its area went first): only the addresses are compared, the
    // window is no whole object any more.
    connect(window, &QObject::destroyed, this, [this, window] {
        if (window_ == window)
            Unloaded();
    });
}

void frmDisplayChannels::Unloaded() {
    if (lstDisplayedChannels)
        lstDisplayedChannels->disconnect(this);
    window_ = nullptr;
    Label1 = Label2 = lblAvailable = lblDisplayed = nullptr;
    Frame1 = nullptr;
    lstAvailableChannels = lstDisplayedChannels = nullptr;
    cmdAddChannels = cmdRemoveChannels = cmdMoveUp = cmdMoveDown = cmdCancel = cmdSave = nullptr;
}

void frmDisplayChannels::BuildControls(QWidget* client) {
    Label1 = BoldLabel(
        QStringLiteral("To display available channels, select from 'Available' list and click Add."), client);
    Label1->setWordWrap(true);
    Label2 = BoldLabel(
        QStringLiteral("To remove displayed channel(s) select from 'Displayed' list and click Remove."),
        client);
    Label2->setWordWrap(true);
    Frame1 = new QGroupBox(QStringLiteral("Select multiple items by click and drag, or Ctrl-click."), client);

    lblAvailable = BoldLabel(QStringLiteral("Available:"), Frame1);
    lstAvailableChannels = new CListBox(Frame1);
    lstAvailableChannels->Sorted(true);
    cmdAddChannels = Button(QStringLiteral("Add -->"), Frame1);
    cmdRemoveChannels = Button(QStringLiteral("<-- Remove"), Frame1);
    lblDisplayed = BoldLabel(QStringLiteral("Displayed:"), Frame1);
    lstDisplayedChannels = new CListBox(Frame1);
    cmdMoveUp = Button(QStringLiteral("Move Up"), Frame1);
    cmdMoveDown = Button(QStringLiteral("Move Down"), Frame1);
    for (QPushButton* button : {cmdAddChannels, cmdRemoveChannels, cmdMoveUp, cmdMoveDown})
        button->setEnabled(false);

    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch(1);
    moveButtons->addWidget(cmdAddChannels);
    moveButtons->addWidget(cmdRemoveChannels);
    moveButtons->addStretch(1);
    auto* orderButtons = new QHBoxLayout;
    orderButtons->addWidget(cmdMoveUp);
    orderButtons->addWidget(cmdMoveDown);

    auto* frameLayout = new QGridLayout(Frame1);
    frameLayout->addWidget(lblAvailable, 0, 0);
    frameLayout->addWidget(lstAvailableChannels, 1, 0);
    frameLayout->addLayout(moveButtons, 1, 1);
    frameLayout->addWidget(lblDisplayed, 0, 2);
    frameLayout->addWidget(lstDisplayedChannels, 1, 2);
    frameLayout->addLayout(orderButtons, 2, 2);
    frameLayout->setColumnStretch(0, 1);
    frameLayout->setColumnStretch(2, 1);
    frameLayout->setRowStretch(1, 1);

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

    connect(lstDisplayedChannels, &CListBox::LostFocus, this, [this] {
        Guarded("lstDisplayedChannels_LostFocus", [this] { lstDisplayedChannels_LostFocus(); });
    });
    connect(lstAvailableChannels, &CListBox::Clicked, this,
            [this] { Guarded("lstAvailableChannels_Click", [this] { lstAvailableChannels_Click(); }); });
    connect(lstDisplayedChannels, &CListBox::Clicked, this,
            [this] { Guarded("lstDisplayedChannels_Click", [this] { lstDisplayedChannels_Click(); }); });
    connect(lstAvailableChannels, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded("lstAvailableChannels_DblClick", [this] { cmdAddChannels_Click(); }); });
    connect(lstDisplayedChannels, &QAbstractItemView::doubleClicked, this,
            [this] { Guarded("lstDisplayedChannels_DblClick", [this] { cmdRemoveChannels_Click(); }); });
    connect(cmdAddChannels, &QPushButton::clicked, this,
            [this] { Guarded("cmdAddChannels_Click", [this] { cmdAddChannels_Click(); }); });
    connect(cmdRemoveChannels, &QPushButton::clicked, this,
            [this] { Guarded("cmdRemoveChannels_Click", [this] { cmdRemoveChannels_Click(); }); });
    connect(cmdMoveUp, &QPushButton::clicked, this,
            [this] { Guarded("cmdMoveUp_Click", [this] { cmdMoveUp_Click(); }); });
    connect(cmdMoveDown, &QPushButton::clicked, this,
            [this] { Guarded("cmdMoveDown_Click", [this] { cmdMoveDown_Click(); }); });
    connect(cmdSave, &QPushButton::clicked, this,
            [this] { Guarded("cmdSave_Click", [this] { cmdSave_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    DialogControls::LabelFor(lblAvailable, lstAvailableChannels);
    DialogControls::LabelFor(lblDisplayed, lstDisplayedChannels);
}

bool frmDisplayChannels::eventFilter(QObject* watched, QEvent* event) {
    // The close box, OK and Cancel all end here; the window deletes itself afterwards. The type
    // is checked first: a window being destroyed still sends events, but never a Close.
    if (event->type() == QEvent::Close && window_ && watched == window_) {
        window_->removeEventFilter(this);
        Unloaded();
    }
    return QObject::eventFilter(watched, event);
}

void frmDisplayChannels::lstAvailableChannels_Click() {
    if (lstAvailableChannels->SelCount() < 1)
        return;
    cmdAddChannels->setEnabled(true);
    cmdRemoveChannels->setEnabled(false);
}

void frmDisplayChannels::lstDisplayedChannels_Click() {
    const int selected = lstDisplayedChannels->SelCount();
    if (selected >= 1) {
        cmdAddChannels->setEnabled(false);
        cmdRemoveChannels->setEnabled(true);
    }
    cmdMoveUp->setEnabled(selected == 1);
    cmdMoveDown->setEnabled(selected == 1);
}

void frmDisplayChannels::lstDisplayedChannels_LostFocus() {
    if (lstDisplayedChannels->SelCount() != 1) {
        cmdMoveUp->setEnabled(false);
        cmdMoveDown->setEnabled(false);
    }
}

void frmDisplayChannels::MoveSelectedChannels(CListBox& from, CListBox& to) {
    std::vector<std::string> selected;
    const CListManager lists;
    lists.ListBoxSelectedItems(from, selected);
    for (const std::string& channel : selected) {
        lists.AddListItem(to, channel);
        lists.RemoveListItems(from, {channel});
    }
    cmdAddChannels->setEnabled(false);
    cmdRemoveChannels->setEnabled(false);
}

void frmDisplayChannels::cmdAddChannels_Click() {
    MoveSelectedChannels(*lstAvailableChannels, *lstDisplayedChannels);
}

void frmDisplayChannels::cmdRemoveChannels_Click() {
    MoveSelectedChannels(*lstDisplayedChannels, *lstAvailableChannels);
}

void frmDisplayChannels::cmdMoveUp_Click() {
    CListManager().MoveItemUp(*lstDisplayedChannels);
}

void frmDisplayChannels::cmdMoveDown_Click() {
    CListManager().MoveItemDown(*lstDisplayedChannels);
}

void frmDisplayChannels::cmdSave_Click() {
    auto channels = std::make_shared<ChannelNameCollection>();
    for (const std::string& name : Entries(*lstDisplayedChannels)) {
        // Keys ignore letter case: a second spelling of a name already taken is one channel.
        if (!channels->Contains(name))
            channels->Add(name, name);
    }
    if (OnApply)
        OnApply(std::move(channels));
    if (window_)
        window_->close();
}

void frmDisplayChannels::cmdCancel_Click() {
    if (window_)
        window_->close();
}

std::vector<std::string> frmDisplayChannels::Entries(const CListBox& list) {
    std::vector<std::string> entries;
    entries.reserve(static_cast<std::size_t>(list.ListCount()));
    for (int i = 0; i < list.ListCount(); ++i)
        entries.push_back(list.List(i));
    return entries;
}
