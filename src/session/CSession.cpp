#include "session/CSession.h"

#include "common/Excerpt.h"
#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "session/CDataSource.h"
#include "session/CUtils.h"
#include "session/ChannelField.h"
#include "session/LapCutting.h"
#include "session/RowFields.h"
#include "session/StampReader.h"
#include "session/TextShape.h"
#include "settings/CAppSettings.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::size_t LinesLeftOutOfLaps = 10; // the file's last lines never belong to a lap
constexpr std::size_t MinimumLines = 11;       // a header, and samples beyond the last ten lines

// The time stamp of line `index`: its field read as a 32-bit whole number; an empty line reads 0.
// Throws a short text when the field is missing, empty or not a number.
std::int32_t TimeStampOf(const TextLines& lines, std::size_t index, int field) {
    auto line = lines.IteratorAt(index);
    std::int32_t stamp = 0;
    if (StampReader::Portable()(line, 1, field, &stamp) == 1)
        return stamp;
    throw std::runtime_error("Type mismatch: time stamp '" + Excerpt(RowFields::Field(lines[index], field)) +
                             "'");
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
    const bool read = ReadSource(TimestampSetting());
    RegisterChannels();
    return read && CompleteLoad();
}

std::string CSession::TimestampSetting() const {
    return links_.environment ? links_.environment->AppSettings().ReadSetting("Session", "TimestampChannel")
                              : std::string();
}

std::string CSession::SpeedChannelSetting() const {
    std::string channel = links_.environment
                              ? links_.environment->AppSettings().ReadSetting("Session", "SpeedChannel")
                              : std::string();
    return channel.empty() ? std::string("Speed") : channel;
}

bool CSession::ReadSource(const std::string& timestampSetting, const ReadControl& control) {
    loadError_.clear();
    CDataSource source; // no environment: this may run on another thread
    source.TimestampSetting(timestampSetting);
    const bool loaded = source.LoadMetaData(sourcePath_, control);
    loadNotice_ = source.LoadNotice();
    if (!loaded) {
        loadError_ = source.LoadError();
        return false;
    }
    // A file that is not a session is refused here, before any dialog and before any write.
    loadError_ = CheckSessionFile(source);
    if (!loadError_.empty()) {
        MDebug::ErrorMessage("CSession::LoadSource- " + sourcePath_ + ": " + loadError_);
        return false;
    }
    profile_ = source.AllLaps().Slice(0, 1);
    dataStartRow_ = source.LapsStartRow();
    channels_ = source.Channels();
    namesMet_ = channels_; // a file that is no session adds no names to the list of all channels
    channelNames_ = source.TakeChannelNames();
    channelTimestamp_ = source.ChannelTimestamp();

    source.ReadLapsData(sourcePath_);
    LapSettings settings = source.StoredLapSettings();
    // A stored row counts only when it falls on lap 0's rows; past them (or not above the data
    // start row) the dialog asks again, starting from the first data row.
    const std::int64_t storedRow = std::int64_t(settings.lapsStartRow) + dataStartRow_;
    settings.lapsStartRowSet = settings.lapsStartRowSet && storedRow < std::int64_t(lines_.size());
    settings.lapsStartRow = settings.lapsStartRowSet ? static_cast<std::int32_t>(storedRow) : dataStartRow_;
    lapSettings_ = std::move(settings);
    LapSettingsChanged();
    // With both lap settings stored no dialog asks anything: the laps are cut here too, so that
    // a read on another thread leaves the least work to the user interface thread.
    lapsCut_ = lapSettings_.lapTimesSet && lapSettings_.lapsStartRowSet;
    if (lapsCut_)
        CutLaps();
    return true;
}

void CSession::RegisterChannels() {
    if (links_.environment && namesMet_)
        links_.environment->AllChannelsCollection().Register(std::move(namesMet_));
    namesMet_.reset();
}

bool CSession::CompleteLoad() {
    RegisterChannels();
    if (lapsCut_)
        return true;
    SaveAction action(*this); // both dialogs' writes report a refused write once
    CreateLap(0, lines_, "", lapSettings_.lapsStartRow);

    if (!lapSettings_.lapTimesSet)
        SetLapTimes("Session: " + std::to_string(sessionNumber_) + " - " +
                    CUtils::GetFileNameFromPath(sourcePath_).value_or(""));
    if (!lapSettings_.lapsStartRowSet)
        SetLapsStartRow();
    BuildLaps();
    return true;
}

void CSession::CutLaps() {
    CreateLap(0, lines_, "", lapSettings_.lapsStartRow);
    BuildLaps();
}

std::string CSession::CheckSessionFile(const CDataSource& source) {
    const TextLines& all = source.AllLaps();
    if (all.empty())
        return "The file is empty.";
    // The samples end where the lap settings section begins. Lines are counted as an editor shows
    // them: the empty piece after the last line break is no line.
    const std::size_t samplesEnd = source.LapSettingsRow();
    std::size_t lineCount = samplesEnd;
    if (samplesEnd == all.size() && all[all.size() - 1].empty())
        --lineCount;
    if (lineCount < MinimumLines) {
        const std::string lines = std::to_string(lineCount) + (lineCount == 1 ? " line" : " lines");
        const std::string needed = "; a session needs at least " + std::to_string(MinimumLines) + ".";
        // Text in another encoding, or with other line ends, is said to be what it is.
        if (const std::string shape = TextShape::Unusual(all.Bytes()); !shape.empty())
            return shape + " It reads as " + lines + needed;
        return "The file has " + lines + needed;
    }
    const SharedTextList& names = source.ChannelNames();
    if (names.empty())
        return "The file has no line of channel names.";

    const std::int32_t dataStart = source.LapsStartRow();
    if (dataStart <= 0 || static_cast<std::size_t>(dataStart) >= lineCount)
        return "The file has no data rows after its line of channel names.";
    // The time stamps that lap cutting reads: those of the time-stamp channel, or of the last
    // channel when that channel is not in the file.
    std::size_t field = names.size() - 1;
    if (const auto index = source.TimestampField())
        field = static_cast<std::size_t>(*index);
    const auto stamp = CUtils::GetFieldVal(all[static_cast<std::size_t>(dataStart)], static_cast<int>(field));
    if (!stamp || !NumberConversion::ToDouble(*stamp))
        return field == names.size() - 1
                   ? "No time stamps: the last channel of the first data row is not a number."
                   : "No time stamps: channel " + Excerpt(names[field]) +
                         " of the first data row is not a number.";

    // The last ten lines never belong to a lap. They are counted with the empty piece after the
    // samples' last line break, which the first write of the lap settings puts there if the file
    // lacks it: a file gives the same laps before and after its lap settings are stored.
    lines_ = all.Slice(0, lineCount + 1 - LinesLeftOutOfLaps);
    stampIndex_ = {};
    return {};
}

void CSession::CreateLap(std::int16_t number, TextLines& rows, const std::string& lapTime,
                         std::int32_t startRow) {
    auto lap = std::make_shared<CLap>();
    lap->ChannelMapping(channels_);
    lap->SessionNumber(sessionNumber_);
    lap->ChannelTimestamp(channelTimestamp_);
    lap->LapNumber(number);
    lap->LapTime(lapTime);
    lap->LoadLapData(rows, startRow);
    laps_.Add(lap, std::to_string(number));
}

// From the last lap on: the same laps go as when position 2 is taken each time, and no lap moves.
void CSession::RemoveAllLaps() {
    while (laps_.Count() > 1)
        laps_.Remove(laps_.Count());
}

bool CSession::BuildLaps() {
    if (!lapSettings_.lapTimesSet || !lapSettings_.lapsStartRowSet)
        return false;
    RemoveAllLaps();

    int field = 0;
    std::int32_t lapStart = 0;
    try {
        const auto stampField = ChannelField(*channels_, channelTimestamp_);
        if (!stampField)
            throw std::out_of_range("Invalid procedure call or argument: no channel '" +
                                    Excerpt(channelTimestamp_) + "'");
        field = *stampField;
        if (lapSettings_.lapsStartRow < 0 ||
            static_cast<std::size_t>(lapSettings_.lapsStartRow) >= lines_.size())
            throw std::out_of_range("Subscript out of range: laps start row " +
                                    std::to_string(lapSettings_.lapsStartRow));
        lapStart = TimeStampOf(lines_, static_cast<std::size_t>(lapSettings_.lapsStartRow), field);
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("CSession::BuildLaps- ") + error.what());
        return true;
    }

    // The laps' rows are lines [from, to) of the session, shared, with an empty row 0 in front.
    try {
        // Every stamp is read once; a new laps start row then costs a search per lap.
        if (!stampIndex_.Describes(lines_, field)) {
            try {
                stampIndex_ = StampIndex::Read(lines_, field);
            } catch (const std::exception&) {
                stampIndex_ = {}; // no thread to spare: the laps are walked
            }
        }
        for (const LapCutting::LapSpan& span :
             LapCutting::Cut(lines_, field, static_cast<std::size_t>(lapSettings_.lapsStartRow), lapStart,
                             lapSettings_.lapTimes, &stampIndex_)) {
            TextLines collected = lines_.Slice(span.from, span.to, 1);
            CreateLap(span.lapNumber, collected,
                      lapSettings_.lapTimes[static_cast<std::size_t>(span.lapNumber) - 1], 0);
        }
    } catch (const std::exception&) {
        // the first failure ends the cutting; the laps made so far stay
    }
    return true;
}

// A cancelled dialog (or none) changes nothing: no write, the flag stays, the laps stay. A file
// without lap times thus asks again on its next load instead of gaining an empty section.
void CSession::SetLapTimes(const std::string& label) {
    auto* dialog = links_.lapTimesDialog;
    if (!dialog)
        return;
    dialog->SessionHeading(label);
    dialog->LetLapTimes(lapSettings_.lapTimes);
    dialog->SessionNumber(sessionNumber_);
    const std::shared_ptr<CLap> wholeSession = laps_.Count() > 0 ? laps_.Item(1) : nullptr;
    dialog->DetectionSource(wholeSession, SpeedChannelSetting(),
                            lapSettings_.lapsStartRowSet && wholeSession &&
                                wholeSession->LapStartRow() == lapSettings_.lapsStartRow);
    if (const std::optional<LapTimesList> chosen = dialog->DisplayDialog())
        SaveLapTimes(*chosen);
}

void CSession::LapSettingsChanged() {
    static std::atomic<std::uint64_t> versions{0};
    lapSettingsVersion_ = ++versions;
}

void CSession::SaveLapTimes(const LapTimesList& lapTimes) {
    SaveAction action(*this);
    lapSettings_.lapTimes = lapTimes;
    lapSettings_.lapTimesSet = true;
    LapSettingsChanged();
    WriteLapTimes();
    ApplyLapTimes();
    if (BuildLaps())
        RefreshEnvironment();
}

void CSession::WriteLapTimes() {
    if (!lapSettings_.lapTimes.empty())
        WriteLapSetting("LapTimes", JoinLapTimes(lapSettings_.lapTimes));
}

void CSession::WriteLapSetting(std::string_view key, const std::string& value) {
    std::optional<std::string> failure;
    std::error_code error;
    const auto status = std::filesystem::status(sourcePath_, error);
    if (!std::filesystem::is_regular_file(status)) {
        // A session file that vanished since loading is not made again as a stub holding only the
        // lap settings: the write is refused and reported like any other refused write.
        failure = sourcePath_ + (std::filesystem::exists(status) ? ": it is no longer a file"
                                                                 : ": the file no longer exists");
        MDebug::ErrorMessage("CSession::WriteLapSettings- " + *failure);
    } else {
        CAppSettings settings;
        settings.ConfigFile(sourcePath_);
        failure = settings.WriteSettingSilently("Korvane", key, value);
    }
    if (failure)
        ReportWriteFailure(*failure);
}

void CSession::ReportWriteFailure(const std::string& failure) {
    if (std::find(reportedWriteFailures_.begin(), reportedWriteFailures_.end(), failure) !=
        reportedWriteFailures_.end())
        return; // already shown for this action
    reportedWriteFailures_.push_back(failure);
    UserMessages::Show(MessageIcon::Critical, CAppSettings::WriteErrorText(failure),
                       CAppSettings::ErrorTitle);
}

CSession::SaveAction::SaveAction(CSession& session) : session_(session) {
    if (session_.saveActions_++ == 0)
        session_.reportedWriteFailures_.clear();
}

CSession::SaveAction::~SaveAction() {
    --session_.saveActions_;
}

void CSession::ApplyLapTimes() {
    try {
        for (std::size_t i = 1; i <= lapSettings_.lapTimes.size(); ++i) {
            MDebug::DebugMessage("CSession::SetLapTimes- Received lap: " + std::to_string(i) + " - " +
                                 lapSettings_.lapTimes[i - 1]);
            for (const auto& lap : laps_) {
                if (static_cast<std::size_t>(lap->LapNumber()) == i) {
                    lap->LapTime(lapSettings_.lapTimes[i - 1]);
                    break;
                }
            }
        }
    } catch (const std::exception& error) {
        MDebug::DebugMessage(std::string("CSession::SetLapTimes - Error: ") + error.what());
    }
}

// As for the lap times: only a saved row is kept and written.
void CSession::SetLapsStartRow() {
    auto* dialog = links_.lapsStartRowDialog;
    if (!dialog)
        return;
    dialog->DetectionSource(SpeedChannelSetting());
    if (const std::optional<std::int32_t> row =
            dialog->DisplayDialog(laps_, channelNames_.ToList(), lapSettings_.lapsStartRow, dataStartRow_))
        SaveLapsStartRow(*row);
}

void CSession::SaveLapsStartRow(std::int32_t row) {
    SaveAction action(*this);
    lapSettings_.lapsStartRow = row;
    lapSettings_.lapsStartRowSet = true;
    LapSettingsChanged();
    WriteLapsStartRow();
    RestartWholeSession();
    if (BuildLaps())
        RefreshEnvironment();
}

// Lap 0 runs from the laps start row, its time computed from there, as the next load of the file
// makes it: the session holds the same laps before and after a reload.
void CSession::RestartWholeSession() {
    if (laps_.Count() == 0)
        return;
    const std::shared_ptr<CLap>& whole = laps_.Item(1);
    whole->LapTime("");
    whole->LoadLapData(whole->GetLapData(), lapSettings_.lapsStartRow);
}

void CSession::WriteLapsStartRow() {
    const std::int64_t relative = std::int64_t(lapSettings_.lapsStartRow) - dataStartRow_;
    WriteLapSetting("LapsStartRow",
                    relative == 0 ? std::string(CDataSource::FirstDataRowValue) : std::to_string(relative));
}

void CSession::RefreshEnvironment() {
    if (links_.environment)
        links_.environment->RefreshAllLapsList();
}
