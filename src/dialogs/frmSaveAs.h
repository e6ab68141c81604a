#pragma once

#include <QDialog>

#include <functional>

class CListBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// The form for saving a session as a new file. Its controls are laid out but neither filled nor
// read: both buttons only close it, and nothing is written anywhere.
//
// One object serves the whole run. The controls exist only while the window is loaded;
// DisplayDialog loads it, runs it modally and unloads it once it has closed.
class frmSaveAs : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveAs(QWidget* parent = nullptr);
    ~frmSaveAs() override;

    void EnsureLoaded();
    bool IsLoaded() const { return body_ != nullptr; }
    void DisplayDialog();

    // Runs right after the window is shown by DisplayDialog, inside its modal loop.
    static inline std::function<void(frmSaveAs&)> OnShown;

    // The controls; null while the window is not loaded.
    QGroupBox* Frame1 = nullptr;
    QLabel* Label2 = nullptr;
    CListBox* lstSessions = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtFilename = nullptr;
    QGroupBox* Frame3 = nullptr;
    // The folders in the current folder; only displayed.
    QListView* Dir1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmsSaveAs = nullptr;

private:
    void Load();
    void Unload();

    QWidget* body_ = nullptr; // owns every control while the window is loaded
    QFileSystemModel* folders_ = nullptr;
};
