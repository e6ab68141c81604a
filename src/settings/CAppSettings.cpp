#include "settings/CAppSettings.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "settings/ProfileFile.h"

#include <stdexcept>

namespace {

constexpr std::string_view ErrorTitle = "Application Error";
// The fixed read buffer of the profile functions held 255 characters with the terminator.
constexpr std::size_t MaxSettingLength = 254;

} // namespace

void CAppSettings::SourcePath(std::string path) {
    sourcePath_ = std::move(path);
    WriteSetting("Environment", "SourcePath", sourcePath_);
    MDebug::DebugMessage("Setting SourcePath to: " + sourcePath_);
}

void CAppSettings::DisplayChannels(std::string text) {
    displayChannels_ = std::move(text);
    // Installed before it is filled: on a repeated name it keeps the names added before it.
    auto collection = std::make_shared<ChannelCollection>();
    displayChannelsCollection_ = collection;
    std::string_view rest = displayChannels_;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view name = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (name.empty())
            continue; // two blanks in a row name no channel
        collection->Add(std::string(name), std::string(name));
    }
}

void CAppSettings::DisplayChannelsCollection(std::shared_ptr<ChannelCollection> collection) {
    displayChannelsCollection_ = std::move(collection);
    std::optional<std::string> text; // no names: absent, which removes the key
    if (displayChannelsCollection_)
        for (const std::string& name : *displayChannelsCollection_) {
            if (!text)
                text.emplace();
            text->append(name).append(" ");
        }
    WriteSetting("Environment", "DisplayChannels",
                 text ? std::optional<std::string_view>(*text) : std::optional<std::string_view>());
}

bool CAppSettings::ReadSettings() {
    // Whole values: SourcePath and DisplayChannels are written by the program and must read back
    // exactly, however long.
    try {
        appName_ = ReadLongSetting("Application", "AppName");
        sourcePath_ = ReadLongSetting("Environment", "SourcePath");
        DisplayChannels(ReadLongSetting("Environment", "DisplayChannels"));
        profile_ = ReadLongSetting("Environment", "Profile");
        const std::string lineWidth = ReadLongSetting("Graph", "LineWidthGraph");
        const auto width = NumberConversion::ToInt16(lineWidth);
        if (!width)
            throw std::runtime_error("LineWidthGraph is not a 16-bit whole number: \"" + lineWidth + "\"");
        lineWidth_ = *width;
        bgColour_ = ReadLongSetting("Graph", "BGColor");
        return true;
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CAppSettings::ReadSettings - ") + error.what());
        UserMessages::Show(MessageIcon::Critical, "Cannot read the settings file " + configFile_.string(),
                           ErrorTitle);
        return false;
    }
}

std::string CAppSettings::ReadSetting(std::string_view group, std::string_view key) const {
    return ReadSettingFromFile(group, key, configFile_);
}

std::string CAppSettings::ReadSettingFromFile(std::string_view group, std::string_view key,
                                              const std::filesystem::path& fileName) const {
    try {
        std::string value = ProfileFile::Read(fileName, group, key).value_or(std::string());
        if (value.size() > MaxSettingLength)
            value.resize(MaxSettingLength);
        return value;
    } catch (const std::exception&) {
        MDebug::DebugMessage("Error Reading file: " + fileName.string());
        return {};
    }
}

std::string CAppSettings::ReadLongSetting(std::string_view group, std::string_view key) const {
    try {
        return ProfileFile::Read(configFile_, group, key).value_or(std::string());
    } catch (const std::exception&) {
        MDebug::DebugMessage("Error Reading file: " + configFile_.string());
        return {};
    }
}

void CAppSettings::WriteSetting(std::string_view group, std::string_view key,
                                std::optional<std::string_view> value) {
    try {
        ProfileFile::Write(configFile_, group, key, value);
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CAppSettings::WriteSetting - ") + error.what());
        UserMessages::Show(MessageIcon::Critical, "Error writing config file.", ErrorTitle);
    }
}
