// The session loader against a plain reference: the way the program loaded sessions before its
// loader was made fast (the file split with find, every field cut by splitting the row, every time
// stamp converted, the lap settings read from the file through the settings layer), kept here as
// it was. Both load the same generated files, with faults, and must agree on everything a session
// shows: loaded or not, the rows, lap 0's start row and time, and every lap's number, time and rows.

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "diagnostics/UserMessages.h"
#include "session/CSession.h"
#include "session/CUtils.h"
#include "settings/CAppSettings.h"
#include "support/SessionFakes.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <cstdint>
#include <limits>
#include <random>

using namespace TestSupport;

namespace {

// What a loaded session shows, as text, so that a difference reads as one.
struct Outcome {
    // Stays false whenever a loader rejects the file. A rejected load is then Outcome{}, so two
    // rejections compare equal.
    bool loaded = false;
    std::int32_t dataStartRow = 0;
    // An absolute row: the stored row plus the data start row when that row is in use, otherwise
    // the data start row.
    std::int32_t lapsStartRow = 0;
    bool lapTimesSet = false;
    bool lapsStartRowSet = false;
    std::vector<std::string> lapTimes;
    // The number of lines kept for laps, which is every line before the settings section except
    // the last LinesLeftOutOfLaps minus one.
    std::size_t lap0Rows = 0;
    std::int32_t lap0StartRow = 0;
    std::string lap0Time;
    // Flattened per lap: a "lap N time" line, an empty row, and then that lap's lines in file
    // order.
    std::vector<std::string> laps; // "number time", then the lap's rows

    // The defaulted comparison checks every member, including every lap row, so any difference in
    // rows fails it.
    bool operator==(const Outcome&) const = default;
};

// Only the "lap " header lines are spelled out. Rows appear only through the total line count, so
// two outcomes that differ only in row text can print alike.
QString Describe(const Outcome& o) {
    QString text =
        QStringLiteral("loaded %1 data %2 start %3 (%4) times %5 (%6) lap0 %7 rows from %8, time '%9' laps:")
            .arg(o.loaded)
            .arg(o.dataStartRow)
            .arg(o.lapsStartRow)
            .arg(o.lapsStartRowSet)
            .arg(o.lapTimes.size())
            .arg(o.lapTimesSet)
            .arg(o.lap0Rows)
            .arg(o.lap0StartRow)
            .arg(QString::fromStdString(o.lap0Time));
    for (const auto& line : o.laps)
        if (line.starts_with("lap "))
            text += QLatin1Char(' ') + QString::fromStdString(line);
    text += QStringLiteral(" (%1 lines)").arg(o.laps.size());
    return text;
}

namespace Reference {

// Worked example: with 300 lines before the section, the lap lines are all[0, 300 + 1 - 10), which
// is 291 lines.
constexpr std::size_t LinesLeftOutOfLaps = 10;
// Fewer lines than this count as no session. Eleven lines leave at least two lap lines.
constexpr std::size_t MinimumLines = 11;

// Splits only at CR LF pairs, so a bare CR or LF stays inside a line. Empty input gives no lines,
// and "a\r\nb\r\n" gives "a", "b" and "".
std::vector<std::string> SplitAtCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    if (bytes.empty())
        return lines;
    std::size_t start = 0;
    for (std::size_t at; (at = bytes.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(bytes.substr(start, at - start));
    lines.push_back(bytes.substr(start));
    return lines;
}

// Every single space separates two pieces, so runs of spaces give empty pieces: "1  100" gives
// "1", "" and "100".
std::vector<std::string> SplitAtSpaces(const std::string& text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(' ', start)) != std::string::npos; start = at + 1)
        pieces.push_back(text.substr(start, at - start));
    pieces.push_back(text.substr(start));
    return pieces;
}

// Tells an empty row (nullopt) apart from a missing field (an empty string). The walk treats the
// first as stamp 0 and the second as a stamp that is not a number.
std::optional<std::string> FieldVal(const std::string& row, int n) {
    if (row.empty())
        return std::nullopt;
    const auto pieces = SplitAtSpaces(row);
    if (n < 0 || std::size_t(n) >= pieces.size())
        return std::string();
    return pieces[std::size_t(n)];
}

// Compares by ASCII case-folding and requires equal lengths, so "milliseconds" matches
// "Milliseconds" but "Millisecond" does not.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Trims only spaces and tabs, so a stray CR left by a bare line end is kept.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Keeps the first spelling and field index of each name. Find is a linear, case-insensitive
// search.
struct ChannelMap {
    std::vector<std::pair<std::string, int>> entries; // first spelling, field index
    const int* Find(std::string_view name) const {
        for (const auto& entry : entries)
            if (SameName(entry.first, name))
                return &entry.second;
        return nullptr;
    }
};

// The old CLap::CalculateLapTime and its data-row test.
std::string LapTime(const std::vector<std::string>& rows, std::int32_t startRow, const ChannelMap& map) {
    // Takes its stamp field from the last map entry rather than from the configured time stamp
    // channel. It returns no time when there are no channels, when that field index is past the
    // int16 range, or when the start row is outside the rows.
    if (map.entries.empty() || map.entries.back().second > std::numeric_limits<std::int16_t>::max() ||
        startRow < 0 || std::size_t(startRow) >= rows.size())
        return {};
    const int field = map.entries.back().second;
    // A usable data row needs at least one space per field after the first, so rows with fewer
    // fields are skipped.
    const int lastField = int(map.entries.size()) - 1;
    double start = 0;
    // An empty start row leaves the start at 0. A start field that holds text but no number gives
    // no time at all.
    if (const auto value = FieldVal(rows[std::size_t(startRow)], field)) {
        const auto number = NumberConversion::ToDouble(*value);
        if (!number)
            return {};
        start = *number;
    }
    double end = 0;
    // Walks back from the last row to the start row, inclusive, and stops at the first row that
    // has a nonzero first field and a numeric stamp.
    for (std::size_t j = rows.size(); j-- > std::size_t(startRow);) {
        const std::string& row = rows[j];
        if (row.empty() || std::int64_t(std::count(row.begin(), row.end(), ' ')) < lastField)
            continue;
        const auto first = NumberConversion::ToDouble(FieldVal(row, 0).value_or(""));
        // A first field of 0, or one that is no number, marks a row that is not data for this
        // time.
        if (!first || *first == 0)
            continue;
        const auto value = NumberConversion::ToDouble(FieldVal(row, field).value_or(""));
        if (!value)
            continue;
        end = *value;
        break;
    }
    // Worked example: a start of 1000 and an end of 30900 give 29.9 s before formatting. If no row
    // qualifies, the end stays 0 and the result is minus the start over 1000.
    return NumberConversion::FormatNumber((end - start) / 1000);
}

// The old TimeStampOf: an empty line reads 0; a field that is no whole number ends the walk.
std::optional<std::int32_t> Stamp(const std::string& line, int field) {
    // An empty line has no field and reads as stamp 0. A present field goes through ToInt32, and a
    // failed conversion ends the caller's lap walk.
    const auto value = FieldVal(line, field);
    if (!value)
        return 0;
    return NumberConversion::ToInt32(*value);
}

Outcome Load(const std::string& bytes, const std::filesystem::path& path, const CAppSettings& appSettings) {
    // The steps, in order: split, read the header, find the settings section from the end, check
    // that this is a session, cut the lap lines, read the lap settings, time lap 0, and cut the
    // laps.
    Outcome o;
    const std::vector<std::string> all = SplitAtCrLf(bytes);

    // The header: profile, skipped line, marker pairs, names, data start row.
    ChannelMap map;
    std::vector<std::string> names;
    std::string timestamp;
    std::int32_t dataStart = 0;
    bool expectingNames = true;
    for (std::size_t i = 0; i < all.size();) {
        const std::string& line = all[i];
        if (i == 0) {
            i += 2;
        } else if (line.starts_with("All") || line.starts_with("Session")) {
            i += 2;
            expectingNames = true;
        } else if (expectingNames) {
            const std::string trimmed(Trim(line));
            // A blank names line means the file is not a session.
            if (trimmed.empty())
                return o;
            names = SplitAtSpaces(trimmed);
            for (std::size_t k = 0; k < names.size(); ++k) {
                // The map is not cleared when a second names line follows an "All" or "Session"
                // line. If that line's first name is already known, the file is rejected; later
                // duplicates keep their first index.
                if (map.Find(names[k])) {
                    if (k == 0)
                        return o;
                    continue;
                }
                map.entries.emplace_back(names[k], int(k));
            }
            // The time stamp channel is the last name unless the Session/TimestampChannel setting
            // names another one.
            timestamp = names.back();
            if (const std::string configured = appSettings.ReadSetting("Session", "TimestampChannel");
                !configured.empty())
                timestamp = configured;
            expectingNames = false;
            ++i;
        } else {
            dataStart = std::int32_t(i);
            break;
        }
    }
    // The lap settings section, found from the end.
    std::size_t settingsRow = all.size();
    // Scans back over blank lines, ';' comments and lines containing '=' until it finds a
    // "[korvane]" header, in any case and with blanks allowed. Any other line ends the scan, and
    // settingsRow stays past the end.
    if (dataStart > 0)
        for (std::size_t i = all.size(); i-- > std::size_t(dataStart);) {
            const std::string_view text = Trim(all[i]);
            const std::size_t close = text.find(']');
            if (text.starts_with('[') && close != std::string_view::npos &&
                SameName(Trim(text.substr(1, close - 1)), "korvane")) {
                settingsRow = i;
                break;
            }
            if (!(text.empty() || text.front() == ';' || all[i].find('=') != std::string::npos))
                break;
        }
    // Is it a session?
    if (all.empty())
        return o;
    std::size_t lineCount = settingsRow;
    // When there is no section, one trailing empty line, left by a final CR LF, is not counted.
    if (settingsRow == all.size() && all.back().empty())
        --lineCount;
    // A session needs at least MinimumLines lines, a names line, and a data start that is above 0
    // and below the line count.
    if (lineCount < MinimumLines || names.empty() || dataStart <= 0 || std::size_t(dataStart) >= lineCount)
        return o;
    int stampField = int(names.size()) - 1;
    // The named time stamp channel is used only when it is in the map and its index fits in int16.
    // Otherwise the last field is used.
    if (const int* index = map.Find(timestamp); index && *index <= std::numeric_limits<std::int16_t>::max())
        stampField = *index;
    // The first data row must hold a stamp that reads as a number. An empty first data row rejects
    // the file.
    const auto first = FieldVal(all[std::size_t(dataStart)], stampField);
    if (!first || !NumberConversion::ToDouble(*first))
        return o;
    const std::vector<std::string> lines(all.begin(),
                                         all.begin() + std::ptrdiff_t(lineCount + 1 - LinesLeftOutOfLaps));
    o.loaded = true;
    o.dataStartRow = dataStart;

    // The lap settings, read from the file.
    CAppSettings settings;
    // Lap settings are read from the file itself through the settings layer, not from the bytes
    // parsed above.
    settings.ConfigFile(path);
    // The stored row counts from the data start row. A value that is missing or not a whole number
    // reads as 0, meaning not set.
    const auto storedRow =
        NumberConversion::ToInt32(settings.ReadSetting("Korvane", "LapsStartRow")).value_or(0);
    const std::string lapTimesText = settings.ReadLongSetting("Korvane", "LapTimes");
    if (!lapTimesText.empty())
        o.lapTimes = SplitAtSpaces(lapTimesText);
    o.lapTimesSet = !lapTimesText.empty();
    // Added in 64 bits so that a stored row near the int32 limit cannot overflow.
    const std::int64_t absolute = std::int64_t(storedRow) + dataStart;
    // Worked example: a stored 5 with data starting at row 3 gives row 8, which counts only if it
    // lies inside the lap lines.
    o.lapsStartRowSet = storedRow > 0 && absolute < std::int64_t(lines.size());
    o.lapsStartRow = o.lapsStartRowSet ? std::int32_t(absolute) : dataStart;

    o.lap0Rows = lines.size();
    o.lap0StartRow = o.lapsStartRow;
    o.lap0Time = LapTime(lines, o.lapsStartRow, map);
    // Laps are cut only when both the lap times and the start row are set.
    if (!o.lapTimesSet || !o.lapsStartRowSet)
        return o;

    // The old BuildLaps.
    const int* item = map.Find(timestamp);
    if (!item)
        return o;
    // A stamp field index past int16 falls back to field 0.
    const int field = *item > std::numeric_limits<std::int16_t>::max() ? 0 : *item;
    const auto start = std::size_t(o.lapsStartRow);
    auto lapStart = Stamp(lines[start], field);
    if (!lapStart)
        return o;
    std::size_t lapIndex = 1;
    std::size_t collectedFrom = start;
    // A lap closes at the first line whose stamp lies more than the lap's due time past the lap's
    // first stamp. The closing line then opens the next lap and resets the base stamp. The walk
    // stops at a stamp that is no number, a gap outside int32, the end of the lap times, or a time
    // that does not convert.
    for (std::size_t i = start; i < lines.size(); ++i) {
        const auto stamp = Stamp(lines[i], field);
        if (!stamp)
            break;
        const std::int64_t elapsed = std::int64_t(*stamp) - *lapStart;
        if (elapsed < std::numeric_limits<std::int32_t>::min() ||
            elapsed > std::numeric_limits<std::int32_t>::max())
            break;
        if (lapIndex > o.lapTimes.size())
            break;
        const auto seconds = NumberConversion::ToDouble(o.lapTimes[lapIndex - 1]);
        if (!seconds)
            break;
        // CUtils::RoundDown is applied before scaling to milliseconds. With "1.00" the due time is
        // 1000, so a stamp 1001 ms past the lap's first stamp closes the lap.
        const auto due = NumberConversion::RoundToInt32(CUtils::RoundDown(*seconds) * 1000);
        if (!due)
            break;
        if (elapsed > *due) {
            o.laps.push_back("lap " + std::to_string(lapIndex) + " " + o.lapTimes[lapIndex - 1]);
            o.laps.emplace_back(); // row 0 of a cut lap
            // A lap's lines run from the line that opened it up to, but not including, the line
            // that closes it.
            o.laps.insert(o.laps.end(), lines.begin() + std::ptrdiff_t(collectedFrom),
                          lines.begin() + std::ptrdiff_t(i));
            // Stops after lap 32767, the int16 limit.
            if (lapIndex == std::size_t(std::numeric_limits<std::int16_t>::max()))
                break;
            ++lapIndex;
            collectedFrom = i;
            lapStart = stamp;
        }
    }
    return o;
}

} // namespace Reference

// What a loaded session shows.
Outcome Shown(const CSession& session) {
    // Only called after a successful load, so loaded is set true without checking.
    Outcome o;
    o.loaded = true;
    o.dataStartRow = session.DataStartRow();
    o.lapsStartRow = session.UserSetLapsStartRow();
    o.lapTimesSet = session.IsLapTimesSet();
    o.lapsStartRowSet = session.IsLapsStartRowSet();
    o.lapTimes = session.GetLapTimes();
    // Item(1) is lap 0, the whole run of lines. Positions from 2 onward hold the cut laps, matched
    // against the reference's "lap " entries.
    const auto& lap0 = session.Laps().Item(1);
    o.lap0Rows = lap0->GetLapData().size();
    o.lap0StartRow = lap0->LapStartRow();
    o.lap0Time = lap0->LapTime();
    for (std::size_t position = 2; position <= session.Laps().Count(); ++position) {
        const auto& lap = session.Laps().Item(position);
        o.laps.push_back("lap " + std::to_string(lap->LapNumber()) + " " + lap->LapTime());
        const auto rows = lap->GetLapData().ToList();
        o.laps.insert(o.laps.end(), rows.begin(), rows.end());
    }
    return o;
}

Outcome LoadNew(const std::filesystem::path& path, FakeEnvironment& environment) {
    CSession session(SessionLinks{&environment, nullptr, nullptr});
    session.SourcePath(path.string());
    session.SessionNumber(1);
    // A failed load yields the default Outcome, which matches a reference rejection.
    return session.LoadSource() ? Shown(session) : Outcome{};
}

// Sessions as the logger writes them, with faults sprinkled in. The same seed gives the same files.
class Generator {
public:
    // Every draw comes from this one engine in a fixed order, so a seed and a call sequence fix
    // the files.
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    std::string Session() {
        std::string text = "Profile: generated\r\nLogged\r\n";
        if (Chance(20))
            text += "All channels\r\ncalibrated\r\nSession 3\r\nheat 2\r\n";
        // The last name is always the time stamp channel. A 5% chance repeats "ch1" or writes the
        // stamp name in capitals, to test first-spelling lookup.
        const int channels = Between(1, 8);
        std::string names;
        for (int c = 0; c + 1 < channels; ++c)
            names += (Chance(5) ? std::string("ch1") : "ch" + std::to_string(c)) + " ";
        names += Chance(5) ? "MILLISECONDS" : "Milliseconds";
        text += names + "\r\n";

        // One session in ten has 0 to 12 rows, many of them too short to load.
        const int rows = Chance(10) ? Between(0, 12) : Between(20, 700);
        std::int64_t stamp = Chance(10) ? Between(-500, 500) : Between(0, 100000);
        const int step = Between(1, 250);
        // Faults are counted per thousand rows. Three sessions in ten have none.
        const int faults = Chance(30) ? 0 : Between(1, 40); // in a thousand rows
        for (int r = 0; r < rows; ++r) {
            stamp += step;
            text += Row(channels, stamp, faults) + "\r\n";
        }
        // Trailing lines, blank or "0 0 0", fall among the lines left out of laps.
        for (int k = Between(0, 12); k > 0; --k)
            text += Chance(20) ? "\r\n" : "0 0 0\r\n";
        text += Section(rows, step);
        if (Chance(10) && text.ends_with("\r\n"))
            text.resize(text.size() - 2); // no line break after the last line
        // Turns every LF into CR, so each CR LF becomes two CRs and the file has no CR LF left to
        // split at.
        if (Chance(3))
            for (auto& c : text)
                if (c == '\n')
                    c = '\r'; // CR-only line ends (the CR LF pairs become two CRs)
        return text;
    }

private:
    // Both bounds are inclusive, so Between(1, 100) <= percent is a percent chance.
    int Between(int low, int high) { return low + int(random_() % std::uint32_t(high - low + 1)); }
    bool Chance(int percent) { return Between(1, 100) <= percent; }

    std::string Row(int channels, std::int64_t stamp, int faults) {
        std::string row;
        for (int c = 0; c + 1 < channels; ++c)
            row += std::to_string(Between(-200, 9000)) + " ";
        std::string stampText = std::to_string(stamp);
        // A row becomes faulty when the draw from 1 to 1000 is at most faults.
        if (Between(1, 1000) > faults)
            return row + stampText;
        switch (Between(0, 16)) {
        case 0:
            return "";
        case 1:
            return row + std::to_string(stamp - Between(1, 5000)); // backwards
        case 2: {
            static const char* const wordy[] = {"12x", "abc",  "1e3", "+5",    "2.5",
                                                "-7",  "0x10", "",    "1.5e2", "--3"};
            return row + wordy[Between(0, 9)];
        }
        case 3:
            // Cuts the row mid-text. With a single channel it writes "x y" instead.
            return channels > 1 ? row.substr(0, row.size() / 2) : std::string("x y"); // short
        case 4:
            return row + stampText + " " + std::to_string(Between(0, 99)); // an extra field
        case 5:
            return row + stampText + std::string(std::size_t(Between(40, 400)), ' ') +
                   "9"; // long, with blanks
        case 6:
            return std::string(std::size_t(Between(50, 300)), '7') + " " + row +
                   stampText; // long first field
        case 7:
            return row + stampText + "\r" + std::to_string(Between(0, 9)); // a bare CR inside
        case 8:
            // Adds 100000000 to 2147483647 to the stamp, which can push it past int32.
            return row + std::to_string(stamp + Between(100000000, 2147483647)); // nine or ten digits
        case 9:
            return row + "2147483648"; // past 32 bits
        case 10:
            // SplitAtSpaces gives an empty first piece, so the stamp falls into a field one index
            // later.
            return " " + row + stampText; // a blank in front moves every field
        case 11:
            return row + "00" + stampText; // leading zeros
        case 12:
            return "0 " + row + stampText; // first field 0: no data row for lap 0's time
        case 13:
            return row + stampText + "\n" + "1 2"; // a bare LF inside
        case 14:
            return "[Other]";
        case 15:
            return row + stampText + "\n [Korvane]"; // a section header for profiles, after a bare LF
        default:
            // The extra blanks add empty pieces before the stamp, moving it to a later field
            // index.
            return row + std::string(std::size_t(Between(1, 3)), ' ') + stampText;
        }
    }

    // Laps of about `rowsPerLap` rows `step` ms apart, now and then one of any length.
    std::string LapTimes(int count, int step, int rowsPerLap) {
        std::string text;
        for (int k = 0; k < count; ++k) {
            // Worked example: step 100, 20 rows per lap and a factor of 100 give 2000 * 100 /
            // 10000 = 20 hundredths, which is written "0.20".
            const int hundredths =
                Chance(10) ? Between(1, 3000) : std::max(1, step * rowsPerLap * Between(80, 120) / 10000);
            // Hundredths 1234 are written "12.34" and 5 are written "0.05", always with two
            // decimals.
            std::string time = std::to_string(hundredths / 100) + "." +
                               std::to_string(hundredths % 100 / 10) + std::to_string(hundredths % 10);
            if (Chance(3))
                time = Chance(50) ? "" : "abc";
            text += time + " ";
        }
        return text;
    }

    std::string Section(int rows, int step) {
        // 15% of sessions have no lap settings section.
        if (Chance(15))
            return {};
        const int laps = Between(0, 30);
        const std::string times = LapTimes(laps, step, std::max(1, rows / std::max(1, laps)));
        // Usually a start row in the first tenth of the rows, sometimes any row up to 20 past the
        // end.
        std::string row =
            std::to_string(Chance(80) ? Between(1, std::max(1, rows / 10)) : Between(0, rows + 20));
        if (Chance(10)) {
            // Start rows that are zero, negative, no number, quoted, padded, past int32, or empty.
            static const char* const odd[] = {"0", "-3", "abc", "12.5", "\"5\"", " 7 ", "99999999999", ""};
            row = odd[Between(0, 7)];
        }
        const char* const eol = Chance(10) ? "\n" : "\r\n";
        // Sometimes the header is indented, lower-case and followed by a blank, which the
        // reference's trim and case-insensitive match accept.
        std::string section = Chance(10) ? "  [korvane] " : "[Korvane]";
        section += eol;
        if (Chance(10))
            section += std::string("; a comment") + eol + eol;
        const bool timesFirst = Chance(70);
        const std::string timesLine = (Chance(5) ? "laptimes = " : "LapTimes=") + times;
        const std::string rowLine = (Chance(5) ? "LAPSSTARTROW=" : "LapsStartRow=") + row;
        if (Chance(90))
            section += (timesFirst ? timesLine : rowLine) + eol;
        if (Chance(90))
            section += (timesFirst ? rowLine : timesLine) + eol;
        // Appended after the first section, so the backwards scan from the end finds this second
        // header.
        if (Chance(5))
            section +=
                "[Korvane]\r\nLapTimes=1.00 \r\nLapsStartRow=1\r\n"; // a second section: the first counts
        // A data-looking line after the section stops the backwards scan, so the file is read as
        // having no section.
        if (Chance(5))
            section += "1 2 3\r\n"; // samples after it: no section at the end
        return section;
    }

    std::mt19937 random_;
};

// One run's file in a scratch folder and the environment it loads in; debug output and message
// boxes are kept from the test's output.
struct Run {
    // folder is declared before path, so it is built first and folder.File can be called in path's
    // initializer.
    explicit Run(const std::string& bytes) : path(folder.File("Run.CDR")) { WriteBytes(path, bytes); }
    ScratchFolder folder;
    std::filesystem::path path;
    FakeEnvironment environment;
    // Debug output and message boxes are captured for as long as the Run lives.
    MDebug::Capture quiet;
    UserMessages::Recorder boxes;
};

} // namespace

class TestLoadDifferential : public QObject {
    Q_OBJECT

    // Loads the bytes both ways and compares.
    static void Compare(const std::string& bytes, const QString& what) {
        Run run(bytes);
        const auto& path = run.path;
        FakeEnvironment& environment = run.environment;
        // The reference reads the bytes directly but shares the environment's settings for the
        // time stamp channel.
        const Outcome expected = Reference::Load(bytes, path, environment.settings);
        const Outcome got = LoadNew(path, environment);
        // Outcome has no inequality operator in use here, only ==, hence the negation.
        if (!(got == expected))
            QFAIL(qPrintable(what + QStringLiteral("\n   got: ") + Describe(got) +
                             QStringLiteral("\nwanted: ") + Describe(expected)));
        QVERIFY(ReadBytes(path) == bytes); // loading only reads
    }

private slots:
    void faults_data() {
        QTest::addColumn<QByteArray>("bytes");
        // A clean base session. Each variant copies it and changes only a few rows or the section.
        SessionFileText base;
        base.AddRows(300, 1000, 100);
        base.section = {"LapTimes=2.00 2.50 3.10 ", "LapsStartRow=5"};
        auto variant = [&](auto change) {
            SessionFileText file = base;
            change(file);
            return QByteArray::fromStdString(file.Text());
        };
        // Replaces one data row's text, counted within the rows.
        auto at = [](SessionFileText& f, std::size_t row, std::string text) {
            f.rows[row] = std::move(text);
        };
        QTest::newRow("clean") << variant([](SessionFileText&) {});
        QTest::newRow("empty lines") << variant([&](SessionFileText& f) {
            at(f, 20, "");
            at(f, 21, "");
            at(f, 60, "");
        });
        QTest::newRow("backwards stamps") << variant([&](SessionFileText& f) {
            at(f, 30, "1 2 1500");
            at(f, 31, "1 2 900");
        });
        QTest::newRow("wordy stamp") << variant([&](SessionFileText& f) { at(f, 40, "1 2 12x"); });
        QTest::newRow("short row") << variant([&](SessionFileText& f) { at(f, 40, "1 2"); });
        QTest::newRow("extra field") << variant([&](SessionFileText& f) { at(f, 40, "1 2 5000 7"); });
        QTest::newRow("long rows") << variant([&](SessionFileText& f) {
            for (std::size_t r = 10; r < 200; r += 7)
                f.rows[r] = std::string(r, '1') + " 2 " + std::to_string(1000 + 100 * r);
        });
        QTest::newRow("rows around 64 bytes") << variant([&](SessionFileText& f) {
            for (std::size_t r = 0; r < 120; ++r)
                f.rows[r] = std::string(50 + r % 20, '5') + " 2 " + std::to_string(1000 + 100 * r);
        });
        QTest::newRow("stamp of nine and ten digits") << variant([&](SessionFileText& f) {
            for (std::size_t r = 0; r < 300; ++r)
                f.rows[r] = "1 2 " + std::to_string(999999000 + 100 * r);
        });
        QTest::newRow("stamps with a sign and a point") << variant([&](SessionFileText& f) {
            at(f, 50, "1 2 +6000");
            at(f, 51, "1 2 6100.5");
            at(f, 52, "1 2 6200.5");
        });
        QTest::newRow("CR only") << variant([&](SessionFileText& f) {
            // A bare CR inside the names line does not split it, so both loaders see one names
            // line ending in "Milliseconds\rX".
            f.names = "RPM Speed Milliseconds\rX";
            at(f, 10, "1 2 2000\r");
        });
        QTest::newRow("missing final line break") << [&] {
            QByteArray bytes = variant([](SessionFileText&) {});
            bytes.chop(2);
            return bytes;
        }();
        // A header among the data is not at the end, so the backwards scan ignores it.
        QTest::newRow("a section header among the data") << variant([&](SessionFileText& f) {
            at(f, 100, "[Korvane]");
            at(f, 101, "LapTimes=1.00 ");
        });
        QTest::newRow("section with LF line ends") << [&] {
            SessionFileText f = base;
            f.section.clear();
            // With LF line ends the section is one CR LF line, so the backwards scan meets a line
            // that is neither blank, comment nor "key=" form, and stops there.
            return QByteArray::fromStdString(f.Text() + "[Korvane]\nLapTimes=2.00 \nLapsStartRow=3\n");
        }();
        QTest::newRow("quoted and blank values") << variant([](SessionFileText& f) {
            f.section = {"LapTimes=\" 2.00 2.50 \"", "  LapsStartRow  =  '7'  "};
        });
        // Stamps are row numbers in ms, so 32.76 s closes the first lap after about 32760 rows,
        // near the 32767 limit.
        QTest::newRow("lap of 32767 rows") << [&] {
            SessionFileText f;
            for (int r = 0; r < 32800; ++r)
                f.rows.push_back("1 2 " + std::to_string(r));
            f.section = {"LapTimes=32.76 40.00 ", "LapsStartRow=1"};
            return QByteArray::fromStdString(f.Text());
        }();
        // Past a megabyte the profile layer looks for the section near the end of the file first.
        const auto large = [](bool sectionAtTheEnd) {
            SessionFileText f;
            f.AddRows(100000, 0, 10);
            f.rows[500] = "[Korvane]";
            f.rows[501] = "LapTimes=1.00 1.00 ";
            f.rows[502] = "LapsStartRow=7";
            if (sectionAtTheEnd)
                f.section = {"LapTimes=2.00 2.00 2.00 ", "LapsStartRow=3"};
            return QByteArray::fromStdString(f.Text());
        };
        QTest::newRow("large, a section among the data and one at the end") << large(true);
        QTest::newRow("large, a section among the data only") << large(false);
        QTest::newRow("time stamp channel repeated")
            << variant([](SessionFileText& f) { f.names = "Milliseconds RPM milliseconds"; });
    }
    void faults() {
        QFETCH(QByteArray, bytes);
        Compare(bytes.toStdString(), QString::fromLatin1(QTest::currentDataTag()));
    }

    // A new laps start row re-cuts every lap from the stamps the first cut read: the session then
    // shows what a fresh load of the file (which now holds that row) shows, on each new row.
    void startRowChanges() {
        // A seed of its own, so these sessions differ from generatedSessions'.
        Generator generator(20261213);
        int changed = 0;
        for (int k = 0; k < 100; ++k) {
            const std::string bytes = generator.Session();
            Run run(bytes);
            const auto& path = run.path;
            FakeEnvironment& environment = run.environment;
            CSession session(SessionLinks{&environment, nullptr, nullptr});
            session.SourcePath(path.string());
            session.SessionNumber(1);
            // Only sessions that loaded with both lap settings can be re-cut.
            if (!session.LoadSource() || !session.IsLapTimesSet() || !session.IsLapsStartRowSet())
                continue;
            // Tried start rows run from just after the data start to the last line. Any at or past
            // the line count are skipped.
            const auto first = static_cast<std::size_t>(session.DataStartRow()) + 1;
            const std::size_t rows = session.Lines().size();
            for (const std::size_t row :
                 {first, first + (rows - first) / 3, rows - 1, first + (rows - first) / 2}) {
                if (row >= rows)
                    continue;
                // Writes the row to the file, which the reference then re-reads from disk.
                session.SaveLapsStartRow(static_cast<std::int32_t>(row));
                const Outcome expected = Reference::Load(ReadBytes(path), path, environment.settings);
                const Outcome got = Shown(session);
                if (!(got == expected))
                    QFAIL(qPrintable(QStringLiteral("session %1, start row %2\n   got: ").arg(k).arg(row) +
                                     Describe(got) + QStringLiteral("\nwanted: ") + Describe(expected)));
                ++changed;
            }
        }
        QVERIFY(changed > 50); // the generator makes enough sessions with both lap settings
    }

    void generatedSessions() {
        // Each call to Session draws the next file from one seed, so session k is the same on
        // every run.
        Generator generator(20240611);
        for (int k = 0; k < 400; ++k) {
            Compare(generator.Session(), QStringLiteral("generated session %1").arg(k));
            // QFAIL inside Compare only leaves Compare, so the loop checks for failure and stops
            // at the first failing session.
            if (QTest::currentTestFailed())
                return;
        }
    }
};

// Runs the tests without creating a Qt application object.
KORVANE_TEST_APPLESS_MAIN(TestLoadDifferential)
#include "tst_LoadDifferential.moc"
