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

    // Assigning writes [Environment] SourcePath at once.
    const std::string& SourcePath() const { return sourcePath_; }
    void SourcePath(std::string path);

    // Assigning rebuilds DisplayChannelsCollection from the text (split at blanks, empty pieces
    // skipped); nothing is written. A repeated name throws std::invalid_argument and leaves the
    // collection with the names before it.
    const std::string& DisplayChannels() const { return displayChannels_; }
    void DisplayChannels(std::string text);

    // Null until DisplayChannels is first read. Assigning keeps the very object given and writes
    // [Environment] DisplayChannels (an empty collection removes the key).
    const std::shared_ptr<ChannelCollection>& DisplayChannelsCollection() const {
        return displayChannelsCollection_;
    }
    void DisplayChannelsCollection(std::shared_ptr<ChannelCollection> collection);

    // Reads the application settings in their fixed order; a failing step ends the read and shows
    // the "Application Error" box. Returns false then.
    bool ReadSettings();

    // At most 254 characters of the value; "" when absent.
    std::string ReadSetting(std::string_view group, std::string_view key) const;
    std::string ReadSettingFromFile(std::string_view group, std::string_view key,
                                    const std::filesystem::path& fileName) const;
    // The whole value, however long (lap times of a long session).
    std::string ReadLongSetting(std::string_view group, std::string_view key) const;

    // An absent value removes the key; an empty text writes it empty. A refused write shows the
    // "Error writing config file." box and goes to the diagnostics sink.
    void WriteSetting(std::string_view group, std::string_view key, std::optional<std::string_view> value);

private:
    std::filesystem::path configFile_;
    std::string appName_;
    std::string sourcePath_;
    std::string displayChannels_;
    std::shared_ptr<ChannelCollection> displayChannelsCollection_;
    std::string profile_;
    std::string bgColour_;
    std::int16_t lineWidth_ = 0;
};
