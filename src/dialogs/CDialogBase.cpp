/*
 * Builds a dialog's controls into a body widget on first need and destroys that body after every
 * modal run, so each opening starts from fresh controls. Without a host, panel placement falls
 * back to fixed initial values.
 */
#include "dialogs/CDialogBase.h"

#include "dialogs/GuardedCall.h"
#include "dialogs/IDialogHost.h"

#include <QVBoxLayout>

namespace {

// The panel as it starts: at the left edge, 4850 twips wide.
constexpr int InitialPanelLeft = 0;
constexpr int InitialPanelWidth = 4850;

} // namespace

CDialogBase::CDialogBase(const char* owner, Qt::WindowFlags flags, QWidget* parent)
    : QDialog(parent, flags), owner_(owner) {
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the body fill the whole window.
    layout->setContentsMargins(0, 0, 0, 0);
}

CDialogBase::~CDialogBase() = default;

void CDialogBase::EnsureLoaded() {
    if (IsLoaded())
        return;
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    Load(*body_);
}

bool CDialogBase::RunModal() {
    EnsureLoaded();
    const bool accepted = exec() == QDialog::Accepted;
    // Runs after accept, reject or close alike.
    Unload();
    return accepted;
}

void CDialogBase::Unload() {
    hide();
    // Deleting the body destroys every child control, so the dialogs' QPointers read null and
    // IsLoaded turns false before Unloaded runs.
    delete body_.data();
    Unloaded();
}

void CDialogBase::Guarded(const char* operation, const std::function<void()>& handler) const {
    GuardedCall(owner_, operation, handler);
}

int CDialogBase::PanelLeft() const {
    return host_ ? host_->PanelLeft() : InitialPanelLeft;
}

int CDialogBase::PanelWidth() const {
    return host_ ? host_->PanelWidth() : InitialPanelWidth;
}
