/*
 * Picks the settings file and a writable sessions folder, copying files into the user's XDG
 * folders when the program's own are read-only. Checks use the error_code overloads, so file
 * system errors lead to a fallback instead of exceptions.
 */
#include "platform/SettingsLocation.h"

#include "platform/TextCodec.h"

#include <QStandardPaths>

#include <system_error>
#include <unistd.h>

namespace SettingsLocation {
namespace {

constexpr const char* FileName = "AppConfig.cfg";

// Writable here means a regular file that the process may write, as access() with W_OK reports.
bool IsWritableFile(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), W_OK) == 0;
}

} // namespace

std::filesystem::path UserSettingsFile() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return TextCodec::ToPath(config) / "Korvane" / FileName;
}

std::filesystem::path DefaultSettingsFile(const std::filesystem::path& programFolder) {
    // For /opt/korvane/bin this gives /opt/korvane/share/korvane/AppConfig.cfg.
    return programFolder.parent_path() / "share" / "korvane" / FileName;
}

Choice SettingsFile(const std::filesystem::path& programFolder) {
    const std::filesystem::path portable = programFolder / FileName;
    if (IsWritableFile(portable))
        return {portable, false};
    const std::filesystem::path user = UserSettingsFile();
    std::error_code error;
    // An existing user file is used as it is, and nothing is copied over it.
    if (!std::filesystem::exists(user, error)) {
        // First start: the user's copy of the default, or of the read-only file beside the program.
        const std::filesystem::path installed = DefaultSettingsFile(programFolder);
        const std::filesystem::path source =
            std::filesystem::is_regular_file(portable, error) ? portable : installed;
        if (std::filesystem::is_regular_file(source, error)) {
            std::filesystem::create_directories(user.parent_path(), error);
            // madeNow is true only when this copy succeeded; a failed copy still returns the user
            // path.
            if (std::filesystem::copy_file(source, user, error))
                return {user, true};
        }
    }
    return {user, false};
}

std::filesystem::path WritableSessionsFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // An empty path, a non-folder or a writable folder is returned unchanged.
    if (folder.empty() || !std::filesystem::is_directory(folder, error) ||
        ::access(folder.c_str(), W_OK) == 0)
        return folder;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    std::filesystem::path copy = TextCodec::ToPath(data) / "Korvane" / "samples";
    std::filesystem::create_directories(copy, error);
    // Without the copy folder there is nowhere to write, so an empty path tells the caller.
    if (error)
        return {};
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path target = copy / entry.path().filename();
        // Only plain files are copied, not subfolders.
        if (entry.is_regular_file(error) && !std::filesystem::exists(target, error))
            std::filesystem::copy_file(entry.path(), target, error); // an existing copy is the user's
    }
    return copy;
}

} // namespace SettingsLocation
