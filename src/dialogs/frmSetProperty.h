#pragma once

#include "dialogs/CDialogBase.h"

#include <QPointer>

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
// PropertyValue outlives the window. The caller loads it (EnsureLoaded), sets the mode by showing
// the list or the text box, fills the list, shows or hides the preview and names the property,
// then calls SetReturnValue and DisplayDialog. Closing the window (Save, Cancel or the close box)
// unloads it, so each opening starts with an empty list and every control hidden again.
class frmSetProperty : public CDialogBase {
    Q_OBJECT
public:
    explicit frmSetProperty(QWidget* parent = nullptr);
    ~frmSetProperty() override;

    // Stores the value the dialog returns unless Save picks another. A value that is not empty
    // goes into the text box and, in list mode, selects the entry it names. Only a plain
    // position ("1", "12": digits, no sign, no leading zero, no blanks) within the list names an
    // entry; anything else ("0", "9" for five entries, "03", a word) leaves nothing selected.
    void SetReturnValue(const std::string& vData);
    // Loads the window if needed, runs it modally and, after it has closed (however), returns
    // PropertyValue.
    std::string DisplayDialog();
    std::string GetReturnValue() const { return PropertyValue_; }

    // The controls; null while the window is not loaded.
    QPointer<QGroupBox> Frame1;
    QPointer<QLabel> lblPropertyName;
    QPointer<CListBox> lstPropertyValue;
    QPointer<QLineEdit> txtPropertyValue;
    QPointer<CChartControl> MSChart1;
    QPointer<QPushButton> cmdCancel;
    QPointer<QPushButton> cmdSave;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load(QWidget& body) override;
    void BuildControls(QWidget& body);

    void cmdSave_Click();
    void cmdCancel_Click() { close(); }
    void txtPropertyValue_KeyPress();
    void lstPropertyValue_MouseDown(int position);

    std::string PropertyValue_;
};
