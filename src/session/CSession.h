#pragma once

#include "common/SharedText.h"
#include "common/SharedTextList.h"
#include "session/CLap.h"
#include "session/LapSettings.h"
#include "session/ReadControl.h"
#include "session/SessionLinks.h"
#include "session/StampIndex.h"
#include "session/TextLines.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDataSource;

// One loaded session file: its lines, channels, lap settings and laps. Loading asks for the lap
// settings the file lacks, and the laps are cut from the lap times and the laps start row.
class CSession {
public:
    explicit CSession(SessionLinks links = {});

    const std::string& SourcePath() const { return sourcePath_; }
    void SourcePath(std::string path) { sourcePath_ = std::move(path); }
    std::int16_t SessionNumber() const { return sessionNumber_; }
    void SessionNumber(std::int16_t number) { sessionNumber_ = number; }
    const std::string& DisplayName() const { return displayName_; }
    void DisplayName(std::string name) { displayName_ = std::move(name); }
    // The file's line 0; it shares the file's bytes, however long it is.
    std::string_view Profile() const { return profile_.empty() ? std::string_view() : profile_[0]; }
    void Profile(std::string text) { profile_ = TextLines::FromList({std::move(text)}); }
    std::int32_t DataStartRow() const { return dataStartRow_; }
    void DataStartRow(std::int32_t row) { dataStartRow_ = row; }
    const std::shared_ptr<ChannelMap>& Channels() const { return channels_; }
    void Channels(std::shared_ptr<ChannelMap> channels) { channels_ = std::move(channels); }
    std::vector<std::string> GetChannelNames() const { return channelNames_.ToList(); }
    // The names as they stand in the file's names line, without a copy.
    const SharedTextList& ChannelNames() const { return channelNames_; }
    void LetChannelNames(const std::vector<std::string>& names) {
        channelNames_ = SharedTextList::FromList(names);
    }
    // The name shares the file's bytes, however long it is.
    const SharedText& ChannelTimestamp() const { return channelTimestamp_; }
    void ChannelTimestamp(std::string name) { channelTimestamp_ = SharedText(std::move(name)); }
    // The lap times and the laps start row (a line index of Lines()), with whether each is set.
    const LapSettings& GetLapSettings() const { return lapSettings_; }
    std::int32_t UserSetLapsStartRow() const { return lapSettings_.lapsStartRow; }
    void UserSetLapsStartRow(std::int32_t row) {
        lapSettings_.lapsStartRow = row;
        LapSettingsChanged();
    }
    LapTimesList GetLapTimes() const { return lapSettings_.lapTimes; }
    void LetLapTimes(LapTimesList lapTimes) {
        lapSettings_.lapTimes = std::move(lapTimes);
        LapSettingsChanged();
    }
    bool IsLapTimesSet() const { return lapSettings_.lapTimesSet; }
    void IsLapTimesSet(bool value) {
        lapSettings_.lapTimesSet = value;
        LapSettingsChanged();
    }
    bool IsLapsStartRowSet() const { return lapSettings_.lapsStartRowSet; }
    void IsLapsStartRowSet(bool value) {
        lapSettings_.lapsStartRowSet = value;
        LapSettingsChanged();
    }
    // Changes whenever the lap times or the laps start row do, and is never the same for two
    // sessions: what was worked out from the lap settings is current while this stays the same.
    std::uint64_t LapSettingsVersion() const { return lapSettingsVersion_; }
    const LapCollection& Laps() const { return laps_; }
    LapCollection& Laps() { return laps_; }
    // The session's lines (lap 0's rows, without the file's last ten lines once loaded).
    const TextLines& Lines() const { return lines_; }

    // True when the file was loaded. False when it cannot be read (the reader has shown its box) or
    // is not a session file (LoadError says why); either way before any dialog opens and before
    // anything is written into the file. Failures of the dialogs pass to the caller.
    bool LoadSource();
    // LoadSource in two steps, for a read on another thread. ReadSource reads and checks the file
    // and its stored lap settings; it touches nothing but this session (no environment, no dialog,
    // no box of its own: the reader's box goes through UserMessages, which the caller defers), so
    // it may run on any thread. `timestampSetting` is the "TimestampChannel" setting, read by the
    // caller beforehand (TimestampSetting). When the file holds both lap settings it cuts the laps
    // as well. False as LoadSource; also after `control` cancelled. CompleteLoad, on the user
    // interface thread after a read that succeeded, registers the channel names, asks for the lap
    // settings the file lacks and cuts the laps (unless ReadSource did).
    std::string TimestampSetting() const;
    // The "[Session] SpeedChannel" setting; "Speed" when it is missing or empty.
    std::string SpeedChannelSetting() const;
    bool ReadSource(const std::string& timestampSetting, const ReadControl& control = {});
    bool CompleteLoad();
    // The channel names that ReadSource met (also those of a file it refused), added to the
    // environment's list of all channels; LoadSource and CompleteLoad do it themselves.
    void RegisterChannels();
    // Why the last LoadSource refused the file, as one sentence for the user; empty after a load
    // that succeeded and after a file that could not be read at all.
    const std::string& LoadError() const { return loadError_; }
    // What the last read found beside the file that the user should know (CDataSource::LoadNotice).
    const std::string& LoadNotice() const { return loadNotice_; }
    // False when the lap times or the laps start row are not set; true otherwise.
    bool BuildLaps();
    void SetLapTimes(const std::string& label);
    void SaveLapTimes(const LapTimesList& lapTimes);
    void SetLapsStartRow();
    void SaveLapsStartRow(std::int32_t row);

private:
    void CreateLap(std::int16_t number, TextLines& rows, const std::string& lapTime, std::int32_t startRow);
    void RemoveAllLaps();
    void CutLaps(); // lap 0, then laps 1 … n
    void WriteLapTimes();
    void WriteLapsStartRow();
    void RestartWholeSession();
    void LapSettingsChanged();
    void WriteLapSetting(std::string_view key, const std::string& value);
    // Why the loaded file is not a session; empty when it is one. Sets the session lines.
    std::string CheckSessionFile(const CDataSource& source);

    // Writes of one user action (a load with both dialogs, one save) report a refused write once.
    class SaveAction {
    public:
        explicit SaveAction(CSession& session);
        ~SaveAction();
        SaveAction(const SaveAction&) = delete;
        SaveAction& operator=(const SaveAction&) = delete;

    private:
        CSession& session_;
    };
    void ReportWriteFailure(const std::string& failure);
    void ApplyLapTimes();
    void RefreshEnvironment();

    SessionLinks links_;
    std::string sourcePath_;
    std::int16_t sessionNumber_ = 0;
    std::string displayName_;
    TextLines profile_;
    TextLines lines_;
    std::int32_t dataStartRow_ = 0;
    std::shared_ptr<ChannelMap> channels_ = std::make_shared<ChannelMap>();
    SharedTextList channelNames_;
    std::shared_ptr<const ChannelMap> namesMet_; // by ReadSource, not yet in the environment's list
    bool lapsCut_ = false;                       // by ReadSource: both lap settings were stored
    SharedText channelTimestamp_;
    StampIndex stampIndex_;   // of lines_, read by the first cut of the laps and kept for the next
    LapSettings lapSettings_; // the row as an index of lines_
    std::uint64_t lapSettingsVersion_ = 0;
    LapCollection laps_;
    std::string loadError_;
    std::string loadNotice_;
    int saveActions_ = 0;                            // SaveAction objects alive
    std::vector<std::string> reportedWriteFailures_; // in the current outermost SaveAction
};
