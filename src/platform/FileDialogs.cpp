/*
 * Shows Qt's non-native file dialogs for opening a file, saving one and choosing a folder, each of
 * which first hands its question to a handler when a test has set one. The handlers are file-local
 * functions set by the Set…Handler calls, and an empty function brings the real dialog back. Each
 * real dialog is modal and gives the first selected path, or an empty text (nothing, for the
 * folder browser) when it was cancelled or nothing was selected.
 */
#include "platform/FileDialogs.h"

#include <QFileDialog>

namespace Platform {
namespace {
// Empty until a test sets them; while one is set, the matching dialog is never built.
std::function<QString(const QString&)> openFileHandler;
std::function<QString(const QString&, const QString&)> saveFileHandler;
std::function<std::optional<QString>(const QString&, const QString&, const QString&)> browseFolderHandler;
} // namespace

QString GetOpenFileName(QWidget* parent, const QString& initialFolder) {
    if (openFileHandler)
        return openFileHandler(initialFolder);
    QFileDialog dialog(parent);
    // The object name lets a test that drives the real dialog find it among the widgets.
    dialog.setObjectName(QStringLiteral("CommonDialog_OpenSession"));
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the same dialog everywhere, tests included
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(initialFolder);
    // Clears the file name box so that only the folder is preset.
    dialog.selectFile(QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

void SetOpenFileHandler(std::function<QString(const QString&)> handler) {
    openFileHandler = std::move(handler);
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& suggested) {
    // The handler gets only the caption and the suggested path, not the filter.
    if (saveFileHandler)
        return saveFileHandler(caption, suggested);
    QFileDialog dialog(parent, caption);
    dialog.setObjectName(QStringLiteral("CommonDialog_Save"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(filter);
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().front();
}

void SetSaveFileHandler(std::function<QString(const QString&, const QString&)> handler) {
    saveFileHandler = std::move(handler);
}

std::optional<QString> BrowseForFolder(QWidget* owner, const QString& caption, const QString& prompt,
                                       const QString& initialFolder) {
    if (browseFolderHandler)
        return browseFolderHandler(caption, prompt, initialFolder);
    QFileDialog dialog(owner, caption);
    dialog.setObjectName(QStringLiteral("objBD"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::LookIn, prompt);
    // With an empty folder the dialog keeps the start folder that Qt chooses.
    if (!initialFolder.isEmpty())
        dialog.setDirectory(initialFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

void SetBrowseFolderHandler(
    std::function<std::optional<QString>(const QString&, const QString&, const QString&)> handler) {
    browseFolderHandler = std::move(handler);
}

} // namespace Platform
