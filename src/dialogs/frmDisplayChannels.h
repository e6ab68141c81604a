#pragma once

#include "session/SessionLinks.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CListBox;
class QEvent;
class QGroupBox;
class QLabel;
class QMdiSubWindow;
class QPushButton;
class QWidget;

// The display channels dialog: which channels the environment panel offers, and in which order.
// The channels of all loaded sessions that are not offered ("Available:", kept sorted) stand
// beside the offered ones ("Displayed:"). Unlike the other dialogs it is a child window of the
// main window (DialogContext::MdiArea()) and not modal.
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

    // Loads the window, lists the known channels (sorted) and the displayed ones (in collection
    // order) and shows it without waiting. While the window is open it only brings it to the
    // front: the lists keep what the user has done and no name is listed twice.
    void Open(const ChannelNameCollection& all, const ChannelNameCollection& displayed);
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
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lblAvailable = nullptr;
    CListBox* lstAvailableChannels = nullptr;
    QPushButton* cmdAddChannels = nullptr;
    QPushButton* cmdRemoveChannels = nullptr;
    QLabel* lblDisplayed = nullptr;
    CListBox* lstDisplayedChannels = nullptr;
    QPushButton* cmdMoveUp = nullptr;
    QPushButton* cmdMoveDown = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSave = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    // Forgets the window and its controls; the window deletes itself once closed.
    void Unloaded();
    void BuildControls(QWidget* client);

    void lstAvailableChannels_Click();
    void lstDisplayedChannels_Click();
    void lstDisplayedChannels_LostFocus();
    void cmdAddChannels_Click() { MoveSelectedChannels(*lstAvailableChannels, *lstDisplayedChannels); }
    void cmdRemoveChannels_Click() { MoveSelectedChannels(*lstDisplayedChannels, *lstAvailableChannels); }
    void cmdMoveUp_Click();
    void cmdMoveDown_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

    void MoveSelectedChannels(CListBox& from, CListBox& to);
    static std::vector<std::string> Entries(const CListBox& list);
    // Runs a handler so that no failure reaches the event loop.
    void Guarded(const char* operation, const std::function<void()>& handler);

    QPointer<QMdiSubWindow> window_;
};
