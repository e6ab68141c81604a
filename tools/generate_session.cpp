// Writes a made-up logger session file: a 1/10 touring car standing in the pits, driving out, lapping a
// small club track and coming back in. The output depends only on the options and the seed, so a file can
// be made again byte for byte, and it can be as long as a soak test needs (hundreds of MB in seconds).

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "TrackModel.h"

namespace {

using trackmodel::Drag;
using trackmodel::DriveLimit;
using trackmodel::FullThrottle;
using trackmodel::kBrake;
using trackmodel::kGravity;
using trackmodel::kPitBrake;
using trackmodel::Track;

constexpr double kMegabyte = 1024.0 * 1024.0;
// The program reads time stamps as 32-bit numbers.
constexpr long long kMaxStamp = std::numeric_limits<std::int32_t>::max();

// splitmix64: our own generator, because the standard distributions differ between library versions.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Between(double low, double high) { return low + (high - low) * Uniform(); }
    // Sum of four uniforms scaled to unit variance: bell-shaped, bounded, cheap.
    double Gauss() { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * 1.7320508075688772; }

private:
    std::uint64_t m_state;
};

// Slowly wandering noise (first-order low pass of white noise) for the driver's hands and pace.
class Wander {
public:
    explicit Wander(double correlation)
        : m_keep(correlation), m_fresh(std::sqrt(1.0 - correlation * correlation)) {}
    double Step(Random& random) { return m_value = m_keep * m_value + m_fresh * random.Gauss(); }
    double Value() const { return m_value; }

private:
    double m_keep;
    double m_fresh;
    double m_value = 0.0;
};

// Buffered output: numbers go straight into the buffer through to_chars.
class Output {
public:
    explicit Output(std::FILE* file) : m_file(file), m_buffer(1 << 20) {}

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

    // One data row; values are whole numbers except speed, given in tenths.
    void Row(long long steering, long long throttle, long long rpm, long long speedTenths, long long lateral,
             long long longitudinal, long long stamp) {
        if (m_buffer.size() - m_used < 160)
            Flush();
        char* out = m_buffer.data() + m_used;
        char* const end = m_buffer.data() + m_buffer.size();
        for (long long value : {steering, throttle, rpm}) {
            out = std::to_chars(out, end, value).ptr;
            *out++ = ' ';
        }
        out = std::to_chars(out, end, speedTenths / 10).ptr;
        *out++ = '.';
        *out++ = static_cast<char>('0' + speedTenths % 10);
        for (long long value : {lateral, longitudinal, stamp}) {
            *out++ = ' ';
            out = std::to_chars(out, end, value).ptr;
        }
        *out++ = '\r';
        *out++ = '\n';
        m_used = static_cast<std::size_t>(out - m_buffer.data());
    }

    void Flush() {
        Write(m_buffer.data(), m_used);
        m_used = 0;
    }
    std::uint64_t Bytes() const { return m_written + m_used; }
    bool Failed() const { return m_failed; }

private:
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

enum class LapSettings { None, Both, LapTimesOnly };

struct Options {
    std::uint64_t seed = 1;
    int rate = 10;
    double seconds = 240.0;
    long long rows = 0;     // when set, wins over seconds
    double megabytes = 0.0; // when set, wins over seconds
    bool markers = false;
    LapSettings lapSettings = LapSettings::None;
    std::string profile = "Profile: Touring 1/10 Track=Club Oval Logger=V2.1";
    std::string output; // empty: standard output
};

struct Result {
    long long rows = 0;
    long long dataStartRow = 0;
    long long lapsStartRow = -1; // counted from the first data row; -1 when the car never reached the line
    std::vector<long long> lapHundredths;
};

std::string Hundredths(long long value) {
    std::string text = std::to_string(value / 100) + '.';
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
    return text;
}

std::string TwoDigits(long long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Profile line, one header line, the optional marker pairs and the names line; returns the data start row.
long long WriteHeader(const Options& options, Random& random, Output& out) {
    const auto month = static_cast<long long>(random.Next() % 12 + 1);
    const auto day = static_cast<long long>(random.Next() % 28 + 1);
    const auto hour = static_cast<long long>(random.Next() % 9 + 9);
    const auto minute = static_cast<long long>(random.Next() % 60);
    out.Text(options.profile + "\r\n");
    out.Text("Recorded 2024-" + TwoDigits(month) + '-' + TwoDigits(day) + ' ' + TwoDigits(hour) + ':' +
             TwoDigits(minute) + ":00 Rate=" + std::to_string(options.rate) + "Hz Channels=7\r\n");
    long long dataStartRow = 3;
    if (options.markers) {
        out.Text("All Channels Calibrated\r\n");
        out.Text("Steering=% Throttle=% RPM=1/min Speed=km/h GForceX*100=g/100 GForceY*100=g/100\r\n");
        out.Text("Session " + std::to_string(random.Next() % 6 + 1) + " Heat " +
                 std::to_string(random.Next() % 3 + 1) + "\r\n");
        out.Text("Driver=Driver 1 Car=Touring 1/10 Tyres=Rubber Temperature=" +
                 std::to_string(random.Next() % 15 + 12) + "C\r\n");
        dataStartRow += 4;
    }
    out.Text("Steering Throttle RPM Speed GForceX*100 GForceY*100 Milliseconds\r\n");
    return dataStartRow;
}

// What the car does at one sample, before the sensors add their noise.
struct CarState {
    double speed;     // m/s
    double accel;     // m/s², mean over the last sample interval
    double curvature; // 1/m at the car, positive to the right
    double ahead;     // 1/m where the driver is looking
};

struct Hands {
    Wander steering;
    Wander throttle;
};

void WriteSample(const CarState& car, const Hands& hands, long long stamp, Random& random, Output& out) {
    const bool moving = car.speed > 0.0;
    const double lateral = car.speed * car.speed * car.curvature;
    double steering = hands.steering.Value() * (moving ? 1.5 + 0.15 * car.speed : 0.6);
    double throttle = 0.0;
    double rpm = std::abs(random.Gauss()) * 15.0;
    long long speedTenths = 0;
    if (moving) {
        steering += 100.0 * (2.2 * car.ahead + 0.004 * lateral);
        // Throttle from the force the car needs; negative is the brake.
        const double demand = car.accel + Drag(car.speed);
        throttle = (demand >= 0.0 ? demand / std::max(0.5, DriveLimit(car.speed)) : demand / kBrake) * 100.0 +
                   3.0 * hands.throttle.Value();
        // No gearbox: the motor turns with the wheels, which spin a little under power at low speed.
        const double slip =
            throttle > 0.0 ? 0.0006 * throttle * std::max(0.0, 1.0 - car.speed / 8.0) : 0.0004 * throttle;
        rpm = car.speed * 1800.0 * (1.0 + slip);
        rpm += random.Gauss() * (60.0 + 0.004 * rpm);
        speedTenths = std::max(0LL, std::llround(car.speed * 36.0 + 1.5 * random.Gauss()));
    }
    const double shake = moving ? 2.0 + 0.3 * car.speed : 1.0;
    out.Row(std::llround(std::clamp(steering, -100.0, 100.0)),
            std::llround(std::clamp(throttle, -100.0, 100.0)), std::llround(std::clamp(rpm, 0.0, 32000.0)),
            speedTenths, std::llround(100.0 * lateral / kGravity + shake * random.Gauss() + 1.0),
            std::llround(100.0 * car.accel / kGravity + shake * random.Gauss() - 1.0), stamp);
}

void WriteLapSettings(const Options& options, const Result& result, Output& out) {
    if (options.lapSettings == LapSettings::None)
        return;
    std::string section = "[Korvane]\r\nLapTimes=";
    for (long long lap : result.lapHundredths)
        section += Hundredths(lap) + ' ';
    section += "\r\n";
    if (options.lapSettings == LapSettings::Both)
        section += "LapsStartRow=" + std::to_string(std::max(0LL, result.lapsStartRow)) + "\r\n";
    out.Text(section);
}

Result Generate(const Options& options, Output& out) {
    Random random(options.seed);
    const Track track = Track::ForLapTime(random.Between(14.75, 15.05));
    const double length = track.Length();

    const double interval = 1.0 / options.rate;
    const int substeps = std::max(1, static_cast<int>(std::ceil(interval / 0.01 - 1e-9)));
    const double dt = interval / substeps;
    const double perSecond = static_cast<double>(options.rate);
    const long long maxRows = kMaxStamp * options.rate / 1000 + 1;
    const double targetBytes = options.megabytes * kMegabyte;

    // Planned length in seconds; for a size target it is re-estimated from the bytes per row so far.
    const long long rowTarget = options.rows > 0 ? options.rows : std::llround(options.seconds * perSecond);
    const double plannedSeconds = options.megabytes > 0.0 ? targetBytes / 36.0 / perSecond
                                                          : static_cast<double>(rowTarget - 1) / perSecond;
    const double pitTime = std::min(random.Between(8.0, 20.0), std::max(2.0, 0.1 * plannedSeconds));
    const double outDistance = random.Between(15.0, 35.0);
    const double inDistance = random.Between(20.0, 35.0);
    const double reserve = std::clamp(0.05 * plannedSeconds, 3.0, 12.0);
    auto drawPace = [&random] {
        const double pace = random.Between(0.985, 1.015);
        return random.Uniform() < 0.12 ? pace - random.Between(0.015, 0.03) : pace; // a lap with a mistake
    };

    Result result;
    result.dataStartRow = WriteHeader(options, random, out);

    enum class Phase { Waiting, Driving, Stopped } phase = Phase::Waiting;
    bool outLap = true;
    bool inLap = false;
    double position = length - outDistance; // the pit exit, before the line
    double speed = 0.0;
    double toStop = 0.0;
    double pace = drawPace();
    double previousPace = pace;
    double lastCrossing = 0.0;
    Wander paceNoise(std::exp(-interval / 1.5));
    Hands hands{Wander(std::exp(-interval / 0.4)), Wander(std::exp(-interval / 0.3))};
    long long drivingRows = 0;
    std::uint64_t drivingBytes = 0;

    for (long long row = 0; row < maxRows; ++row) {
        if (options.megabytes > 0.0 ? static_cast<double>(out.Bytes()) >= targetBytes : row >= rowTarget)
            break;
        const double now = static_cast<double>(row) * interval;
        const double speedBefore = speed;
        paceNoise.Step(random);
        hands.steering.Step(random);
        hands.throttle.Step(random);

        // Advance from the previous sample to this one.
        for (int step = 0; row > 0 && step < substeps; ++step) {
            const double time = now - interval + step * dt;
            if (phase == Phase::Waiting && time >= pitTime)
                phase = Phase::Driving;
            if (phase != Phase::Driving)
                continue;
            const double racing = track.SpeedAt(position);
            double target = 0.0;
            if (inLap) {
                target = std::min(0.7 * racing, std::sqrt(2.0 * kPitBrake * std::max(0.0, toStop)));
            } else if (outLap) {
                const double eased = std::clamp((position - (length - outDistance)) / outDistance, 0.0, 1.0);
                target = racing * (0.85 + (pace - 0.85) * eased);
            } else {
                const double eased = std::clamp(position / (0.15 * length), 0.0, 1.0);
                target = racing * (previousPace + (pace - previousPace) * eased) *
                         (1.0 + 0.01 * paceNoise.Value());
            }
            // Rolling in, the driver only eases off, so the car comes to rest without a jolt.
            const double slowest = speed - (inLap ? 1.2 * kPitBrake : kBrake) * dt;
            const double next =
                std::max(0.0, std::clamp(target, slowest, speed + std::max(0.0, FullThrottle(speed)) * dt));
            const double travelled = 0.5 * (speed + next) * dt;
            speed = next;
            if (inLap) {
                toStop -= travelled;
                if (speed == 0.0)
                    phase = Phase::Stopped;
            }
            const double from = position;
            position += travelled;
            if (position < length)
                continue;
            position -= length;
            if (inLap)
                continue;
            // Crossed the line: the first time lap 1 starts at this sample, later a lap ends.
            const double crossing = time + dt * (length - from) / travelled;
            if (outLap) {
                outLap = false;
                result.lapsStartRow = row;
            } else {
                result.lapHundredths.push_back(std::llround((crossing - lastCrossing) * 100.0));
            }
            lastCrossing = crossing;
            // Another lap only when it surely ends with room for the way back in.
            double budget = plannedSeconds;
            if (options.megabytes > 0.0 && drivingRows > 0) {
                const double rowBytes = static_cast<double>(drivingBytes) / static_cast<double>(drivingRows);
                budget = now + (targetBytes - static_cast<double>(out.Bytes())) / rowBytes / perSecond;
            }
            if (crossing + 16.0 + reserve <= budget) {
                previousPace = pace;
                pace = drawPace();
            } else {
                inLap = true;
                toStop = inDistance - position;
            }
        }

        const bool moving = speed > 0.0;
        const CarState car{speed, (speed - speedBefore) / interval,
                           moving ? track.CurvatureAt(position) : 0.0,
                           moving ? track.CurvatureAt(position + 0.12 * speed + 0.3) : 0.0};
        const std::uint64_t before = out.Bytes();
        WriteSample(car, hands, (row * 1000 + options.rate / 2) / options.rate, random, out);
        if (moving) {
            ++drivingRows;
            drivingBytes += out.Bytes() - before;
        }
        result.rows = row + 1;
    }

    WriteLapSettings(options, result, out);
    out.Flush();
    return result;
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
                      "  -o PATH            output file (default: standard output)\n";

template <typename T> bool ParseNumber(std::string_view text, T& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Returns 0 when the options are good, otherwise the exit code.
int ParseOptions(int argc, char** argv, Options& options) {
    int lengths = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            return -1;
        }
        if (option == "--markers") {
            options.markers = true;
            continue;
        }
        if (option == "--lap-times" || option == "--lap-times-only") {
            if (options.lapSettings != LapSettings::None) {
                std::fputs("korvane_generate_session: give --lap-times or --lap-times-only once\n", stderr);
                return 2;
            }
            options.lapSettings = option == "--lap-times" ? LapSettings::Both : LapSettings::LapTimesOnly;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "korvane_generate_session: %s needs a value\n%s", argv[i], kUsage);
            return 2;
        }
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
            good = options.profile.find_first_of("\r\n") == std::string::npos;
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
    if (const int code = ParseOptions(argc, argv, options); code != 0)
        return code < 0 ? 0 : code;

    // A regular file is written beside its target and renamed at the end, so a failed run leaves no half
    // file under its name. Standard output, devices and pipes are written in place.
    const std::filesystem::path target = options.output;
    std::error_code error;
    const bool inPlace = options.output.empty() || (std::filesystem::exists(target, error) &&
                                                    !std::filesystem::is_regular_file(target, error));
    const std::filesystem::path written = inPlace ? target : std::filesystem::path(options.output + ".part");
    std::FILE* file = options.output.empty() ? stdout : std::fopen(written.string().c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "korvane_generate_session: cannot write %s: %s\n", written.string().c_str(),
                     std::strerror(errno));
        return 1;
    }
    Output out(file);
    const Result result = Generate(options, out);
    bool failed = out.Failed() || std::fflush(file) != 0;
    if (file != stdout)
        failed = std::fclose(file) != 0 || failed;
    if (!failed && !inPlace)
        std::filesystem::rename(written, target, error);
    if (failed || error) {
        std::fprintf(stderr, "korvane_generate_session: writing %s failed\n",
                     options.output.empty() ? "standard output" : options.output.c_str());
        if (!inPlace)
            std::filesystem::remove(written, error);
        return 1;
    }

    std::string times;
    const std::size_t shown = std::min<std::size_t>(result.lapHundredths.size(), 40);
    for (std::size_t i = 0; i < shown; ++i)
        times += ' ' + Hundredths(result.lapHundredths[i]);
    if (shown < result.lapHundredths.size())
        times += " ... (" + std::to_string(result.lapHundredths.size() - shown) + " more)";
    std::string start = "none";
    if (result.lapsStartRow >= 0)
        start = std::to_string(result.dataStartRow + result.lapsStartRow) + " (data row " +
                std::to_string(result.lapsStartRow) + ")";
    std::fprintf(stderr, "rows %lld, bytes %llu, laps %zu, lap times%s, laps start row %s\n", result.rows,
                 static_cast<unsigned long long>(out.Bytes()), result.lapHundredths.size(),
                 times.empty() ? " none" : times.c_str(), start.c_str());
    return 0;
}
