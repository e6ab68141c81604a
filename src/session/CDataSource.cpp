#include "session/CDataSource.h"

#include "common/AsciiText.h"

#include "common/Excerpt.h"
#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "session/CDelimitedFileHandler.h"
#include "session/ChannelField.h"
#include "settings/CAppSettings.h"
#include "settings/ProfileJournal.h"
#include "settings/ProfileScanner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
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
    const std::string_view text = AsciiText::TrimBlanks(line);
    const std::size_t close = text.find(']');
    if (!text.starts_with('[') || close == std::string_view::npos)
        return false;
    const std::string_view name = AsciiText::TrimBlanks(text.substr(1, close - 1));
    return AsciiText::SameIgnoringCase(name, "Korvane"); // section names match in any letter case
}

// What may follow the section header up to the end of the file: keys, comments and blank lines.
bool IsSectionBodyLine(std::string_view line) {
    const std::string_view text = AsciiText::TrimBlanks(line);
    return text.empty() || text.front() == ';' || line.find('=') != std::string_view::npos;
}

// A value as the profile reader gives it: blanks around it dropped, and one pair of matching
// quotes around the rest removed.
std::string Unquote(std::string_view value) {
    value = AsciiText::TrimBlanks(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// An ordinary setting is cut to the 254 characters that the profile functions returned.
constexpr std::size_t MaxSettingLength = 254;

std::vector<std::string> SplitAtSpaces(std::string_view text) {
    std::vector<std::string> pieces;
    pieces.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), ' ')) + 1);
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

bool CDataSource::LoadMetaData(const std::filesystem::path& path, const ReadControl& control) {
    loadError_.clear();
    loadNotice_.clear();
    loadedPath_.clear();
    // A lap settings write that was cut off in the middle is undone first, so the file is read
    // as it was before that write. Whatever else is found at the journal's path is told once and
    // never stops the load.
    const auto journal = ProfileJournal::Recover(path);
    if (journal.BlocksLoad()) {
        loadError_ = journal.message;
        MDebug::ErrorMessage("CDataSource::LoadMetaData: Error: " + loadError_);
        return false;
    }
    loadNotice_ = journal.message;
    CDelimitedFileHandler reader;
    reader.Delimiter(" ");
    if (!reader.LoadFile(path, control))
        return false;
    if (reader.ReadWhileWritten())
        loadNotice_ += std::string(loadNotice_.empty() ? "" : " ") + "Another program was writing " +
                       path.string() + " all the while it was read: load it again once that program is done.";
    allLaps_ = reader.Lines();
    loadedPath_ = path;
    lapSettingsRow_ = allLaps_.size();
    try {
        // What keeps the names' bytes alive for the lists and maps that view them.
        const auto fileBytes = std::make_shared<const TextLines>(allLaps_);
        bool expectingNames = true;
        std::size_t i = 0;
        while (i < allLaps_.size()) {
            const std::string_view line = allLaps_[i];
            if (i == 0) {
                profile_ = allLaps_.Slice(0, 1); // shares the file's bytes
                i += 2;                          // line 1 is skipped unseen
            } else if (IsMarkerLine(line)) {
                i += 2; // the marker line and its detail line
                expectingNames = true;
            } else if (expectingNames) {
                ReadChannelNames(line, fileBytes);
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
    if (environment_ && !Channels()->Empty())
        environment_->AllChannelsCollection().Register(Channels());
    // The section that the program appends: walk back from the end over its body to its header.
    if (lapsStartRow_ > 0) {
        const auto first = allLaps_.IteratorAt(static_cast<std::size_t>(lapsStartRow_));
        for (auto it = allLaps_.end(); it != first;) {
            --it;
            if (IsLapSettingsHeader(*it)) {
                lapSettingsRow_ = it.Index();
                break;
            }
            if (!IsSectionBodyLine(*it))
                break;
        }
    }
    return true;
}

const std::shared_ptr<ChannelMap>& CDataSource::Channels() {
    if (unindexedNames_) {
        channels_->AddNames(*unindexedNames_);
        unindexedNames_.reset();
    }
    return channels_;
}

std::optional<int> CDataSource::TimestampField() const {
    if (unindexedNames_)
        return FirstChannelField(*unindexedNames_, channelTimestamp_);
    return ChannelField(*channels_, channelTimestamp_);
}

void CDataSource::ReadChannelNames(std::string_view line, const std::shared_ptr<const void>& fileBytes) {
    // Blanks at either end name no channel: a trailing one would make "" the time stamp, a
    // leading one would move every name one field to the right.
    line = AsciiText::TrimBlanks(line);
    if (line.empty())
        throw HeaderError("Subscript out of range: the channel-names line is empty",
                          "The file has no line of channel names.");
    // The names stay in the file's bytes: the list, the channel map and the time stamp view them.
    channelNames_ = SharedTextList::Split(fileBytes, line, ' ');
    const SharedTextList& names = channelNames_;
    // The channel map's index costs more than the names themselves where they are most of the file:
    // the one names line of a file is indexed once the file is known to be a session (Channels),
    // a second one at once (its first name must not be a channel yet).
    if (channels_->Empty() && !unindexedNames_) {
        unindexedNames_ = names;
    } else if (!Channels()->AddNames(names)) // a second names line whose first name is a channel
        throw HeaderError("Invalid procedure call or argument: channel '" + Excerpt(names[0]) +
                              "' named twice",
                          "The file has a marker line among its data rows.");
    channelTimestamp_ = names.Shared(names.size() - 1);
    std::string configured = environment_
                                 ? environment_->AppSettings().ReadSetting("Session", "TimestampChannel")
                                 : timestampSetting_;
    if (!configured.empty())
        channelTimestamp_ = SharedText(std::move(configured));
}

void CDataSource::ReadLapsData(const std::filesystem::path& path) {
    std::string lapsStartRow;
    std::string lapTimes;
    if (!loadedPath_.empty() && path == loadedPath_) {
        // The file is in memory already: its section is read from there, not from the disk again.
        lapsStartRow = ReadLoadedSetting("LapsStartRow").value_or(std::string());
        if (lapsStartRow.size() > MaxSettingLength)
            lapsStartRow.resize(MaxSettingLength);
        lapTimes = ReadLoadedSetting("LapTimes").value_or(std::string());
    } else {
        ProfileJournal::Recover(path);
        CAppSettings settings;
        settings.ConfigFile(path);
        lapsStartRow = settings.ReadSetting("Korvane", "LapsStartRow");
        // The whole value: a long session's lap times run past the usual 254 characters.
        lapTimes = settings.ReadLongSetting("Korvane", "LapTimes");
    }
    const bool firstDataRow =
        AsciiText::SameIgnoringCase(AsciiText::TrimBlanks(lapsStartRow), FirstDataRowValue);
    if (firstDataRow)
        stored_.lapsStartRow = 0;
    else if (auto row = NumberConversion::ToInt32(lapsStartRow))
        stored_.lapsStartRow = *row;
    if (!lapTimes.empty()) {
        stored_.lapTimes = SplitAtSpaces(lapTimes);
        stored_.lapTimesSet = true;
    }
    stored_.lapsStartRowSet = stored_.lapsStartRow > 0 || firstDataRow;
}

std::optional<std::string> CDataSource::ReadLoadedSetting(std::string_view key) const {
    // As the profile layer reads and writes the file, with the bytes from the first line that can
    // be a section header on: no line before it can be one, so they find the same section, and a
    // file without any section header costs nothing.
    const std::string_view bytes = allLaps_.Bytes();
    const std::string_view tail = bytes.substr(std::min(allLaps_.FirstBracketLine(), bytes.size()));
    const ProfileScanner::SourceAt source = [tail](std::uint64_t offset, char* into, std::size_t room) {
        if (offset >= tail.size())
            return std::size_t(0);
        const std::size_t count = std::min<std::uint64_t>(room, tail.size() - offset);
        std::memcpy(into, tail.data() + offset, count);
        return count;
    };
    // Up to NearEndBytes that is what Locate finds, which is done here with a buffer of the size
    // of the section instead of a megabyte.
    std::uint64_t next = 0;
    const auto where =
        tail.size() > ProfileScanner::NearEndBytes
            ? ProfileScanner::LocateNearEnd(source, tail.size(), "Korvane", key)
            : ProfileScanner::Locate(
                  [&source, &next](char* into, std::size_t room) {
                      const std::size_t count = source(next, into, room);
                      next += count;
                      return count;
                  },
                  "Korvane", key, std::min<std::size_t>(tail.size() + 1, std::size_t(64) << 10));
    if (!where.keyFound)
        return std::nullopt;
    return Unquote(where.keyValue);
}
