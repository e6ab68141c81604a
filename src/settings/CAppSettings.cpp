#include "settings/CAppSettings.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "settings/ProfileFile.h"

#include <filesystem>
#include <stdexcept>

namespace {

// The fixed read buffer of the profile functions held 255 characters with the terminator.
constexpr std::size_t MaxSettingLength = 254;

} // namespace

void CAppSettings::SourcePath(std::string path) {
    sourcePath_ = std::move(path);
    WriteSetting("Environment", "SourcePath", sourcePath_);
    MDebug::DebugMessage("Setting SourcePath to: " + sourcePath_);
}

bool CAppSettings::PanePerChannel() const {
    // Any value other than "2" gives true, including the empty text of an absent key.
    return ReadSetting("Graph", "Layout") != "2";
}

void CAppSettings::PanePerChannel(bool value) {
    WriteSetting("Graph", "Layout", value ? "1" : "2");
}

bool CAppSettings::LinkTimeAxes() const {
    return ReadSetting("Graph", "LinkTimeAxes") != "0";
}

void CAppSettings::LinkTimeAxes(bool value) {
    WriteSetting("Graph", "LinkTimeAxes", value ? "1" : "0");
}

bool CAppSettings::XAxisDistance() const {
    // Only the exact text "Distance" gives true; "distance" or an absent key gives false.
    return ReadSetting("Graph", "XAxis") == "Distance";
}

void CAppSettings::XAxisDistance(bool value) {
    WriteSetting("Graph", "XAxis", value ? "Distance" : "Time");
}

void CAppSettings::DisplayChannels(std::string text) {
    displayChannels_ = std::move(text);
    // A new collection is made each time, so a caller that still holds the old one keeps it
    // unchanged.
    auto collection = std::make_shared<ChannelCollection>();
    displayChannelsCollection_ = collection;
    std::string_view rest = displayChannels_;
    // For example, "A  B A" splits into "A", "", "B" and "A"; the empty piece and the second "A"
    // are skipped, which leaves A and B.
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view name = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (name.empty() || collection->Contains(name))
            continue; // two blanks in a row name no channel; a repeat names one already there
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
            // Each name gets a blank after it, so A and B are written as "A B ". A read trims that
            // blank, and the splitting skips any empty piece.
            text->append(name).append(" ");
        }
    // A null collection, or one with no names, passes no value, and the write then removes the
    // key.
    WriteSetting("Environment", "DisplayChannels",
                 text ? std::optional<std::string_view>(*text) : std::optional<std::string_view>());
}

bool CAppSettings::ReadSettings() {
    // Whole values: SourcePath and DisplayChannels are written by the program and must read back
    // exactly, however long. A file that cannot be read gives empty values like a missing one; its
    // reason is kept for the box.
    std::string unreadable;
    try {
        // This read only probes whether the file can be read at all, and its value is thrown away.
        // ReadOptionalSetting swallows errors, so this reason is kept to explain a failing
        // LineWidthGraph below.
        ProfileFile::Read(configFile_, "Application", "AppName");
    } catch (const ProfileReadError& error) {
        unreadable = "The file cannot be read: " + error.Reason();
    }
    try {
        appName_ = ReadLongSetting("Application", "AppName");
        sourcePath_ = ReadLongSetting("Environment", "SourcePath");
        DisplayChannels(ReadLongSetting("Environment", "DisplayChannels"));
        profile_ = ReadLongSetting("Environment", "Profile");
        const std::optional<std::string> lineWidth =
            ReadOptionalSetting("Graph", "LineWidthGraph", configFile_);
        const auto width = lineWidth ? NumberConversion::ToInt16(*lineWidth) : std::nullopt;
        // The causes are checked from the most basic one on: an unreadable file, then a missing
        // file, then a missing key, then an empty text, and only then a bad number.
        if (!width) {
            std::error_code ignored;
            if (!unreadable.empty())
                throw std::runtime_error(unreadable);
            if (!std::filesystem::exists(configFile_, ignored))
                throw std::runtime_error("The file does not exist.");
            if (!lineWidth)
                throw std::runtime_error("LineWidthGraph is missing.");
            if (lineWidth->empty())
                throw std::runtime_error("LineWidthGraph is empty.");
            throw std::runtime_error("LineWidthGraph is not a whole number from -32768 to 32767: " +
                                     *lineWidth);
        }
        lineWidth_ = *width;
        // BGColor is read only after the line width parses. A failure earlier leaves the fields
        // set before it changed and the later ones as they were.
        bgColour_ = ReadLongSetting("Graph", "BGColor");
        return true;
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CAppSettings::ReadSettings - ") + error.what());
        UserMessages::Show(MessageIcon::Critical,
                           "Cannot read the settings file " + configFile_.string() + "\n" + error.what(),
                           ErrorTitle);
        return false;
    }
}

std::string CAppSettings::ReadSetting(std::string_view group, std::string_view key) const {
    return ReadSettingFromFile(group, key, configFile_);
}

std::string CAppSettings::ReadSettingFromFile(std::string_view group, std::string_view key,
                                              const std::filesystem::path& fileName) const {
    std::string value = ReadOptionalSetting(group, key, fileName).value_or(std::string());
    // A value of 300 characters comes back as its first 254 characters. ReadLongSetting is the way
    // to get the whole text.
    if (value.size() > MaxSettingLength)
        value.resize(MaxSettingLength);
    return value;
}

std::string CAppSettings::ReadLongSetting(std::string_view group, std::string_view key) const {
    return ReadOptionalSetting(group, key, configFile_).value_or(std::string());
}

std::optional<std::string> CAppSettings::ReadOptionalSetting(std::string_view group, std::string_view key,
                                                             const std::filesystem::path& fileName) const {
    try {
        return ProfileFile::Read(fileName, group, key);
    } catch (const std::exception&) {
        MDebug::DebugMessage("Error Reading file: " + fileName.string());
        return std::nullopt;
    }
}

void CAppSettings::WriteSetting(std::string_view group, std::string_view key,
                                std::optional<std::string_view> value) {
    // The box is shown only when the write failed.
    if (auto failure = WriteSettingSilently(group, key, value))
        UserMessages::Show(MessageIcon::Critical, WriteErrorText(*failure), ErrorTitle);
}

std::optional<std::string> CAppSettings::WriteSettingSilently(std::string_view group, std::string_view key,
                                                              std::optional<std::string_view> value) {
    // The file as the user named it, not the target of a link.
    std::string failure;
    try {
        ProfileFile::Write(configFile_, group, key, value);
        return std::nullopt;
    } catch (const ProfileWriteError& error) {
        // The path is put in front of the error's reason.
        failure = configFile_.string() + ": " + error.Reason();
    } catch (const std::exception& error) {
        failure = configFile_.string() + ": " + error.what();
    }
    // Every failure is logged here, so a write that shows a box and a silent write that a caller
    // reports later both leave a diagnostics line.
    MDebug::ErrorMessage("CAppSettings::WriteSetting - " + failure);
    return failure;
}

std::string CAppSettings::WriteErrorText(std::string_view failure) {
    return "Error writing config file.\n" + std::string(failure);
}
