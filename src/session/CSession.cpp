#include "session/CSession.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "session/CDataSource.h"
#include "session/CUtils.h"
#include "settings/CAppSettings.h"

#include <filesystem>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::size_t MaxLapRows = 32767;        // a lap's rows are counted in 16 bits
constexpr std::size_t LinesLeftOutOfLaps = 10;   // the file's last lines never belong to a lap

// The time stamp of a line: its field read as a 32-bit whole number; an empty line reads 0.
// Throws when the field is missing, empty or not a number.
std::int32_t TimeStampOf(std::string_view line, int field) {
    const auto value = CUtils::GetFieldVal(line, field);
    if (!value)
        return 0;
    const auto stamp = NumberConversion::ToInt32(*value);
    if (!stamp)
        throw std::runtime_error("Type mismatch: time stamp '" + std::string(*value) + "'");
    return *stamp;
}

std::string JoinLapTimes(const LapTimesList& lapTimes) {
    std::string joined;
    for (const auto& lapTime : lapTimes) {
        joined += lapTime;
        joined += ' ';
    }
    return joined;
}

} // namespace

CSession::CSession(SessionLinks links) : links_(links) {}

bool CSession::LoadSource() {
    CDataSource source(links_.environment);
    if (!source.LoadMetaData(sourcePath_))
        return false;
    lines_ = source.AllLaps();
    profile_ = source.Profile();
    dataStartRow_ = source.LapsStartRow();
    channels_ = source.Channels();
    channelNames_ = source.GetChannelNames();
    channelTimestamp_ = source.ChannelTimestamp();

    source.ReadLapsData(sourcePath_);
    userSetLapsStartRow_ = source.UserSetLapsStartRow() + dataStartRow_;
    lapTimes_ = source.GetLapTimes();
    isLapsStartRowSet_ = source.IsLapsStartRowSet();
    isLapTimesSet_ = source.IsLapTimesSet();

    CreateLap(0, lines_, "", userSetLapsStartRow_);

    if (!isLapTimesSet_)
        SetLapTimes("Session: " + std::to_string(sessionNumber_) + " - " +
                    CUtils::GetFileNameFromPath(sourcePath_).value_or(""));
    if (!isLapsStartRowSet_)
        SetLapsStartRow();
    BuildLaps();
    return true;
}

void CSession::CreateLap(std::int16_t number, TextLines& rows, const std::string& lapTime,
                         std::int32_t startRow) {
    auto lap = std::make_shared<CLap>();
    lap->ChannelMapping(channels_);
    lap->SessionNumber(sessionNumber_);
    lap->ChannelTimestamp(channelTimestamp_);
    lap->LapNumber(number);
    lap->LapTime(lapTime);
    if (number == 0) {
        // Lap 0 shortens the session lines themselves: the last ten never belong to a lap.
        if (rows.size() <= LinesLeftOutOfLaps)
            throw std::out_of_range("Subscript out of range: a session file needs more than ten lines");
        rows = rows.DropLast(LinesLeftOutOfLaps);
    }
    lap->LoadLapData(rows, startRow);
    laps_.Add(lap, std::to_string(number));
}

void CSession::RemoveAllLaps() {
    while (laps_.Count() > 1)
        laps_.Remove(2);
}

bool CSession::BuildLaps() {
    if (!isLapTimesSet_ || !isLapsStartRowSet_)
        return false;
    RemoveAllLaps();

    int field = 0;
    std::int32_t lapStart = 0;
    try {
        const std::string* item = channels_->Find(channelTimestamp_);
        if (!item)
            throw std::out_of_range("Invalid procedure call or argument: no channel '" + channelTimestamp_ + "'");
        field = NumberConversion::ToInt16(*item).value_or(0);
        if (userSetLapsStartRow_ < 0 || static_cast<std::size_t>(userSetLapsStartRow_) >= lines_.size())
            throw std::out_of_range("Subscript out of range: laps start row " + std::to_string(userSetLapsStartRow_));
        lapStart = TimeStampOf(lines_[static_cast<std::size_t>(userSetLapsStartRow_)], field);
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("CSession::BuildLaps- ") + error.what());
        return true;
    }

    // The walk: a lap is complete at the first line whose time since the lap's first row is
    // strictly greater than the lap time cut down to tenths. Its rows are lines
    // [collectedFrom, i) of the session, shared, with an empty row 0 in front.
    std::size_t lapIndex = 1;
    std::size_t collectedFrom = static_cast<std::size_t>(userSetLapsStartRow_);
    std::size_t dueFor = 0; // the lap index whose due time is in `due`
    std::int32_t due = 0;
    try {
        for (std::size_t i = collectedFrom; i < lines_.size(); ++i) {
            const std::int64_t elapsed = std::int64_t(TimeStampOf(lines_[i], field)) - lapStart;
            if (elapsed < std::numeric_limits<std::int32_t>::min() || elapsed > std::numeric_limits<std::int32_t>::max())
                break; // overflow
            if (dueFor != lapIndex) {
                if (lapIndex > lapTimes_.size())
                    break; // the lap times ran out
                const auto seconds = NumberConversion::ToDouble(lapTimes_[lapIndex - 1]);
                if (!seconds)
                    break; // an empty or wordy lap time: cutting stops before that lap
                const auto milliseconds = NumberConversion::RoundToInt32(CUtils::RoundDown(*seconds) * 1000);
                if (!milliseconds)
                    break;
                due = *milliseconds;
                dueFor = lapIndex;
            }
            if (elapsed > due) {
                TextLines collected = lines_.Slice(collectedFrom, i, 1);
                CreateLap(static_cast<std::int16_t>(lapIndex), collected, lapTimes_[lapIndex - 1], 0);
                if (lapIndex == static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max()))
                    break; // lap numbers are 16-bit
                ++lapIndex;
                collectedFrom = i;
                lapStart = TimeStampOf(lines_[i], field);
            } else if (i - collectedFrom + 1 > MaxLapRows) {
                break; // the lap being collected is not added
            }
        }
    } catch (const std::exception&) {
        // The first failure ends the walk; the laps made so far stay.
    }
    return true;
}

void CSession::SetLapTimes(const std::string& label) {
    LapTimesList result = lapTimes_;
    if (auto* dialog = links_.lapTimesDialog) {
        dialog->SessionHeading(label);
        dialog->LetLapTimes(lapTimes_);
        dialog->SessionNumber(sessionNumber_);
        result = dialog->DisplayDialog();
    }
    SaveLapTimes(result);
}

void CSession::SaveLapTimes(const LapTimesList& lapTimes) {
    lapTimes_ = lapTimes;
    isLapTimesSet_ = true;
    WriteLapTimes();
    ApplyLapTimes();
    if (BuildLaps())
        RefreshEnvironment();
}

void CSession::WriteLapTimes() {
    if (!lapTimes_.empty())
        WriteLapSetting("LapTimes", JoinLapTimes(lapTimes_));
}

void CSession::WriteLapSetting(std::string_view key, const std::string& value) {
    // A session file that vanished since loading is not made again as a stub holding only the
    // lap settings: the write is refused and reported like any other refused write.
    std::error_code error;
    if (!std::filesystem::is_regular_file(sourcePath_, error)) {
        MDebug::ErrorMessage("CSession::WriteLapSettings- the session file is gone: " + sourcePath_);
        UserMessages::Show(MessageIcon::Critical, "Error writing config file.", "Application Error");
        return;
    }
    CAppSettings settings;
    settings.ConfigFile(sourcePath_);
    settings.WriteSetting("Korvane", key, value);
}

void CSession::ApplyLapTimes() {
    try {
        for (std::size_t i = 1; i <= lapTimes_.size(); ++i) {
            MDebug::DebugMessage("CSession::SetLapTimes- Received lap: " + std::to_string(i) + " - " +
                                 lapTimes_[i - 1]);
            for (const auto& lap : laps_) {
                if (static_cast<std::size_t>(lap->LapNumber()) == i) {
                    lap->LapTime(lapTimes_[i - 1]);
                    break;
                }
            }
        }
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("CSession::SetLapTimes - Error: ") + error.what());
    }
}

void CSession::SetLapsStartRow() {
    std::int32_t row = userSetLapsStartRow_;
    if (auto* dialog = links_.lapsStartRowDialog)
        row = dialog->DisplayDialog(laps_, channelNames_, userSetLapsStartRow_, dataStartRow_);
    SaveLapsStartRow(row);
}

void CSession::SaveLapsStartRow(std::int32_t row) {
    userSetLapsStartRow_ = row;
    isLapsStartRowSet_ = true;
    WriteLapsStartRow();
    if (BuildLaps())
        RefreshEnvironment();
}

void CSession::WriteLapsStartRow() {
    WriteLapSetting("LapsStartRow", std::to_string(std::int64_t(userSetLapsStartRow_) - dataStartRow_));
}

void CSession::RefreshEnvironment() {
    if (links_.environment)
        links_.environment->RefreshAllLapsList();
}
