#pragma once

#include <QDialog>

#include <functional>
#include <string>

class CChartControl;
class CListBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for one property value, either by choosing an entry of a list (the value is then the
// entry's position counted from 1, as text) or by typing it into a text box. An optional preview
// chart shows the line thickness of the entry pressed in the list.
//
// One object serves the whole run; PropertyValue outlives the window. The controls exist only
// while the window is loaded: the caller loads it (EnsureLoaded), sets the mode by showing the
// list or the text box, fills the list, shows or hides the preview and names the property, then
// calls SetReturnValue and DisplayDialog. Closing the window (Save, Cancel or the close box)
// unloads it, so each opening starts with an empty list and every control hidden again.
class frmSetProperty : public QDialog {
    Q_OBJECT
public:
    explicit frmSetProperty(QWidget* parent = nullptr);
    ~frmSetProperty() override;

    // Creates the controls in their initial state unless they exist.
    void EnsureLoaded();
    bool IsLoaded() const { return lstPropertyValue != nullptr; }

    // Stores the value the dialog returns unless Save picks another. A value that is not empty
    // goes into the text box and, in list mode, selects the entry it names. Only a plain
    // position ("1", "12": digits, no sign, no leading zero, no blanks) within the list names an
    // entry; anything else ("0", "9" for five entries, "03", a word) leaves nothing selected.
    void SetReturnValue(const std::string& vData);
    // Loads the window if needed, runs it modally and, after it has closed (however), returns
    // PropertyValue.
    std::string DisplayDialog();
    std::string GetReturnValue() const { return PropertyValue_; }

    // Runs right after the window is shown by DisplayDialog, inside its modal loop: tests choose,
    // type and close the dialog from here.
    static inline std::function<void(frmSetProperty&)> OnShown;

    // The controls; null while the window is not loaded.
    QGroupBox* Frame1 = nullptr;
    QLabel* lblPropertyName = nullptr;
    CListBox* lstPropertyValue = nullptr;
    QLineEdit* txtPropertyValue = nullptr;
    CChartControl* MSChart1 = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSave = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    void Unload();
    void BuildControls();

    void cmdSave_Click();
    void cmdCancel_Click() { close(); }
    void txtPropertyValue_KeyPress();
    void lstPropertyValue_MouseDown(int position);
    // Runs a handler so that no failure reaches the event loop.
    void Guarded(const char* operation, const std::function<void()>& handler);

    std::string PropertyValue_;
    QWidget* body_ = nullptr; // owns every control while the window is loaded
};
