#include "session/CDataSource.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "session/CDelimitedFileHandler.h"
#include "settings/CAppSettings.h"
#include "settings/ProfileScanner.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

// "All…" or "Session…" (exact case) marks a line pair to skip before the channel names.
bool IsMarkerLine(std::string_view line) {
    return line.starts_with("All") || line.starts_with("Session");
}

// A header failure with the sentence that the user sees.
class HeaderError : public std::runtime_error {
public:
    HeaderError(const std::string& description, std::string userText)
        : std::runtime_error(description), userText_(std::move(userText)) {}
    const std::string& UserText() const { return userText_; }

private:
    std::string userText_;
};

bool IsLapSettingsHeader(std::string_view line) {
    const std::string_view text = ProfileScanner::TrimBlanks(line);
    const std::size_t close = text.find(']');
    if (!text.starts_with('[') || close == std::string_view::npos)
        return false;
    const std::string_view name = ProfileScanner::TrimBlanks(text.substr(1, close - 1));
    constexpr std::string_view Section = "korvane"; // section names match in any letter case
    return std::equal(name.begin(), name.end(), Section.begin(), Section.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// What may follow the section header up to the end of the file: keys, comments and blank lines.
bool IsSectionBodyLine(std::string_view line) {
    const std::string_view text = ProfileScanner::TrimBlanks(line);
    return text.empty() || text.front() == ';' || line.find('=') != std::string_view::npos;
}

std::vector<std::string> SplitAtSpaces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = text.find(' ', start);
        pieces.emplace_back(
            text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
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
    loadError_.clear();
    if (!reader.LoadFile(path))
        return false;
    allLaps_ = reader.Lines();
    lapSettingsRow_ = allLaps_.size();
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
    } catch (const HeaderError& error) {
        MDebug::ErrorMessage(std::string("CDataSource::") + "LoadMetaData: Error: " + error.what());
        loadError_ = error.UserText();
        return false;
    } catch (const std::exception& error) {
        MDebug::ErrorMessage(std::string("CDataSource::") + "LoadMetaData: Error: " + error.what());
        loadError_ = std::string("The header of the file cannot be read: ") + error.what();
        return false;
    }
    // The section that the program appends: walk back from the end over its body to its header.
    if (lapsStartRow_ > 0)
        for (std::size_t i = allLaps_.size(); i-- > static_cast<std::size_t>(lapsStartRow_);) {
            if (IsLapSettingsHeader(allLaps_[i])) {
                lapSettingsRow_ = i;
                break;
            }
            if (!IsSectionBodyLine(allLaps_[i]))
                break;
        }
    return true;
}

void CDataSource::ReadChannelNames(std::string_view line) {
    // Blanks at either end name no channel: a trailing one would make "" the time stamp, a
    // leading one would move every name one field to the right.
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    if (line.empty())
        throw HeaderError("Subscript out of range: the channel-names line is empty",
                          "The file has no line of channel names.");
    std::vector<std::string> names = SplitAtSpaces(line);
    channelNames_ = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        try {
            channels_->Add(std::to_string(i), names[i]);
        } catch (const std::exception&) {
            if (i == 0) // a second names line whose first name is already a channel
                throw HeaderError("Invalid procedure call or argument: channel '" + names[i] +
                                      "' named twice",
                                  "The file has a marker line among its data rows.");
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
