/*
 * A modal Save As form in which the user picks one loaded session, a folder and a new file name,
 * and gets back the pair. DisplayDialog loads the controls, fills the session list, points the
 * folder view at a start folder and runs the window. Save checks the input and stores the choice
 * before it closes the window, so DisplayDialog returns a value only after a successful Save. A
 * double-click on a folder and every edit of the name both rebuild the target label from folder_
 * and the typed name.
 */
#include "dialogs/frmSaveAs.h"

#include "dialogs/CListBox.h"
#include "dialogs/DialogControls.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

// Setting CustomizeWindowHint with only the title, system menu and close hints leaves the title
// bar without minimize or maximize buttons.
frmSaveAs::frmSaveAs(QWidget* parent)
    : CDialogBase("frmSaveAs",
                  Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint,
                  parent) {
    setWindowTitle(QStringLiteral("Save As..."));
    setModal(true);
}

frmSaveAs::~frmSaveAs() = default;

std::optional<frmSaveAs::Choice> frmSaveAs::DisplayDialog(const std::vector<std::string>& sessionEntries,
                                                          const QString& folder) {
    EnsureLoaded();
    // The form object outlives each opening. Without this reset, a Cancel after an earlier Save
    // would return the old choice.
    choice_.reset();
    // An empty folder falls back to the process's current directory.
    folder_ = folder.isEmpty() ? QDir::currentPath() : folder;
    // setRootPath starts the model on that folder and returns its index. Making that index the
    // view's root lists only its subfolders.
    Dir1->setRootIndex(folders_->setRootPath(folder_));
    for (const auto& entry : sessionEntries)
        lstSessions->AddItem(entry);
    // With exactly one session it is preselected, so Save needs no click in the list; with two or
    // more the user must choose.
    if (lstSessions->ListCount() == 1)
        lstSessions->SelectOnly({0});
    // Fills the target label before the window shows. The box still holds its placeholder text, so
    // the label shows the folder alone.
    ShowTarget();
    RunModal(); // Save stores the choice before it closes the window
    // Stays empty when the window was closed by Cancel or the close box.
    return choice_;
}

QString frmSaveAs::TargetPath() const {
    // txtFilename is a QPointer and is null while the window is unloaded, so the public call then
    // yields no path.
    if (!txtFilename)
        return {};
    const QString name = txtFilename->text().trimmed();
    // The placeholder text counts as no name.
    if (name.isEmpty() || name == QStringLiteral("<Enter New Filename Here>"))
        return {};
    // A relative name joins the folder: folder "/data" and name "../run.dat" give
    // "/data/../run.dat", which cleanPath turns into "/run.dat". An absolute name is used as
    // typed.
    return QDir::cleanPath(QDir(folder_).absoluteFilePath(name));
}

void frmSaveAs::ShowTarget() {
    const QString target = TargetPath();
    // Shows the folder alone until a name is typed, in the platform's separators.
    Label3->setText(target.isEmpty() ? QDir::toNativeSeparators(folder_) : QDir::toNativeSeparators(target));
}

void frmSaveAs::cmsSaveAs_Click() {
    const std::vector<int> selected = lstSessions->SelectedPositions();
    const QString target = TargetPath();
    QString problem;
    // Only the first problem found is shown, checked in this order: exactly one session selected,
    // then a name, then the name is not an existing folder.
    if (selected.size() != 1)
        problem = QStringLiteral("Please select one Session to save.");
    else if (target.isEmpty())
        problem = QStringLiteral("Please enter a name for the new file.");
    else if (QFileInfo(target).isDir())
        problem = QStringLiteral("A folder of that name is already there:\n") + target;
    if (!problem.isEmpty()) {
        Platform::ShowMessage(MessageIcon::Exclamation, problem, windowTitle());
        return;
    }
    // Declining the replace question returns without closing, so the user can change the name or
    // the folder.
    if (QFileInfo::exists(target) &&
        !Platform::AskYesNo(QStringLiteral("The file is already there. Replace it?\n") + target,
                            windowTitle()))
        return;
    // The session is handed back as its list text, so the caller must match it against the same
    // text it listed.
    choice_ = Choice{lstSessions->List(selected.front()), target};
    close();
}

void frmSaveAs::Load(QWidget& body) {
    Frame1 = new QGroupBox(QStringLiteral("Save Session Details"), &body);
    Label2 = new QLabel(QStringLiteral("Select a Session to save as new file:"), Frame1);
    lstSessions = new CListBox(Frame1);
    Label1 = new QLabel(QStringLiteral("Enter new filename:"), Frame1);
    txtFilename = new QLineEdit(QStringLiteral("<Enter New Filename Here>"), Frame1);
    auto* sessionLayout = new QVBoxLayout(Frame1);
    sessionLayout->addWidget(Label2);
    sessionLayout->addWidget(lstSessions, 1);
    sessionLayout->addWidget(Label1);
    sessionLayout->addWidget(txtFilename);

    Frame3 = new QGroupBox(QStringLiteral("Select folder"), &body);
    // Read-only by default: the view can neither rename nor remove anything.
    folders_ = new QFileSystemModel(&body);
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    Dir1 = new QListView(Frame3);
    Dir1->setModel(folders_);
    Dir1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The first root is the current directory; DisplayDialog moves it to the requested folder.
    Dir1->setRootIndex(folders_->setRootPath(QDir::currentPath()));
    // A double-click opens a folder ("..", listed first, goes up); the target follows.
    folders_->setFilter(QDir::AllDirs | QDir::NoDot);
    connect(Dir1, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        // Only the entry's bare name is read and joined to folder_. For folder "/data/logs", a
        // click on ".." gives "/data".
        folder_ = QDir::cleanPath(QDir(folder_).absoluteFilePath(folders_->fileName(index)));
        Dir1->setRootIndex(folders_->setRootPath(folder_));
        ShowTarget();
    });
    auto* folderLayout = new QVBoxLayout(Frame3);
    folderLayout->addWidget(Dir1);

    Frame2 = new QGroupBox(QStringLiteral("Target Details"), &body);
    Label4 = new QLabel(QStringLiteral("Folder and filename to be saved:"), Frame2);
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    Label3 = new QLabel(QStringLiteral("Label3"), Frame2);
    auto* targetLayout = new QVBoxLayout(Frame2);
    targetLayout->addWidget(Label4);
    targetLayout->addWidget(Label3);

    cmdCancel = new QPushButton(QStringLiteral("Cancel"), &body);
    cmsSaveAs = new QPushButton(QStringLiteral("Save"), &body);
    // Neither button becomes the dialog's default, so Enter in the name box presses neither Save
    // nor Cancel.
    cmdCancel->setAutoDefault(false);
    cmsSaveAs->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmsSaveAs);

    auto* grid = new QGridLayout(&body);
    grid->addWidget(Frame1, 0, 0);
    grid->addWidget(Frame3, 0, 1);
    // Sessions sit on the left and folders on the right, with the target and the buttons spanning
    // both columns; only the top row grows with the window.
    grid->addWidget(Frame2, 1, 0, 1, 2);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setRowStretch(0, 1);

    // Cancel closes without storing, so DisplayDialog returns nothing.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });
    connect(cmsSaveAs, &QPushButton::clicked, this, [this] { cmsSaveAs_Click(); });
    // Runs on every keystroke, so the label always shows the path Save would use.
    connect(txtFilename, &QLineEdit::textChanged, this, [this] { ShowTarget(); });
    DialogControls::LabelFor(Label2, lstSessions);
    DialogControls::LabelFor(Label1, txtFilename);
    Dir1->setAccessibleName(QStringLiteral("Folders"));
}
