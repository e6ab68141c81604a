#pragma once

#include "dialogs/TwoListPicker.h"
#include "session/SessionLinks.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CListBox;
class IDialogHost;
class QEvent;
class QGroupBox;
class QLabel;
class QMdiSubWindow;
class QPushButton;
class QWidget;

// The display channels dialog: which channels the environment panel offers, and in which order.
// The channels of all loaded sessions that are not offered ("Available:", kept sorted) stand
// beside the offered ones ("Displayed:"). Unlike the other dialogs it is a child window of the
// main window (the host's child window area) and not modal.
//
// One object serves the whole run. Each opening loads a fresh window; OK, Cancel and the close
// box unload it. OK hands a new collection of the displayed names to OnApply; Cancel and the
// close box change nothing.
class frmDisplayChannels : public QObject {
    Q_OBJECT
public:
    using ApplyHandler = std::function<void(std::shared_ptr<ChannelNameCollection>)>;

    explicit frmDisplayChannels(ApplyHandler onApply = {}, QObject* parent = nullptr);
    ~frmDisplayChannels() override;

    // The main window whose child window area the window opens in, while the panel is loaded;
    // null when there is none (the window then stands alone).
    void Host(IDialogHost* host) { host_ = host; }

    // Loads the window, lists the known channels (sorted) and the displayed ones (in collection
    // order) and shows it without waiting. While the window is open it only brings it to the
    // front: the lists keep what the user has done and no name is listed twice.
    void Open(const AllChannelNames& all, const ChannelNameCollection& displayed);
    bool IsOpen() const { return window_ != nullptr; }
    void BringToFront();
    // Closes the window as Cancel does (the panel it would report to is going away).
    void Close();
    // Removes from the available list every channel that is displayed. Runs each time the
    // window becomes the active window.
    void TrimAvailableList();

    // The window; null while it is not loaded.
    QMdiSubWindow* Window() const { return window_; }

    // Receives the displayed channels on OK: item = key = channel name, in list order.
    ApplyHandler OnApply;

    // The controls; null while the window is not loaded.
    QPointer<QLabel> Label1;
    QPointer<QLabel> Label2;
    QPointer<QGroupBox> Frame1;
    QPointer<QLabel> lblAvailable;
    QPointer<CListBox> lstAvailableChannels;
    QPointer<QPushButton> cmdAddChannels;
    QPointer<QPushButton> cmdRemoveChannels;
    QPointer<QLabel> lblDisplayed;
    QPointer<CListBox> lstDisplayedChannels;
    QPointer<QPushButton> cmdMoveUp;
    QPointer<QPushButton> cmdMoveDown;
    QPointer<QPushButton> cmdCancel;
    QPointer<QPushButton> cmdSave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    // Forgets the window and its controls, and hears no more from them: the window deletes
    // itself once closed, and may still move the focus meanwhile.
    void Unloaded();
    void BuildControls(QWidget* client);
    // The picker's controls under this dialog's names.
    void TakeControls(TwoListPicker& picker);

    void lstAvailableChannels_Click();
    void lstDisplayedChannels_Click();
    void lstDisplayedChannels_LostFocus();
    // After the picker moved channels either way: neither move has a selection left to move.
    void ChannelsMoved();
    void cmdSave_Click();
    void cmdCancel_Click();

    static std::vector<std::string> Entries(const CListBox& list);

    // Forgotten when the window closes or is destroyed; nothing reads it while it is being
    // destroyed.
    QMdiSubWindow* window_ = nullptr;
    IDialogHost* host_ = nullptr;
};
