#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// The open-file dialog and the folder browser. Both are Qt's own dialogs; a test may answer them
// through the handlers instead (or drive the real dialog, which is a widget like any other).
namespace Platform {

// The open-file dialog: starts in the folder, with an empty file name; only an existing file can
// be chosen. Returns its full path, or an empty text when the user cancelled.
QString GetOpenFileName(QWidget* parent, const QString& initialFolder);
void SetOpenFileHandler(std::function<QString(const QString& initialFolder)> handler);

// The save-file dialog: starts with the suggested path; asks before replacing a file. Returns the
// chosen full path, or an empty text when the user cancelled.
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& suggested);
void SetSaveFileHandler(std::function<QString(const QString& caption, const QString& suggested)> handler);

// The folder browser with its caption and prompt, opening at the folder when one is given.
// Returns the chosen folder, or nothing when the user cancelled.
std::optional<QString> BrowseForFolder(QWidget* owner, const QString& caption, const QString& prompt,
                                       const QString& initialFolder);
void SetBrowseFolderHandler(std::function<std::optional<QString>(
                                const QString& caption, const QString& prompt, const QString& initialFolder)>
                                handler);

} // namespace Platform
