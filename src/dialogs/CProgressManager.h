#pragma once

#include <QPointer>

#include <cstdint>
#include <string>

class IDialogHost;
class frmProgress;
class QWidget;

// Drives the progress window. Every property keeps the value written and puts it into the window
// at once; writing one loads the window (hidden) when it is not loaded. A freshly loaded window
// takes all the stored values, so it always shows what the properties read. The stored values
// start as the window's own: "Loading Data...", "File:", "Filename", 0 to 100, at 0, blocks.
//
// The window is a child window of the host's child window area when it has one, otherwise a small
// tool window of its own.
class CProgressManager {
public:
    explicit CProgressManager(IDialogHost& host);
    // The same as Finish.
    ~CProgressManager();
    CProgressManager(const CProgressManager&) = delete;
    CProgressManager& operator=(const CProgressManager&) = delete;

    std::string Caption() const { return caption_; }
    void Caption(const std::string& value);
    std::string Label() const { return label_; }
    void Label(const std::string& value);
    std::string Filename() const { return filename_; }
    void Filename(const std::string& value);
    // The bar's range follows the last one written: a minimum above the maximum moves the
    // maximum up to it, and the other way round. A value outside the range shows the nearer end.
    std::int16_t Min() const { return min_; }
    void Min(std::int16_t value);
    std::int16_t Max() const { return max_; }
    void Max(std::int16_t value);
    std::int16_t ProgressValue() const { return value_; }
    void ProgressValue(std::int16_t value);
    bool SmoothBar() const { return smooth_; }
    void SmoothBar(bool value);

    // Shows the window (not modal) and returns one second later, the user interface having run
    // meanwhile.
    void Start();
    // Hides the window and unloads it. Nothing happens when it is not loaded.
    void Finish();

    // The window's contents and the window that frames it (the child window in the area, or the
    // tool window); null while it is not loaded.
    frmProgress* Form() const { return form_; }
    QWidget* Window() const { return window_; }
    bool IsLoaded() const { return !form_.isNull(); }

private:
    void EnsureLoaded();
    void ApplyRange();

    std::string caption_;
    std::string label_;
    std::string filename_;
    std::int16_t min_;
    std::int16_t max_;
    std::int16_t value_;
    bool smooth_ = false;
    IDialogHost& host_;
    QPointer<frmProgress> form_;
    QPointer<QWidget> window_;
};
