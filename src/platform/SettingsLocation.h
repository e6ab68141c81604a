#pragma once

#include <filesystem>

// Where the settings file lives. A writable "AppConfig.cfg" beside the program is used as it is
// (a portable copy). Otherwise each user has their own under the XDG config folder
// ($XDG_CONFIG_HOME/Korvane/AppConfig.cfg, usually ~/.config/Korvane/), made on first use as a copy
// of the default installed with the program (share/korvane/AppConfig.cfg beside bin/).
namespace SettingsLocation {

std::filesystem::path UserSettingsFile();
// The installed default for a program in `programFolder`.
std::filesystem::path DefaultSettingsFile(const std::filesystem::path& programFolder);
struct Choice {
    std::filesystem::path file;
    bool madeNow = false; // the user's copy was made by this call
};
// The settings file to use, the user's own copy made first when it is needed and missing.
Choice SettingsFile(const std::filesystem::path& programFolder);

// A source folder the user may write lap settings into: `folder` itself when it is writable,
// else the user's own copy of its session files under the XDG data folder
// ($XDG_DATA_HOME/Korvane/samples), made when missing. Empty when neither can be had.
std::filesystem::path WritableSessionsFolder(const std::filesystem::path& folder);

} // namespace SettingsLocation
