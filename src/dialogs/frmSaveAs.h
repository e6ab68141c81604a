#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CListBox;
class QFileSystemModel;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

// The form for saving a session as a new file: the user picks one of the loaded sessions, types a
// file name and picks a folder; Save hands the choice back (after asking before a file that is
// already there would be replaced). The caller writes the file.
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
    struct Choice {
        std::string sessionEntry; // the chosen sessions list entry
        QString target;           // the full path of the new file
    };
    // Lists the session entries, opens the folder view at `folder`, runs the window modally and
    // returns the choice, or nothing when the user cancelled.
    std::optional<Choice> DisplayDialog(const std::vector<std::string>& sessionEntries = {},
                                        const QString& folder = {});
    // The full path that Save would write to now; empty while no file name is typed.
    QString TargetPath() const;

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
    void ShowTarget();
    void cmsSaveAs_Click();

    QWidget* body_ = nullptr; // owns every control while the window is loaded
    QFileSystemModel* folders_ = nullptr;
    QString folder_;
    std::optional<Choice> choice_;
};
