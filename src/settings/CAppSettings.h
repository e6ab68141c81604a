#pragma once

#include "common/Collection.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The application settings ("AppConfig.cfg") and the one reader and writer of profile files;
// short-lived instances also read and write the lap settings section of session files.
class CAppSettings {
public:
    using ChannelCollection = Collection<std::string>;

    const std::filesystem::path& ConfigFile() const { return configFile_; }
    void ConfigFile(std::filesystem::path file) { configFile_ = std::move(file); }

    const std::string& AppName() const { return appName_; }
    void AppName(std::string value) { appName_ = std::move(value); }
    const std::string& Profile() const { return profile_; }
    void Profile(std::string value) { profile_ = std::move(value); }
    const std::string& BgColour() const { return bgColour_; }
    void BgColour(std::string value) { bgColour_ = std::move(value); }
    std::int16_t LineWidth() const { return lineWidth_; }
    void LineWidth(std::int16_t value) { lineWidth_ = value; }

    // [Graph] Layout: "1" one pane per channel (also when absent or unknown), "2" one axis.
    // Read from the file each time; assigning writes it at once.
    bool PanePerChannel() const;
    void PanePerChannel(bool value);
    // [Graph] LinkTimeAxes: "1" (also when absent or unknown) every graph window shares its time
    // range and cursors, "0" each keeps its own. Assigning writes it at once.
    bool LinkTimeAxes() const;
    void LinkTimeAxes(bool value);
    // [Graph] XAxis: "Distance" draws line and area charts over distance, "Time" (also when absent
    // or unknown) over time. Assigning writes it at once.
    bool XAxisDistance() const;
    void XAxisDistance(bool value);

    // Assigning writes [Environment] SourcePath at once.
    const std::string& SourcePath() const { return sourcePath_; }
    void SourcePath(std::string path);

    // Assigning rebuilds DisplayChannelsCollection from the text (split at blanks, empty pieces
    // skipped); nothing is written. A name repeated in any letter case is skipped: the collection
    // keeps its first spelling and every other name.
    const std::string& DisplayChannels() const { return displayChannels_; }
    void DisplayChannels(std::string text);

    // Null until DisplayChannels is first read. Assigning keeps the very object given and writes
    // [Environment] DisplayChannels (an empty collection removes the key).
    const std::shared_ptr<ChannelCollection>& DisplayChannelsCollection() const {
        return displayChannelsCollection_;
    }
    void DisplayChannelsCollection(std::shared_ptr<ChannelCollection> collection);

    // Reads the application settings in their fixed order; a failing step ends the read and shows
    // the "Application Error" box, which names the file and says which setting failed and why.
    // Returns false then.
    bool ReadSettings();

    // At most 254 characters of the value; "" when absent.
    std::string ReadSetting(std::string_view group, std::string_view key) const;
    std::string ReadSettingFromFile(std::string_view group, std::string_view key,
                                    const std::filesystem::path& fileName) const;
    // The whole value, however long (lap times of a long session).
    std::string ReadLongSetting(std::string_view group, std::string_view key) const;

    // An absent value removes the key; an empty text writes it empty. A refused write shows the
    // "Error writing config file." box with a second line "<file>: <reason>", and goes to the
    // diagnostics sink. The file is never left half written.
    void WriteSetting(std::string_view group, std::string_view key, std::optional<std::string_view> value);
    // The same write without a box, for callers that report several writes as one: returns the
    // failure as "<file>: <reason>", or std::nullopt when the value reached the file.
    std::optional<std::string> WriteSettingSilently(std::string_view group, std::string_view key,
                                                    std::optional<std::string_view> value);

    // The box text of a refused write: "Error writing config file." and the failure on a second line.
    static std::string WriteErrorText(std::string_view failure);
    static constexpr std::string_view ErrorTitle = "Application Error";

private:
    // The whole value; std::nullopt when absent or when the file cannot be read.
    // The one read of a setting: none when the key is absent or the file cannot be read.
    std::optional<std::string> ReadOptionalSetting(std::string_view group, std::string_view key,
                                                   const std::filesystem::path& fileName) const;

    std::filesystem::path configFile_;
    std::string appName_;
    std::string sourcePath_;
    std::string displayChannels_;
    std::shared_ptr<ChannelCollection> displayChannelsCollection_;
    std::string profile_;
    std::string bgColour_;
    std::int16_t lineWidth_ = 0;
};
