#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class IDialogHost;

// What every modal dialog shares. One dialog object serves the whole run and its fields outlive
// the window; the controls live in a body widget that exists only while the window is loaded.
// The first touch loads it (EnsureLoaded), and RunModal unloads it once the window has closed,
// however it closed, so every opening starts from the controls' initial state. The dialogs keep
// their controls in QPointers, which read null while the window is not loaded.
class CDialogBase : public QDialog {
    Q_OBJECT
public:
    ~CDialogBase() override;

    // Creates the controls in their initial state unless they exist.
    void EnsureLoaded();
    bool IsLoaded() const { return !body_.isNull(); }

    // The main window and panel the dialog places itself by, while the panel is loaded; null
    // when there is none.
    void Host(IDialogHost* host) { host_ = host; }

protected:
    // `owner` names the dialog in failure reports: "frmLapTimes::cmdAddLap_Click - ...".
    CDialogBase(const char* owner, Qt::WindowFlags flags, QWidget* parent);

    // Builds the controls into the fresh body and places the window.
    virtual void Load(QWidget& body) = 0;
    // Runs once the controls are gone: puts back what a loading starts from.
    virtual void Unloaded() {}

    // Runs the window modally (loading it first if needed) and unloads it after it has closed.
    // True when it closed by accept().
    bool RunModal();
    // Runs an event handler so that no failure reaches the event loop.
    void Guarded(const char* operation, const std::function<void()>& handler) const;

    // The panel's left edge and width in twips; without a host, those of a panel at its
    // initial place and size.
    int PanelLeft() const;
    int PanelWidth() const;

private:
    void Unload();

    const char* owner_;
    QPointer<QWidget> body_; // owns every control while the window is loaded
    IDialogHost* host_ = nullptr;
};
