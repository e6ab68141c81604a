// Feeds arbitrary bytes as a channel, its time stamps and the analysis settings through lap
// detection, the lap times check, distance, time lost and lap statistics, straight and through laps
// built from rows as a session builds them, and through the CSV of a chart's data. Aborts when a crash would,
// and when a result breaks its promise: an answer without a reason, a trace that goes back, a message that is
// not plain text.
//
// The bytes: 12 header bytes choosing the settings (below), then 4 bytes a sample: the value and the
// step to its time stamp, each a little-endian 16-bit code (Decode).
#include "analysis/LapDetection.h"
#include "analysis/LapDistance.h"
#include "analysis/LapStatistics.h"
#include "analysis/LapTimesCheck.h"
#include "analysis/LapTraces.h"
#include "analysis/SessionSignal.h"
#include "analysis/TimeDelta.h"
#include "analysis/UniformGrid.h"
#include "common/CsvText.h"
#include "common/SeriesCsv.h"
#include "diagnostics/MDebug.h"
#include "session/CLap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

// Header bytes and Decode both feed these values into every check, so each analysis also sees
// inputs that break plain arithmetic.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// A value code that leaves the speed field of its row empty in the laps built from rows.
constexpr int EmptyField = 32760;

// Every broken promise ends here: the message goes to stderr and abort() makes the fuzzer keep the
// input as a crash, even when nothing crashed.
void Fail(const char* what) {
    std::fprintf(stderr, "analysis fuzz: %s\n", what);
    std::abort();
}

// The single gate for all checks; `what` names the promise that was broken.
void Expect(bool holds, const char* what) {
    if (!holds)
        Fail(what);
}

// A message for the user: one sentence of printable text (UTF-8 allowed), not empty.
void ExpectSentence(const std::string& text, const char* what) {
    // The text must not be empty and must be under 1000 bytes. Each byte is compared as unsigned,
    // so every control character is refused, newline and tab included, while bytes of 0x80 and
    // above pass as UTF-8.
    Expect(!text.empty() && text.size() < 1000, what);
    for (const char c : text)
        Expect(static_cast<unsigned char>(c) >= 0x20, what);
}

// A cursor over the fuzzer's input that never reads past its end. Once the input is spent, Byte
// returns 0, so a short input's header reads as zeros and picks the first entry of each remaining
// table.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // The low byte is read first and the high byte shifted over it, and the 16 bits are read back
    // as signed, giving -32768..32767. For example, bytes FF 7F give 32767 (NaN in Decode), and 00
    // 80 give -32768.
    int Code() {
        const int low = Byte();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (Byte() << 8)));
    }
    // Never negative, because Byte advances at_ only while it is below size_.
    std::size_t Left() const { return size_ - at_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The codes at the top of the range stand for the values that break arithmetic; the others are
// whole multiples of `scale`.
double Decode(int code, double scale) {
    switch (code) {
    case 32767:
        return NaN;
    case 32766:
        return Inf;
    case 32765:
        return -Inf;
    case 32764:
        return 1e308;
    case 32763:
        return -1e308;
    case 32762:
        return std::numeric_limits<double>::denorm_min();
    case 32761:
        return -0.0;
    // EmptyField decodes as NaN like 32767, but Read also flags it, so LapOf writes that row's
    // speed field empty instead of as "nan".
    case EmptyField:
        return NaN;
    default:
        return code * scale;
    }
}

// Any byte selects an entry, but unevenly when N does not divide 256. With the 12 grids, 256 % 12
// = 4, so the first four are picked 22 times and the others 21.
template <typename T, std::size_t N> T Pick(const T (&choices)[N], std::uint8_t byte) {
    return choices[byte % N];
}

// to_chars with no format gives the shortest text that reads back as the same double, so NaN,
// infinity and -0 come out as "nan", "inf" and "-0".
std::string Text(double value) {
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The decoded case. values, stampsMs and emptyField run in parallel, one entry for each 4-byte
// sample.
struct Input {
    LapDetection::Options options;
    std::string unit;
    int sectors = 3;
    std::size_t laps = 1;
    std::size_t split = 0;
    std::vector<double> values;
    std::vector<double> stampsMs;
    std::vector<bool> emptyField;
};

// The 12 header bytes are read in a fixed order: grid, shortest lap, longest lap, lap-one row,
// value scale, stamp scale, first stamp, unit, sectors, laps, match and split.
Input Read(Bytes& bytes) {
    Input input;
    const double grids[] = {20, 2, 10, 50, 1000, 1, 0, -5, NaN, 7.5, 999.9, 1e9};
    const double shortest[] = {5, 0.5, 0.4, 1, 30, 1e300, NaN};
    const double longest[] = {120, 10, 5, 1e301, Inf, 0.6, NaN};
    const double valueScales[] = {0.1, 1, 0.001, 100, 1e-300, 1e300};
    const double stampScales[] = {1, 10, 0.1, 100, 1e300, 1e-300};
    const double firstStamps[] = {0, 61230, -1000, 1e300, NaN};
    const char* units[] = {"km/h", "m/s", "mph", " MPH ", "knots", ""};
    const double matches[] = {NaN, 0, -1, 1, 0.5};

    input.options.gridHz = Pick(grids, bytes.Byte());
    input.options.shortestLapSeconds = Pick(shortest, bytes.Byte());
    input.options.longestLapSeconds = Pick(longest, bytes.Byte());
    // 255 leaves lapOneRow unset, 254 sets it to the largest size_t to probe the far end, and any
    // other byte is a row index from 0 to 253.
    const std::uint8_t row = bytes.Byte();
    if (row == 254)
        input.options.lapOneRow = std::numeric_limits<std::size_t>::max();
    else if (row != 255)
        input.options.lapOneRow = row;
    const double valueScale = Pick(valueScales, bytes.Byte());
    const double stampScale = Pick(stampScales, bytes.Byte());
    const double firstStamp = Pick(firstStamps, bytes.Byte());
    input.unit = Pick(units, bytes.Byte());
    const std::uint8_t sectors = bytes.Byte();
    // 0 to 254 are taken as they stand, 0 sectors included. 255 asks for 1001.
    input.sectors = sectors == 255 ? 1001 : sectors;
    // Between 1 and 8 laps for the statistics.
    input.laps = 1 + bytes.Byte() % 8;
    const std::uint8_t match = bytes.Byte();
    // The 43 bytes divisible by 6 keep the default match options. Otherwise both are picked modulo
    // 5. For byte 7: minRepeat = matches[7 % 5] = -1, and minMatch = matches[(7 / 6) % 5] = 0.
    if (match % 6 != 0) {
        input.options.minRepeat = Pick(matches, match);
        input.options.minMatch = Pick(matches, static_cast<std::uint8_t>(match / 6));
    }
    const std::uint8_t split = bytes.Byte();

    // Each stamp is the last finite stamp plus its decoded step, while the first sample takes
    // firstStamp and drops its step. With first stamp 0, scale 10 and step codes 5, 32767, 3, the
    // stamps are 0, NaN, 30. When firstStamp is NaN, every stamp is NaN.
    double clock = firstStamp;
    // Only whole 4-byte samples are read, so 1 to 3 trailing bytes are ignored.
    while (bytes.Left() >= 4) {
        const int value = bytes.Code();
        const double stamp = (input.stampsMs.empty() ? firstStamp : clock) + Decode(bytes.Code(), stampScale);
        input.values.push_back(Decode(value, valueScale));
        input.emptyField.push_back(value == EmptyField);
        input.stampsMs.push_back(input.stampsMs.empty() ? firstStamp : stamp);
        if (std::isfinite(input.stampsMs.back()))
            clock = input.stampsMs.back();
    }
    // A proportional cut in 0..size. With 10 samples and byte 128 it is 1280 / 255 = 5. Byte 0
    // leaves the first part empty and byte 255 the second.
    input.split = input.values.size() * split / 255;
    return input;
}

// Rows "Speed Milliseconds" as a session file holds them, and a lap over them.
std::shared_ptr<CLap> LapOf(const Input& input, std::size_t from, std::size_t to) {
    // A flagged row starts with a space, such as " 120", which makes the lap meet a missing speed
    // field.
    std::vector<std::string> rows;
    for (std::size_t i = from; i < to; ++i)
        rows.push_back((input.emptyField[i] ? std::string() : Text(input.values[i])) + " " +
                       Text(input.stampsMs[i]));
    auto lap = std::make_shared<CLap>();
    // The names follow the two fields of each row, in the same order.
    lap->ChannelMapping(std::make_shared<ChannelMap>(ChannelMap::FromNames({"Speed", "Milliseconds"})));
    lap->LoadLapData(TextLines::FromList(rows), 0);
    return lap;
}

void CheckGrid(const Input& input) {
    // A refused grid must give a sentence. An accepted one must be non-empty and hold only finite
    // values.
    const UniformGrid::Grid grid = UniformGrid::Resample(input.values, input.stampsMs, input.options.gridHz);
    if (!grid.error.empty()) {
        ExpectSentence(grid.error, "a grid refused without a sentence");
        return;
    }
    Expect(!grid.values.empty(), "an empty grid without a reason");
    for (const double value : grid.values)
        Expect(std::isfinite(value), "a grid value that is not a number");
}

// The detected lap times, checked against the boundaries they came from, agree with them.
void CheckDetection(const Input& input, const LapDetection::Detection& detection) {
    // A failed detection needs a reason and no boundaries. A found one needs no reason, at least
    // two boundaries with finite, strictly rising seconds, and rows inside the stamps.
    if (!detection.found) {
        ExpectSentence(detection.reason, "nothing detected without a reason");
        Expect(detection.boundaries.empty(), "boundaries without a detection");
        return;
    }
    Expect(detection.reason.empty(), "a detection with a reason");
    Expect(detection.boundaries.size() >= 2, "a detection of no lap");
    for (std::size_t k = 0; k < detection.boundaries.size(); ++k) {
        const auto& boundary = detection.boundaries[k];
        Expect(std::isfinite(boundary.seconds), "a boundary that is not a number");
        Expect(boundary.row < input.stampsMs.size(), "a boundary past the rows");
        if (k > 0)
            Expect(boundary.seconds > detection.boundaries[k - 1].seconds, "boundaries out of order");
    }
    Expect(std::isfinite(detection.typicalLapSeconds), "a typical lap time that is not a number");
    std::vector<double> boundaries;
    for (const auto& boundary : detection.boundaries)
        boundaries.push_back(boundary.seconds);
    // Lap times are derived from the boundaries and checked from the first boundary. Any warning
    // fails here, unlike CheckLapTimes, where a warning need only be a sentence.
    const auto times = detection.LapTimes();
    const LapTimesCheck::Report report =
        LapTimesCheck::Check(boundaries.front(), times, boundaries, detection.endSeconds);
    for (const std::string& warning : report.Warnings())
        Fail(("the detected lap times disagree with their own boundaries: " + warning).c_str());
}

void CheckLapTimes(const Input& input) {
    // Up to the first 16 raw values, NaN and infinities included, stand in as entered lap times.
    std::vector<double> times(
        input.values.begin(),
        input.values.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(input.values.size(), 16)));
    std::vector<double> boundaries(input.stampsMs.begin(), input.stampsMs.end());
    for (double& boundary : boundaries)
        boundary /= 1000.0;
    // NaN is never less than anything, so the extra clause ranks every NaN after all other values.
    // This keeps the order consistent, and the NaNs gather at the end to be dropped.
    std::sort(boundaries.begin(), boundaries.end(),
              [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
    while (!boundaries.empty() && std::isnan(boundaries.back()))
        boundaries.pop_back();
    // With no times the start is 0, and with no boundaries the end is 0.
    const double start = times.empty() ? 0.0 : times.front();
    const double end = boundaries.empty() ? 0.0 : boundaries.back();
    const LapTimesCheck::Report report = LapTimesCheck::Check(start, times, boundaries, end);
    // The report may leave laps out, but it may never invent more than were entered.
    Expect(report.laps.size() <= times.size(), "a lap times check with laps that were not entered");
    for (const std::string& warning : report.Warnings())
        ExpectSentence(warning, "a lap times warning that is not a sentence");
    for (const double time : times) {
        const std::string text = LapTimesCheck::FormatSeconds(time);
        ExpectSentence(text, "seconds formatted as no text");
    }
}

// A refusal must give a sentence and no metres. Otherwise there must be one finite, non-negative,
// non-decreasing distance for each speed. The trace is returned so CheckStatistics can build laps
// on its metres.
LapDistance::Trace CheckTrace(std::span<const double> speed, std::span<const double> stampsMs,
                              const std::string& unit) {
    LapDistance::Trace trace = LapDistance::Integrate(speed, stampsMs, unit);
    if (!trace.error.empty()) {
        ExpectSentence(trace.error, "a distance refused without a sentence");
        Expect(trace.metres.empty(), "a refused distance with metres");
        return trace;
    }
    Expect(trace.metres.size() == speed.size(), "a distance trace of another length");
    for (std::size_t i = 0; i < trace.metres.size(); ++i) {
        Expect(std::isfinite(trace.metres[i]) && trace.metres[i] >= 0.0,
               "a distance below 0 or not a number");
        Expect(i == 0 || trace.metres[i] >= trace.metres[i - 1], "a distance trace that goes back");
    }
    return trace;
}

// Only the length is promised; the values of a difference may be anything.
void CheckDelta(const TimeDelta::Lap& reference, const TimeDelta::Lap& lap) {
    const TimeDelta::Result result = TimeDelta::Compute(reference, lap);
    if (!result.error.empty()) {
        ExpectSentence(result.error, "a time difference refused without a sentence");
        return;
    }
    Expect(result.seconds.size() == lap.metres.size(), "a time difference of another length");
}

// Laps from rows, as the charts and the laps list use them.
void CheckLaps(const Input& input, const LapDetection::Detection& straight) {
    // The whole run, then [0, split) and [split, end); either part is empty when split is 0 or the
    // sample count.
    const auto whole = LapOf(input, 0, input.values.size());
    const auto first = LapOf(input, 0, input.split);
    const auto second = LapOf(input, input.split, input.values.size());
    // A unit text that does not parse falls back to metres per second.
    const auto unit =
        LapDistance::ParseSpeedUnit(input.unit).value_or(LapDistance::SpeedUnit::MetresPerSecond);

    const LapDetection::Detection detection = SessionSignal::Detect(*whole, "Speed", true);
    CheckDetection(input, detection);
    // Lap times come from the detection on the raw arrays when it found laps, and from the
    // row-based detection otherwise. The check can then meet lap times that disagree with the
    // rows.
    const LapTimesList entered = SessionSignal::LapTimes(straight.found ? straight : detection);
    const LapTimesCheck::Report report = SessionSignal::Check(*whole, "Speed", entered, detection);
    for (const std::string& warning : report.Warnings())
        ExpectSentence(warning, "a lap times warning that is not a sentence");

    const LapTraces::Distance reference = LapTraces::DistanceOf(*first, "Speed", unit);
    const LapTraces::Distance lap = LapTraces::DistanceOf(*second, "Speed", unit);
    // A lap without metres must carry a sentence. One with metres must give, for both channels,
    // one non-NaN, non-decreasing distance for each value.
    for (const auto* distance : {&reference, &lap}) {
        if (!distance->metres) {
            ExpectSentence(distance->error, "a lap without a distance or a reason");
            continue;
        }
        // The pointer tells which lap this distance was built from.
        const CLap& of = distance == &reference ? *first : *second;
        for (const char* channel : {"Speed", "Milliseconds"}) {
            const auto keys = LapTraces::DistanceAt(of, *distance, channel);
            Expect(keys && keys->size() == of.GetChannelValues(channel)->size(),
                   "distances for another number of values");
            for (std::size_t i = 0; i < keys->size(); ++i) {
                Expect(!std::isnan((*keys)[i]), "a distance at a value that is not a number");
                Expect(i == 0 || (*keys)[i] >= (*keys)[i - 1], "distances at values that go back");
            }
        }
    }
    // The difference is optional; when present it holds one entry for each metre of the second
    // lap.
    if (const auto delta = LapTraces::DeltaSeconds(reference, lap))
        Expect(delta->size() == lap.metres->size(), "a time difference of another length");
}

void CheckStatistics(const Input& input) {
    // The samples cut into laps: even laps with their distance traces, odd ones with the raw numbers
    // as a trace (which the statistics must refuse or take as they stand).
    const std::size_t count = input.values.size();
    std::vector<std::vector<double>> metres(input.laps);
    std::vector<std::vector<double>> seconds(input.laps);
    std::vector<LapStatistics::LapInput> laps;
    for (std::size_t k = 0; k < input.laps; ++k) {
        // An even cut: 10 samples in 3 laps give [0,3), [3,6) and [6,10).
        const std::size_t from = count * k / input.laps;
        const std::size_t to = count * (k + 1) / input.laps;
        const std::span<const double> values(input.values.data() + from, to - from);
        const std::span<const double> stamps(input.stampsMs.data() + from, to - from);
        LapStatistics::LapInput lap;
        lap.session = 1 + static_cast<int>(k % 2);
        lap.lap = static_cast<int>(k + 1);
        // An empty lap has a NaN lap time.
        lap.lapTime = stamps.empty() ? NaN : (stamps.back() - stamps.front()) / 1000.0;
        lap.channels = {values, stamps};
        if (k % 2 == 0) {
            std::vector<double> sinceStart(stamps.begin(), stamps.end());
            for (double& stamp : sinceStart)
                stamp -= stamps.front();
            metres[k] = CheckTrace(values, sinceStart, input.unit).metres;
            // Seconds are filled only when the distance was accepted, so a refused lap has both
            // lists empty.
            if (!metres[k].empty())
                for (const double stamp : sinceStart)
                    seconds[k].push_back(stamp / 1000.0);
        } else {
            metres[k].assign(values.begin(), values.end());
            seconds[k].assign(stamps.begin(), stamps.end());
        }
        lap.metres = metres[k];
        lap.seconds = seconds[k];
        laps.push_back(std::move(lap));
        // Each lap is compared with lap 0, lap 0 with itself at k = 0.
        CheckDelta({metres[0], seconds[0]}, {metres[k], seconds[k]});
    }
    // An accepted result has one row for each lap, and each ideal lap pairs every sector time with
    // its lap.
    const LapStatistics::Result result = LapStatistics::Compute(laps, input.sectors);
    if (!result.error.empty()) {
        ExpectSentence(result.error, "statistics refused without a sentence");
        return;
    }
    Expect(result.rows.size() == laps.size(), "statistics for another number of laps");
    for (const auto& ideal : result.ideal)
        Expect(ideal.sectorTimes.size() == ideal.sectorLaps.size(), "sectors without their laps");
}

} // namespace

// The CSV of a chart's data: every row has a time cell and one cell a series (quotes respected),
// and no cell a spreadsheet would run as a formula is left bare. The series are the values as
// text, and the raw bytes as a heading and as value texts, at the stamps' times and at times past
// any number.
void CheckCsv(const Input& input, const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> texts;
    for (const double value : input.values) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
        texts.emplace_back(buffer, result.ptr);
    }
    // Up to 200 raw input bytes, quotes and control bytes included, become a heading. The "=" copy
    // tests that formula-like headings are guarded.
    const std::string raw(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 200));
    std::vector<double> seconds, odd;
    for (const double stamp : input.stampsMs) {
        seconds.push_back(stamp / 1000);
        // Any stamp above about 1.8e8 ms overflows to infinity here, for example 1e9 ms.
        odd.push_back(stamp * 1e300);
    }
    std::vector<SeriesCsv::Series> series(2);
    series[0].heading = raw;
    series[0].times = &seconds;
    for (const auto& text : texts)
        series[0].values.push_back(text);
    series[1].heading = "=" + raw;
    series[1].times = &odd;
    // Even rows hold their number text. Odd rows hold the first k % 17 raw bytes, so k = 3 gives 3
    // bytes and k = 17 an empty cell.
    for (std::size_t k = 0; k < texts.size(); ++k)
        series[1].values.push_back(k % 2 ? std::string_view(raw).substr(0, k % 17)
                                         : std::string_view(texts[k]));
    const std::string csv = SeriesCsv::Write(series);
    // The scan counts cells in each row. A cell is a time plus one for each series, so a row needs
    // series.size() + 1.
    std::size_t fields = 1;
    bool quoted = false, fieldStart = true;
    for (std::size_t i = 0; i < csv.size(); ++i) {
        const char c = csv[i];
        if (quoted) {
            if (c == '"')
                quoted = i + 1 < csv.size() && csv[i + 1] == '"' ? (++i, true) : false;
            continue;
        }
        // A bare cell beginning with = + - @ or tab passes only if CsvText::IsNumber accepts it.
        // In the last cell of the text, end is npos and substr takes the rest.
        if (fieldStart && c != '"' && c != ',' && c != '\r' &&
            std::string_view("=+-@\t").find(c) != std::string_view::npos) {
            const std::size_t end = csv.find_first_of(",\r", i);
            Expect(CsvText::IsNumber(std::string_view(csv).substr(i, end - i)), "a formula cell left bare");
        }
        fieldStart = false;
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            ++fields;
            fieldStart = true;
        } else if (c == '\r') {
            Expect(i + 1 < csv.size() && csv[i + 1] == '\n', "a line end that is not CR LF");
            Expect(fields == series.size() + 1, "a row with too few or too many cells");
            fields = 1;
            fieldStart = true;
            // Skips the LF already checked.
            ++i;
        }
    }
    Expect(!quoted, "a quote left open");
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Created once for the process and cleared for each input.
    static MDebug::Capture quiet; // keep the diagnostics of laps without rows off the fuzzer's output
    quiet.Clear();
    Bytes bytes(data, size);
    const Input input = Read(bytes);

    CheckGrid(input);
    // This detection on the raw arrays is checked here and handed to CheckLaps as the straight
    // one.
    const LapDetection::Detection detection =
        LapDetection::Detect(input.values, input.stampsMs, input.options);
    CheckDetection(input, detection);
    // Called for every chosen row, the largest size_t included; only the absence of a crash is
    // checked.
    if (input.options.lapOneRow)
        (void)LapDetection::RowStartSeconds(input.stampsMs, *input.options.lapOneRow);
    CheckLapTimes(input);
    CheckTrace(input.values, input.stampsMs, input.unit);
    (void)TimeDelta::SecondsSinceStart(input.stampsMs);
    (void)TimeDelta::FastestLap(input.values);
    CheckStatistics(input);
    CheckLaps(input, detection);
    CheckCsv(input, data, size);
    return 0;
}
