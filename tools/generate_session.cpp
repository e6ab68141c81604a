// Writes a made-up logger session file: a 1/10 touring car standing in the pits, driving out, lapping a
// small club track and coming back in. The output depends only on the options and the seed, so a file can
// be made again byte for byte, and it can be as long as a soak test needs (hundreds of MB in seconds).
// The model itself is in SessionGenerator.h, which the lap detection tests and benchmarks use too.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "SessionGenerator.h"

namespace {

using sessiongen::Hundredths;
using sessiongen::kMaxStamp;
using sessiongen::kMegabyte;
using sessiongen::LapSettings;
using sessiongen::Options;
using sessiongen::Result;

// Buffered output: numbers go straight into the buffer through to_chars.
class Output {
public:
    explicit Output(std::FILE* file) : m_file(file), m_buffer(1 << 20) {}

    // Text that does not fit in the space left flushes the buffer first. A piece larger than the
    // whole 1 MiB buffer, say 2 MiB, is then written straight to the file rather than copied in.
    void Text(std::string_view text) {
        if (text.size() > m_buffer.size() - m_used) {
            Flush();
            if (text.size() > m_buffer.size()) {
                Write(text.data(), text.size());
                return;
            }
        }
        std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
        m_used += text.size();
    }

    // Rows are formatted in place, so nothing is copied. The buffer is flushed whenever fewer than
    // 160 bytes are free, and FormatRow is handed the buffer end as its limit.
    void Row(const sessiongen::Sample& row) {
        if (m_buffer.size() - m_used < 160)
            Flush();
        char* const out =
            sessiongen::FormatRow(m_buffer.data() + m_used, m_buffer.data() + m_buffer.size(), row);
        // FormatRow returns the pointer just past what it wrote, and the fill level is recomputed
        // from that.
        m_used = static_cast<std::size_t>(out - m_buffer.data());
    }

    // The buffer is always emptied, even when the write fails. A failed write is kept only in
    // m_failed.
    void Flush() {
        Write(m_buffer.data(), m_used);
        m_used = 0;
    }
    // Counts the bytes already handed to fwrite plus the ones still waiting in the buffer, so the
    // total is right before the last Flush. It includes bytes whose write failed.
    std::uint64_t Bytes() const { return m_written + m_used; }
    bool Failed() const { return m_failed; }

private:
    // Once set, the failure flag stays set, and m_written still grows by size. Callers must check
    // Failed and not compare byte counts. Empty writes skip fwrite.
    void Write(const char* data, std::size_t size) {
        if (size != 0 && std::fwrite(data, 1, size, m_file) != size)
            m_failed = true;
        m_written += size;
    }

    std::FILE* m_file;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    std::uint64_t m_written = 0;
    bool m_failed = false;
};

// The true lap boundaries beside the session: one line per crossing of the line (the data row where the
// lap begins, counted from the first data row, and the moment in seconds on the time stamps' axis), then
// the lap times. Lines starting with "#" say what follows.
bool WriteTruth(const std::string& path, const Result& result) {
    // The whole truth file is built in memory and written with one fwrite.
    std::string text = "# each crossing of the line: data row, seconds (lap 1 starts at the first)\n";
    for (const sessiongen::Crossing& crossing : result.crossings) {
        char seconds[64];
        // Fixed notation with four decimals, so 12.5 seconds becomes "12.5000".
        const auto end =
            std::to_chars(seconds, seconds + sizeof seconds, crossing.seconds, std::chars_format::fixed, 4)
                .ptr;
        text += std::to_string(crossing.row) + ' ' + std::string(seconds, end) + '\n';
    }
    text += "# lap times in seconds\n";
    for (std::size_t i = 0; i < result.lapHundredths.size(); ++i) {
        if (i != 0)
            text += ' ';
        text += Hundredths(result.lapHundredths[i]);
    }
    text += '\n';
    // Binary mode keeps '\n' from being translated, so the file is the same on every platform.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose runs even after a short fwrite, so the file is always closed. Success needs both the
    // write and the close.
    return std::fclose(file) == 0 && written;
}

const char kUsage[] = "usage: korvane_generate_session [options]\n"
                      "  --seed N           generator seed (default 1); the same seed gives the same bytes\n"
                      "  --rate HZ          samples per second, 1..1000 (default 10)\n"
                      "  --seconds S        length in seconds (default 240)\n"
                      "  --rows N           length in data rows\n"
                      "  --megabytes MB     length in MiB (1048576 bytes), lap settings not counted\n"
                      "  --markers          add the All/Session marker line pairs before the names line\n"
                      "  --lap-times        append the lap settings section with LapTimes and LapsStartRow\n"
                      "  --lap-times-only   append the lap settings section with LapTimes only\n"
                      "  --profile TEXT     the profile line (line 0)\n"
                      "  --noise LEVEL      extra sensor noise, spikes, time stamp jitter and lost rows,\n"
                      "                     0..10 (default 0: none; 1 is a worn logger)\n"
                      "  --pit-stop         the car stops in the pit lane for 5 to 15 s during one lap\n"
                      "  --pit-lane         a 5 to 15 s stop through the pit lane, which leaves the track\n"
                      "                     just before the line and rejoins after it (timed in the pits)\n"
                      "  --off-track        one lap with an excursion off the track in a corner\n"
                      "  --slow-lap         one lap driven at 72 to 85 % of the usual pace\n"
                      "  --driver-variation now and then a mistake in one corner, and tyres that fade\n"
                      "  --second-track     the second track model (other corners and straights)\n"
                      "  --standing-start   a race: lap 1 begins as the car sets off from the line\n"
                      "  --truth PATH       write the true lap boundaries (data row, seconds) and lap times\n"
                      "  -o PATH            output file (default: standard output)\n";

// The whole text must be consumed: "12x" and "" both fail, as does a value out of range for T.
template <typename T> bool ParseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Returns 0 when the options are good, otherwise the exit code.
int ParseOptions(int argc, char** argv, Options& options, std::string& truth) {
    // Each of --seconds, --rows and --megabytes adds one here, repeats included, so "--rows 5
    // --rows 6" is refused after the loop as well.
    int lengths = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            // -1 tells main that help was printed and the exit code is 0.
            return -1;
        }
        if (option == "--markers") {
            options.markers = true;
            continue;
        }
        if (option == "--pit-stop" || option == "--slow-lap") {
            (option == "--pit-stop" ? options.pitStop : options.slowLap) = true;
            continue;
        }
        if (option == "--pit-lane" || option == "--off-track") {
            (option == "--pit-lane" ? options.pitLane : options.offTrack) = true;
            continue;
        }
        if (option == "--driver-variation" || option == "--second-track" || option == "--standing-start") {
            (option == "--driver-variation" ? options.driverVariation
             : option == "--second-track"   ? options.secondTrack
                                            : options.standingStart) = true;
            continue;
        }
        if (option == "--lap-times" || option == "--lap-times-only") {
            // Any second lap settings flag is refused, even the same one given twice.
            if (options.lapSettings != LapSettings::None) {
                std::fputs("korvane_generate_session: give --lap-times or --lap-times-only once\n", stderr);
                return 2;
            }
            options.lapSettings = option == "--lap-times" ? LapSettings::Both : LapSettings::LapTimesOnly;
            continue;
        }
        // Every flag handled from here on takes a value. An unknown flag given last is therefore
        // reported as needing a value, not as unknown.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "korvane_generate_session: %s needs a value\n%s", argv[i], kUsage);
            return 2;
        }
        // i now points at the value, which is why argv[i - 1] names the option in the messages
        // below.
        const std::string_view value = argv[++i];
        bool good = true;
        if (option == "--seed") {
            good = ParseNumber(value, options.seed);
        } else if (option == "--rate") {
            good = ParseNumber(value, options.rate) && options.rate >= 1 && options.rate <= 1000;
        } else if (option == "--seconds") {
            good = ParseNumber(value, options.seconds) && options.seconds > 0.0 && options.seconds < 1e9;
            ++lengths;
        } else if (option == "--rows") {
            good = ParseNumber(value, options.rows) && options.rows >= 1;
            ++lengths;
        } else if (option == "--megabytes") {
            good = ParseNumber(value, options.megabytes) && options.megabytes > 0.0 &&
                   options.megabytes <= 100000.0;
            ++lengths;
        } else if (option == "--profile") {
            options.profile = value;
            // The profile becomes one line of the file, so a carriage return or line feed in it is
            // refused.
            good = options.profile.find_first_of("\r\n") == std::string::npos;
        } else if (option == "--noise") {
            good = ParseNumber(value, options.noise) && options.noise >= 0.0 && options.noise <= 10.0;
        } else if (option == "--truth") {
            truth = value;
            good = !value.empty();
        } else if (option == "-o") {
            options.output = value;
            good = !value.empty();
        } else {
            std::fprintf(stderr, "korvane_generate_session: unknown option %s\n%s", argv[i - 1], kUsage);
            return 2;
        }
        if (!good) {
            std::fprintf(stderr, "korvane_generate_session: bad value for %s: %s\n", argv[i - 1], argv[i]);
            return 2;
        }
    }
    // Applies only when --seconds sets the length. At 10 Hz, --seconds 0.04 gives llround(0.4) = 0
    // rows and is refused, while 0.05 gives llround(0.5) = 1 because llround rounds halves away
    // from zero.
    if (options.rows == 0 && options.megabytes == 0.0 && std::llround(options.seconds * options.rate) < 1) {
        std::fputs("korvane_generate_session: --seconds is shorter than one sample\n", stderr);
        return 2;
    }
    if (lengths > 1) {
        std::fputs("korvane_generate_session: give only one of --seconds, --rows, --megabytes\n", stderr);
        return 2;
    }
    // The program reads time stamps as 32-bit numbers; refuse lengths that would pass that.
    const double rows = options.megabytes > 0.0 ? options.megabytes * kMegabyte / 26.0
                        : options.rows > 0      ? static_cast<double>(options.rows)
                                                : options.seconds * options.rate;
    // The last row's stamp is (rows - 1) * 1000 / rate milliseconds, so 1000 rows at 10 Hz end at
    // 99900 ms. For --megabytes the row count is only an estimate at 26 bytes a row.
    if ((rows - 1.0) * 1000.0 / options.rate > static_cast<double>(kMaxStamp)) {
        std::fputs("korvane_generate_session: too long for 32-bit millisecond time stamps at this rate\n",
                   stderr);
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string truth;
    // A negative code is the help case, which exits with 0. Positive codes are returned as they
    // are.
    if (const int code = ParseOptions(argc, argv, options, truth); code != 0)
        return code < 0 ? 0 : code;

    // A regular file is written beside its target and renamed at the end, so a failed run leaves no half
    // file under its name. Standard output, devices and pipes are written in place.
    const std::filesystem::path target = options.output;
    // The error_code overloads report failures instead of throwing. The same variable is later
    // filled by rename and tested after it.
    std::error_code error;
    // Standard output, or an existing target that is not a regular file (a device or pipe), is
    // written in place. A missing or regular target goes through a ".part" file beside it.
    const bool inPlace = options.output.empty() || (std::filesystem::exists(target, error) &&
                                                    !std::filesystem::is_regular_file(target, error));
    const std::filesystem::path written = inPlace ? target : std::filesystem::path(options.output + ".part");
    // An empty output name means standard output, which is never opened or closed here.
    std::FILE* file = options.output.empty() ? stdout : std::fopen(written.string().c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "korvane_generate_session: cannot write %s: %s\n", written.string().c_str(),
                     std::strerror(errno));
        return 1;
    }
    Output out(file);
    // Generate writes every line through out and returns the rows, laps and true crossings used
    // below.
    const Result result = sessiongen::Generate(options, out);
    out.Flush();
    // The last buffered bytes go out first, then the stdio buffer is flushed, so a late write
    // error is caught before the file is renamed.
    bool failed = out.Failed() || std::fflush(file) != 0;
    if (file != stdout)
        failed = std::fclose(file) != 0 || failed;
    // The rename happens only after a clean write and close, so the target name only ever holds a
    // complete file.
    if (!failed && !inPlace)
        std::filesystem::rename(written, target, error);
    // A failed rename also ends up here.
    if (failed || error) {
        std::fprintf(stderr, "korvane_generate_session: writing %s failed\n",
                     options.output.empty() ? "standard output" : options.output.c_str());
        // Removes the partial ".part" file, so a failed run leaves nothing under either name.
        if (!inPlace)
            std::filesystem::remove(written, error);
        return 1;
    }

    // The truth file is written only after the session succeeded. If this fails, the session file
    // is left in place and the exit code is still 1.
    if (!truth.empty() && !WriteTruth(truth, result)) {
        std::fprintf(stderr, "korvane_generate_session: cannot write %s: %s\n", truth.c_str(),
                     std::strerror(errno));
        return 1;
    }

    std::string times;
    // At most 40 lap times are listed, so 55 laps show 40 and then "... (15 more)".
    const std::size_t shown = std::min<std::size_t>(result.lapHundredths.size(), 40);
    for (std::size_t i = 0; i < shown; ++i)
        times += ' ' + Hundredths(result.lapHundredths[i]);
    if (shown < result.lapHundredths.size())
        times += " ... (" + std::to_string(result.lapHundredths.size() - shown) + " more)";
    std::string start = "none";
    // A negative lapsStartRow means there are no lap settings to report. Otherwise the row is
    // shown as a line of the file, offset by dataStartRow, and as a data row.
    if (result.lapsStartRow >= 0)
        start = std::to_string(result.dataStartRow + result.lapsStartRow) + " (data row " +
                std::to_string(result.lapsStartRow) + ")";
    // The summary goes to standard error, so standard output carries nothing but the session data.
    std::fprintf(stderr, "rows %lld, bytes %llu, laps %zu, lap times%s, laps start row %s\n", result.rows,
                 static_cast<unsigned long long>(out.Bytes()), result.lapHundredths.size(),
                 times.empty() ? " none" : times.c_str(), start.c_str());
    return 0;
}
