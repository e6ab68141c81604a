/*
 * Owns one progress window and keeps its caption, labels, range, value and bar style in members,
 * so the window can be rebuilt from them. Each setter stores its value first. Then, inside
 * Guarded, it loads the window if needed through EnsureLoaded and pushes the value, so a failure
 * is reported while the stored value still stands. Start shows the window and waits; Finish, which
 * the destructor also runs, deletes it. form_ and window_ are QPointers that turn null when Qt
 * deletes their widgets, and IsLoaded and EnsureLoaded rely on that.
 */
#include "dialogs/CProgressManager.h"

#include "dialogs/GuardedCall.h"
#include "dialogs/IDialogHost.h"
#include "dialogs/MWait.h"
#include "dialogs/frmProgress.h"
#include "platform/TextCodec.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>

#include <algorithm>
#include <functional>

namespace {

// A title bar without close, minimize or maximize buttons.
constexpr Qt::WindowFlags NoControlBox = Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Reports carry this class name and the operation's name.
void Guarded(const char* operation, const std::function<void()>& action) {
    GuardedCall("CProgressManager", operation, action);
}

} // namespace

CProgressManager::CProgressManager(IDialogHost& host)
    : caption_(frmProgress::InitialCaption), label_(frmProgress::InitialLabel),
      filename_(frmProgress::InitialFilename), min_(frmProgress::InitialMin), max_(frmProgress::InitialMax),
      value_(frmProgress::InitialMin), host_(host) {}

CProgressManager::~CProgressManager() {
    // Windows outlive no application: after it has gone there is nothing left to close.
    if (QApplication::instance())
        Finish();
}

void CProgressManager::EnsureLoaded() {
    if (IsLoaded())
        return;
    // A child window closed from outside (the area closing all of them) may leave its frame.
    delete window_;
    auto* form = new frmProgress;
    // With an MDI area from the host, the form becomes the widget of a child frame. Otherwise the
    // form is itself a top-level tool window, and window_ and form_ point at the same widget.
    if (QMdiArea* area = host_.MdiArea()) {
        QMdiSubWindow* child = area->addSubWindow(form, NoControlBox);
        child->setSystemMenu(nullptr);
        child->resize(Twips::ToPixelsX(frmProgress::WindowWidth),
                      Twips::ToPixelsY(frmProgress::WindowHeight));
        window_ = child;
    } else {
        form->setWindowFlags(Qt::Tool | NoControlBox);
        form->resize(Twips::ToPixelsX(frmProgress::WindowWidth), Twips::ToPixelsY(frmProgress::WindowHeight));
        window_ = form;
    }
    form_ = form;
    // Both titles are set because the child frame and the form each carry their own.
    window_->setWindowTitle(TextCodec::FromFileText(caption_));
    form->setWindowTitle(TextCodec::FromFileText(caption_));
    form->lblPrefix->setText(TextCodec::FromFileText(label_));
    form->lblFilename->setText(TextCodec::FromFileText(filename_));
    form->Smooth(smooth_);
    ApplyRange();
}

void CProgressManager::ApplyRange() {
    QProgressBar* bar = form_->ProgressBar1;
    bar->setRange(min_, max_);
    // Clamping uses the bar's bounds as they stand after setRange, so a value outside the range
    // shows the nearer end: a range of 10 to 50 with value 80 shows 50.
    bar->setValue(std::clamp<int>(value_, bar->minimum(), bar->maximum()));
}

void CProgressManager::Caption(const std::string& value) {
    caption_ = value;
    Guarded("Caption", [this] {
        EnsureLoaded();
        form_->setWindowTitle(TextCodec::FromFileText(caption_));
        window_->setWindowTitle(TextCodec::FromFileText(caption_));
    });
}

void CProgressManager::Label(const std::string& value) {
    label_ = value;
    Guarded("Label", [this] {
        EnsureLoaded();
        form_->lblPrefix->setText(TextCodec::FromFileText(label_));
    });
}

void CProgressManager::Filename(const std::string& value) {
    filename_ = value;
    Guarded("Filename", [this] {
        EnsureLoaded();
        form_->lblFilename->setText(TextCodec::FromFileText(filename_));
    });
}

void CProgressManager::Min(std::int16_t value) {
    min_ = value;
    // Keeps min_ <= max_: Min(120) while the maximum is 100 lifts the maximum to 120.
    max_ = std::max(max_, min_);
    Guarded("Min", [this] {
        EnsureLoaded();
        ApplyRange();
    });
}

void CProgressManager::Max(std::int16_t value) {
    max_ = value;
    // Max(-5) while the minimum is 0 lowers the minimum to -5.
    min_ = std::min(min_, max_);
    Guarded("Max", [this] {
        EnsureLoaded();
        ApplyRange();
    });
}

void CProgressManager::ProgressValue(std::int16_t value) {
    value_ = value;
    Guarded("ProgressValue", [this] {
        EnsureLoaded();
        ApplyRange();
    });
}

void CProgressManager::SmoothBar(bool value) {
    smooth_ = value;
    Guarded("SmoothBar", [this] {
        EnsureLoaded();
        form_->Smooth(smooth_);
    });
}

void CProgressManager::Start() {
    Guarded("Start", [this] {
        EnsureLoaded();
        window_->show();
        window_->raise();
    });
    // Nothing may touch this object after the wait: a command run meanwhile may have released it.
    MWait::Wait(1);
}

void CProgressManager::Finish() {
    Guarded("Finish", [this] {
        // Deleting a child frame also deletes the form it holds, and the QPointer then nulls
        // form_, so the delete below does nothing. For a tool window, window_ is the form itself.
        if (window_) {
            window_->hide();
            delete window_;
        }
        delete form_;
    });
}
