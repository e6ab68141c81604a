#pragma once

#include "dialogs/CDialogBase.h"

#include <QPointer>
#include <QString>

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
// DisplayDialog loads the window, runs it modally and unloads it once it has closed.
class frmSaveAs : public CDialogBase {
    Q_OBJECT
public:
    explicit frmSaveAs(QWidget* parent = nullptr);
    ~frmSaveAs() override;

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

    // The controls; null while the window is not loaded.
    QPointer<QGroupBox> Frame1;
    QPointer<QLabel> Label2;
    QPointer<CListBox> lstSessions;
    QPointer<QLabel> Label1;
    QPointer<QLineEdit> txtFilename;
    QPointer<QGroupBox> Frame3;
    // The folders in the current folder; only displayed.
    QPointer<QListView> Dir1;
    QPointer<QGroupBox> Frame2;
    QPointer<QLabel> Label4;
    QPointer<QLabel> Label3;
    QPointer<QPushButton> cmdCancel;
    QPointer<QPushButton> cmsSaveAs;

private:
    void Load(QWidget& body) override;
    void ShowTarget();
    void cmsSaveAs_Click();

    QPointer<QFileSystemModel> folders_;
    QString folder_;
    std::optional<Choice> choice_;
};
