#pragma once

#include "common/SharedText.h"
#include "common/SharedTextList.h"
#include "session/LapSettings.h"
#include "session/ReadControl.h"
#include "session/SessionLinks.h"
#include "session/TextLines.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads one session file for a session: its lines, profile line, channel names and field
// positions, time-stamp channel and data start row, and the lap settings stored in its
// "[Korvane]" section.
class CDataSource {
public:
    explicit CDataSource(ISessionEnvironment* environment = nullptr);

    const TextLines& AllLaps() const { return allLaps_; }
    void AllLaps(TextLines lines) { allLaps_ = std::move(lines); }
    // Line 0; it shares the file's bytes, however long it is.
    std::string_view Profile() const { return profile_.empty() ? std::string_view() : profile_[0]; }
    void Profile(std::string text) { profile_ = TextLines::FromList({std::move(text)}); }
    // The data start row (the index of the first data row), despite the name.
    std::int32_t LapsStartRow() const { return lapsStartRow_; }
    void LapsStartRow(std::int32_t row) { lapsStartRow_ = row; }
    // The channel map of every names line (indexed on the first call).
    const std::shared_ptr<ChannelMap>& Channels();
    // The field of the time stamp channel, if the file names it, without indexing the channels.
    std::optional<int> TimestampField() const;
    void Channels(std::shared_ptr<ChannelMap> channels) { channels_ = std::move(channels); }
    std::vector<std::string> GetChannelNames() const { return channelNames_.ToList(); }
    // The names as they stand in the file's names line, without a copy (a names line may hold a
    // million, or one name of hundreds of megabytes).
    const SharedTextList& ChannelNames() const { return channelNames_; }
    SharedTextList TakeChannelNames() { return std::move(channelNames_); }
    void LetChannelNames(const std::vector<std::string>& names) {
        channelNames_ = SharedTextList::FromList(names);
    }
    const SharedText& ChannelTimestamp() const { return channelTimestamp_; }
    void ChannelTimestamp(std::string name) { channelTimestamp_ = SharedText(std::move(name)); }

    // How the first data row is stored as the laps start row: 0 reads as "not set" (files of
    // earlier versions hold it after a cancelled dialog), and earlier versions read this word as
    // not set too, so they ask again instead of starting lap 1 elsewhere.
    static constexpr std::string_view FirstDataRowValue = "first";

    // The lap settings as the file stores them (ReadLapsData); the row relative to the data start row.
    const LapSettings& StoredLapSettings() const { return stored_; }
    // The stored laps start row; assigning marks it as set.
    std::int32_t UserSetLapsStartRow() const { return stored_.lapsStartRow; }
    void UserSetLapsStartRow(std::int32_t row) {
        stored_.lapsStartRow = row;
        stored_.lapsStartRowSet = true;
    }
    LapTimesList GetLapTimes() const { return stored_.lapTimes; }
    void LetLapTimes(LapTimesList lapTimes) { stored_.lapTimes = std::move(lapTimes); }
    bool IsLapTimesSet() const { return stored_.lapTimesSet; }
    void IsLapTimesSet(bool value) { stored_.lapTimesSet = value; }
    bool IsLapsStartRowSet() const { return stored_.lapsStartRowSet; }
    void IsLapsStartRowSet(bool value) { stored_.lapsStartRowSet = value; }

    // True when the file was read and its header understood. When the header cannot be understood,
    // LoadError says why in a sentence for the user; when the file cannot be read at all, the reader
    // has shown its own box and LoadError stays empty.
    bool LoadMetaData(const std::filesystem::path& path, const ReadControl& control = {});
    // Without an environment (a read on another thread) the "TimestampChannel" setting comes from
    // here, and the caller registers the channels.
    void TimestampSetting(std::string channel) { timestampSetting_ = std::move(channel); }
    const std::string& LoadError() const { return loadError_; }
    // What the load found worth telling beside the file (an interrupted write undone, a journal
    // moved aside or left alone), for the status bar; empty when nothing.
    const std::string& LoadNotice() const { return loadNotice_; }
    // The line "[Korvane]" that opens the lap settings section at the end of the file, after the
    // channel names; the number of lines when the file ends with no such section. The lines from
    // here on are never samples.
    std::size_t LapSettingsRow() const { return lapSettingsRow_; }
    // Fills the stored lap settings; never fails outward. After LoadMetaData of the same path they
    // are read from the bytes in memory, with the profile reader's rules.
    void ReadLapsData(const std::filesystem::path& path);

private:
    void ReadChannelNames(std::string_view line, const std::shared_ptr<const void>& fileBytes);
    std::optional<std::string> ReadLoadedSetting(std::string_view key) const;

    ISessionEnvironment* environment_;
    TextLines allLaps_;
    std::filesystem::path loadedPath_; // the file whose bytes allLaps_ holds
    TextLines profile_;
    std::string loadError_;
    std::string loadNotice_;
    std::size_t lapSettingsRow_ = 0;
    std::int32_t lapsStartRow_ = 0;
    std::shared_ptr<ChannelMap> channels_ = std::make_shared<ChannelMap>();
    SharedTextList channelNames_;
    SharedText channelTimestamp_;
    std::string timestampSetting_;
    std::optional<SharedTextList> unindexedNames_; // the first names line until Channels
    LapSettings stored_;
};
