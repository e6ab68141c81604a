#include "session/CDataSource.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "session/CDelimitedFileHandler.h"
#include "settings/CAppSettings.h"

#include <stdexcept>

namespace {

// "All…" or "Session…" (exact case) marks a line pair to skip before the channel names.
bool IsMarkerLine(std::string_view line) { return line.starts_with("All") || line.starts_with("Session"); }

std::vector<std::string> SplitAtSpaces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        pieces.emplace_back(text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            return pieces;
        start = space + 1;
    }
}

} // namespace

CDataSource::CDataSource(ISessionEnvironment* environment) : environment_(environment) {}

bool CDataSource::LoadMetaData(const std::filesystem::path& path) {
    CDelimitedFileHandler reader;
    reader.Delimiter(" ");
    if (!reader.LoadFile(path))
        return false;
    allLaps_ = reader.Lines();
    try {
        bool expectingNames = true;
        std::size_t i = 0;
        while (i < allLaps_.size()) {
            const std::string_view line = allLaps_[i];
            if (i == 0) {
                profile_ = std::string(line);
                i += 2; // line 1 is skipped unseen
            } else if (IsMarkerLine(line)) {
                i += 2; // the marker line and its detail line
                expectingNames = true;
            } else if (expectingNames) {
                ReadChannelNames(line);
                expectingNames = false;
                i += 1;
            } else {
                lapsStartRow_ = static_cast<std::int32_t>(i);
                break;
            }
        }
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CDataSource::") + "LoadMetaData: Error: " + error.what());
        return false;
    }
    return true;
}

void CDataSource::ReadChannelNames(std::string_view line) {
    if (line.empty())
        throw std::runtime_error("Subscript out of range: the channel-names line is empty");
    std::vector<std::string> names = SplitAtSpaces(line);
    channelNames_ = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        try {
            channels_->Add(std::to_string(i), names[i]);
        } catch (const std::exception&) {
            if (i == 0)
                throw; // a second names line whose first name is already a channel
            // a name repeated later in the line keeps the field index of its first occurrence
        }
    }
    if (environment_) {
        auto& allChannels = environment_->AllChannelsCollection();
        for (const auto& name : names)
            if (!allChannels.Contains(name))
                allChannels.Add(name, name);
    }
    channelTimestamp_ = names.back();
    if (environment_) {
        std::string configured = environment_->AppSettings().ReadSetting("Session", "TimestampChannel");
        if (!configured.empty())
            channelTimestamp_ = std::move(configured);
    }
}

void CDataSource::ReadLapsData(const std::filesystem::path& path) {
    CAppSettings settings;
    settings.ConfigFile(path);
    if (auto row = NumberConversion::ToInt32(settings.ReadSetting("Korvane", "LapsStartRow")))
        userSetLapsStartRow_ = *row;
    // The whole value: a long session's lap times run past the usual 254 characters.
    const std::string lapTimes = settings.ReadLongSetting("Korvane", "LapTimes");
    if (!lapTimes.empty()) {
        lapTimes_ = SplitAtSpaces(lapTimes);
        isLapTimesSet_ = true;
    }
    isLapsStartRowSet_ = userSetLapsStartRow_ > 0;
}
