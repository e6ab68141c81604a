#pragma once
// The session generator's model: a 1/10 touring car standing in the pits, driving out, lapping a small
// club track and coming back in. The output depends only on the options and the seed. Rows go to a sink:
// the generator tool's file writer, or SessionColumns, which keeps them as numbers for tests and
// benchmarks.
//
// The optional extras (sensor noise, a pit stop, a slow lap) draw from random streams of their own, so a
// session made without them is byte for byte what earlier versions wrote, and one made with them drives
// the same car.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "TrackModel.h"

namespace sessiongen {

using trackmodel::Drag;
using trackmodel::DriveLimit;
using trackmodel::FullThrottle;
using trackmodel::kBrake;
using trackmodel::kGravity;
using trackmodel::kPitBrake;
using trackmodel::kProfileBrake;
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
    double noise = 0.0; // extra sensor noise, spikes, stamp jitter and lost rows; 1 is a worn logger
    bool pitStop = false;
    bool slowLap = false;
    // Laps that vary as real drivers' do: now and then a mistake in one corner (the car slowed to 40
    // to 70 % there for a few metres), and a pace that fades by 0.05 to 0.3 % a lap as the tyres go.
    bool driverVariation = false;
    bool secondTrack = false; // the second track model (kLayoutB)
    // A race from a standing start: the car waits on the line and lap 1 begins as it sets off,
    // instead of practice driven out of the pits before the line.
    bool standingStart = false;
    // A pit stop through the pit lane: at the end of one lap the car leaves the track just before the
    // line into a pit road of its own length, drives it at the pit speed limit, stops at its box after
    // the line and rejoins the track further on. The timing loop crosses the pit road too, so the lap
    // that holds the stop is timed through the pits.
    bool pitLane = false;
    // One lap with an excursion off the track in a corner: the speed drops sharply, the car crawls a
    // few metres through the grass and rejoins, losing seconds.
    bool offTrack = false;
};

// One data row as the logger writes it; speed in tenths of km/h.
struct Sample {
    long long steering;
    long long throttle;
    long long rpm;
    long long speedTenths;
    long long lateral;
    long long longitudinal;
    long long stamp;
};

// Where the car crossed the line: the first data row written after it, and the moment in seconds on the
// time stamps' axis.
struct Crossing {
    long long row;
    double seconds;
};

struct Result {
    long long rows = 0;
    long long dataStartRow = 0;
    long long lapsStartRow = -1; // counted from the first data row; -1 when the car never reached the line
    std::vector<long long> lapHundredths;
    std::vector<Crossing> crossings; // lap 1's start, then each lap's end
};

// Writes one row with its CR LF at `out`; `end` leaves room for at least 160 bytes.
inline char* FormatRow(char* out, char* end, const Sample& row) {
    for (long long value : {row.steering, row.throttle, row.rpm}) {
        out = std::to_chars(out, end, value).ptr;
        *out++ = ' ';
    }
    out = std::to_chars(out, end, row.speedTenths / 10).ptr;
    *out++ = '.';
    *out++ = static_cast<char>('0' + row.speedTenths % 10);
    for (long long value : {row.lateral, row.longitudinal, row.stamp}) {
        *out++ = ' ';
        out = std::to_chars(out, end, value).ptr;
    }
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

inline std::string Hundredths(long long value) {
    std::string text = std::to_string(value / 100) + '.';
    text += static_cast<char>('0' + value / 10 % 10);
    text += static_cast<char>('0' + value % 10);
    return text;
}

// A session kept as numbers, one vector per channel in the file's order (speed in km/h), and the time
// stamps in milliseconds. Counts the bytes the file would have, so a length in megabytes comes out the
// same as on disk.
class SessionColumns {
public:
    static constexpr int kChannels = 6;
    static constexpr const char* kNames[kChannels] = {"Steering", "Throttle",    "RPM",
                                                      "Speed",    "GForceX*100", "GForceY*100"};

    void Text(std::string_view text) { m_bytes += text.size(); }
    void Row(const Sample& row) {
        char scratch[192];
        m_bytes += static_cast<std::uint64_t>(FormatRow(scratch, scratch + sizeof scratch, row) - scratch);
        const long long values[kChannels] = {row.steering,    row.throttle, row.rpm,
                                             row.speedTenths, row.lateral,  row.longitudinal};
        for (int c = 0; c < kChannels; ++c)
            channels[static_cast<std::size_t>(c)].push_back(c == 3 ? static_cast<double>(values[c]) / 10.0
                                                                   : static_cast<double>(values[c]));
        stamps.push_back(static_cast<double>(row.stamp));
    }
    std::uint64_t Bytes() const { return m_bytes; }

    std::vector<double> channels[kChannels];
    std::vector<double> stamps;

private:
    std::uint64_t m_bytes = 0;
};

namespace detail {

inline std::string TwoDigits(long long value) {
    std::string text = value < 10 ? "0" : "";
    return text += std::to_string(value);
}

// Profile line, one header line, the optional marker pairs and the names line; returns the data start row.
template <typename Out> long long WriteHeader(const Options& options, Random& random, Out& out) {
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

inline Sample MakeSample(const CarState& car, const Hands& hands, long long stamp, Random& random) {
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
    // The longitudinal shake is drawn first: sessions made so far depend on that order.
    const double longitudinalShake = shake * random.Gauss();
    const double lateralShake = shake * random.Gauss();
    return {std::llround(std::clamp(steering, -100.0, 100.0)),
            std::llround(std::clamp(throttle, -100.0, 100.0)),
            std::llround(std::clamp(rpm, 0.0, 32000.0)),
            speedTenths,
            std::llround(100.0 * lateral / kGravity + lateralShake + 1.0),
            std::llround(100.0 * car.accel / kGravity + longitudinalShake - 1.0),
            stamp};
}

// A worn logger on a bumpy track: more sensor noise, short spikes on the wheel speed sensor (a wheel in
// the air or a lost pulse), jitter on the time stamps and now and then a row that never reached the card.
// At level 1: speed ±1 km/h and RPM ±150 (standard deviations), 0.2 spikes a second (a quarter of them
// drop to 0) of one sample or 30 ms, stamps ±10 % of the interval, one row in 500 lost. Higher levels
// scale all of it.
class SensorNoise {
public:
    SensorNoise(double level, int rate, std::uint64_t seed)
        : m_level(level), m_rate(rate), m_random(seed ^ 0x6E6F697365ULL),
          m_intervalMs(1000.0 / static_cast<double>(rate)) {}

    bool Active() const { return m_level > 0.0; }
    bool DropRow() { return m_random.Uniform() < 0.002 * m_level; }

    void Apply(Sample& row, bool moving) {
        const double level = m_level;
        row.steering = std::clamp(row.steering + std::llround(2.0 * level * m_random.Gauss()), -100LL, 100LL);
        row.throttle = std::clamp(row.throttle + std::llround(2.0 * level * m_random.Gauss()), -100LL, 100LL);
        row.lateral += std::llround(15.0 * level * m_random.Gauss());
        row.longitudinal += std::llround(15.0 * level * m_random.Gauss());
        if (moving) {
            if (m_spikeLeft == 0 && m_random.Uniform() < 0.2 * level / m_rate) {
                m_spikeLeft = std::max(1, static_cast<int>(0.03 * m_rate));
                m_spikeFactor = m_random.Uniform() < 0.25 ? 0.0 : m_random.Between(1.2, 1.6);
            }
            double speed = static_cast<double>(row.speedTenths) + 10.0 * level * m_random.Gauss();
            double rpm = static_cast<double>(row.rpm) + 150.0 * level * m_random.Gauss();
            if (m_spikeLeft > 0) {
                --m_spikeLeft;
                speed *= m_spikeFactor;
                rpm *= std::max(1.0, m_spikeFactor);
            }
            row.speedTenths = std::max(0LL, std::llround(speed));
            row.rpm = std::clamp(std::llround(rpm), 0LL, 32000LL);
        } else {
            row.rpm += std::llround(30.0 * level * std::abs(m_random.Gauss()));
        }
        // Jitter smaller than a third of the interval keeps the stamps in order.
        const double limit = std::floor(0.3 * m_intervalMs);
        const auto jitter =
            std::llround(std::clamp(0.1 * m_intervalMs * level * m_random.Gauss(), -limit, limit));
        row.stamp = std::max(row.stamp + jitter, m_lastStamp + 1);
        m_lastStamp = row.stamp;
    }

private:
    double m_level;
    int m_rate;
    Random m_random;
    double m_intervalMs;
    int m_spikeLeft = 0;
    double m_spikeFactor = 1.0;
    long long m_lastStamp = -1;
};

template <typename Out> void WriteLapSettings(const Options& options, const Result& result, Out& out) {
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

// Where and how long the pit stop and the slow lap happen, drawn from a stream of their own.
struct Events {
    explicit Events(const Options& options, double plannedSeconds) {
        Random random(options.seed * 0xD1B54A32D192ED03ULL + 0x5107ULL);
        pitAfter = random.Between(0.3, 0.55) * plannedSeconds;
        slowAfter = random.Between(0.6, 0.8) * plannedSeconds;
        pitSeconds = random.Between(5.0, 15.0);
        pitPlace = random.Between(0.35, 0.65);
        slowPace = random.Between(0.72, 0.85);
        pitPending = options.pitStop;
        slowPending = options.slowLap;
        // Drawn after the others, so that sessions made without these keep their bytes.
        laneAfter = random.Between(0.3, 0.55) * plannedSeconds;
        laneSeconds = random.Between(5.0, 15.0);
        laneEntry = random.Between(4.0, 9.0);
        laneExit = random.Between(10.0, 24.0);
        laneStretch = random.Between(0.75, 1.35);
        laneLimit = random.Between(2.2, 3.3);
        laneBox = random.Between(0.3, 0.7);
        offAfter = random.Between(0.2, 0.8) * plannedSeconds;
        offPlace = random.Between(0.1, 0.7);
        offLength = random.Between(3.0, 8.0);
        offSpeed = random.Between(0.6, 1.8);
        lanePending = options.pitLane;
        offPending = options.offTrack;
    }
    double pitAfter;
    double slowAfter;
    double pitSeconds;
    double pitPlace; // where in the lap the pit box is, as a share of the lap
    double slowPace;
    bool pitPending;
    bool slowPending;
    double laneAfter;
    double laneSeconds;
    double laneEntry;   // metres before the line where the pit road leaves the track
    double laneExit;    // metres after the line where it rejoins
    double laneStretch; // the pit road's length over the track's between those points
    double laneLimit;   // the pit speed limit, m/s (8 to 12 km/h)
    double laneBox;     // where the box is between the line and the pit road's end, as a share
    double offAfter;
    double offPlace; // where in the lap the driver starts looking for the corner to leave it in
    double offLength;
    double offSpeed; // m/s while off the track
    bool lanePending;
    bool offPending;
};

// The first point of a tight corner at or after `from` (within the lap), where a car goes off the track.
inline double CornerFrom(const Track& track, double from) {
    double tightest = 0.0;
    for (double at = 0.0; at < track.Length(); at += 0.25)
        tightest = std::max(tightest, std::abs(track.CurvatureAt(at)));
    for (double at = from; at < 0.9 * track.Length(); at += 0.25)
        if (std::abs(track.CurvatureAt(at)) >= 0.6 * tightest)
            return at;
    return from;
}

// A spin into the grass stops the car harder than its brakes can.
constexpr double kOffTrackDeceleration = 3.0 * kGravity;

} // namespace detail

// Writes the session through `out` (Text, Row and Bytes, as SessionColumns has them).
template <typename Out> Result Generate(const Options& options, Out& out) {
    using detail::CarState;
    using detail::Hands;
    Random random(options.seed);
    const Track track = options.secondTrack
                            ? Track::ForLapTime(random.Between(14.75, 15.05), trackmodel::kLayoutB)
                            : Track::ForLapTime(random.Between(14.75, 15.05));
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
    detail::Events events(options, plannedSeconds);
    // The driver's variation draws from a stream of its own: sessions without it keep their bytes.
    Random variation(options.seed * 0x9E3779B97F4A7C15ULL + 0xD21FULL);
    const double fadePerLap = options.driverVariation ? variation.Between(0.0005, 0.003) : 0.0;
    double mistakeAt = -1.0; // where in the current lap the mistake is; below 0: none
    double mistakeLength = 0.0;
    double mistakePace = 1.0;
    int lapsDriven = 0;
    const auto drawMistake = [&] {
        mistakeAt = -1.0;
        if (!options.driverVariation || variation.Uniform() >= 0.35)
            return;
        mistakeLength = variation.Between(2.0, 6.0);
        mistakeAt = variation.Between(0.0, length - mistakeLength);
        mistakePace = variation.Between(0.4, 0.7);
    };
    detail::SensorNoise noise(options.noise, options.rate, options.seed);

    Result result;
    result.dataStartRow = detail::WriteHeader(options, random, out);

    enum class Phase { Waiting, Driving, Stopped } phase = Phase::Waiting;
    // A pit stop during a lap: brake to the box, stand, drive out slowly.
    enum class Pit { None, Entering, Standing, Leaving } pit = Pit::None;
    double pitBox = 0.0;
    double pitLeaveAt = 0.0;
    double pitLeftFrom = 0.0;
    // A pit stop through the pit lane: heading for its entry, then on the pit road (its own distance,
    // from the entry), driving to the box, standing, driving on to rejoin the track.
    enum class Lane { None, Heading, Driving, Standing, Leaving } lane = Lane::None;
    double roadLength = 0.0;
    double roadLine = 0.0; // where the timing loop crosses the pit road
    double roadBox = 0.0;
    double roadPosition = 0.0;
    double laneLeaveAt = 0.0;
    // The off-track excursion: planned for a corner of this lap, then the distance left off the track.
    enum class Off { None, Planned, Off } off = Off::None;
    double offAt = 0.0;
    double offLeft = 0.0;
    bool outLap = !options.standingStart;
    bool inLap = false;
    // Practice: the pit exit, before the line. A race: on the line.
    double position = options.standingStart ? 0.0 : length - outDistance;
    double speed = 0.0;
    double toStop = 0.0;
    double pace = drawPace();
    double previousPace = pace;
    double lastCrossing = 0.0;
    Wander paceNoise(std::exp(-interval / 1.5));
    Hands hands{Wander(std::exp(-interval / 0.4)), Wander(std::exp(-interval / 0.3))};
    long long drivingRows = 0;
    std::uint64_t drivingBytes = 0;
    long long written = 0;
    std::size_t crossingsWithoutRow = 0;

    // Crossed the line (on the track or through the pits): the first time lap 1 starts here, later a lap
    // ends. Then the next lap is planned.
    const auto onLine = [&](double crossing, double now, long long row) {
        if (outLap) {
            outLap = false;
            result.lapsStartRow = row;
        } else {
            result.lapHundredths.push_back(std::llround((crossing - lastCrossing) * 100.0));
        }
        lastCrossing = crossing;
        result.crossings.push_back({-1, crossing});
        ++crossingsWithoutRow;
        pit = Pit::None;
        ++lapsDriven;
        drawMistake();
        // Another lap only when it surely ends with room for the way back in. A pit stop or a slow lap
        // is planned only where that longer lap fits too.
        double budget = plannedSeconds;
        if (options.megabytes > 0.0 && drivingRows > 0) {
            const double rowBytes = static_cast<double>(drivingBytes) / static_cast<double>(drivingRows);
            budget = now + (targetBytes - static_cast<double>(out.Bytes())) / rowBytes / perSecond;
        }
        const bool pitNext = events.pitPending && crossing >= events.pitAfter &&
                             crossing + 26.0 + events.pitSeconds + reserve <= budget;
        const bool laneNext = !pitNext && events.lanePending && crossing >= events.laneAfter &&
                              crossing + 36.0 + events.laneSeconds + reserve <= budget;
        const bool offNext = !pitNext && !laneNext && events.offPending && crossing >= events.offAfter &&
                             crossing + 26.0 + reserve <= budget;
        const bool slowNext = !pitNext && !laneNext && !offNext && events.slowPending &&
                              crossing >= events.slowAfter &&
                              crossing + 16.0 / events.slowPace + reserve <= budget;
        if (crossing + 16.0 + reserve <= budget) {
            previousPace = pace;
            pace = drawPace();
            if (slowNext) {
                pace = events.slowPace;
                events.slowPending = false;
            }
            if (pitNext) {
                pit = Pit::Entering;
                pitBox = events.pitPlace * length;
                events.pitPending = false;
            }
            if (laneNext) {
                lane = Lane::Heading;
                events.lanePending = false;
            }
            if (offNext) {
                off = Off::Planned;
                offAt = detail::CornerFrom(track, events.offPlace * length);
                events.offPending = false;
            }
        } else {
            inLap = true;
            toStop = inDistance - position;
        }
    };

    // One step on the pit road: at the speed limit to the box, standing, on to rejoin the track.
    const auto drivePitRoad = [&](double time, double now, long long row) {
        double target = lane == Lane::Standing ? 0.0 : events.laneLimit;
        if (lane == Lane::Driving)
            target = std::min(target, std::sqrt(2.0 * kPitBrake * std::max(0.0, roadBox - roadPosition)));
        else if (lane == Lane::Standing && time >= laneLeaveAt)
            lane = Lane::Leaving;
        const double next = std::max(
            0.0, std::clamp(target, speed - kBrake * dt, speed + std::max(0.0, FullThrottle(speed)) * dt));
        const double travelled = 0.5 * (speed + next) * dt;
        speed = next;
        if (lane == Lane::Driving && speed == 0.0) {
            lane = Lane::Standing;
            laneLeaveAt = time + events.laneSeconds;
        }
        const double from = roadPosition;
        roadPosition += travelled;
        if (from < roadLine && roadPosition >= roadLine)
            onLine(time + dt * (roadLine - from) / travelled, now, row);
        if (roadPosition >= roadLength) {
            position = events.laneExit + (roadPosition - roadLength);
            lane = Lane::None;
        }
    };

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
            if (phase == Phase::Waiting && time >= pitTime) {
                phase = Phase::Driving;
                if (options.standingStart) { // the start signal: lap 1 begins as the car sets off
                    lastCrossing = time;
                    result.crossings.push_back({-1, time});
                    ++crossingsWithoutRow;
                    drawMistake();
                }
            }
            if (phase != Phase::Driving)
                continue;
            if (lane == Lane::Driving || lane == Lane::Standing || lane == Lane::Leaving) {
                drivePitRoad(time, now, row);
                continue;
            }
            if (off == Off::Planned && position >= offAt) {
                off = Off::Off;
                offLeft = events.offLength;
            }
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
                         (1.0 + 0.01 * paceNoise.Value()) * (1.0 - fadePerLap * lapsDriven);
                if (mistakeAt >= 0.0 && position >= mistakeAt && position < mistakeAt + mistakeLength)
                    target *= mistakePace;
                if (off == Off::Off)
                    target = std::min(target, events.offSpeed);
                if (lane == Lane::Heading) // braking to the pit speed limit at the entry
                    target =
                        std::min(target, std::sqrt(events.laneLimit * events.laneLimit +
                                                   2.0 * kProfileBrake *
                                                       std::max(0.0, length - events.laneEntry - position)));
            }
            if (pit == Pit::Entering) {
                target = std::min(target, std::sqrt(2.0 * kPitBrake * std::max(0.0, pitBox - position)));
            } else if (pit == Pit::Standing) {
                target = 0.0;
                if (time >= pitLeaveAt) {
                    pit = Pit::Leaving;
                    pitLeftFrom = position;
                }
            } else if (pit == Pit::Leaving) {
                const double eased = std::clamp((position - pitLeftFrom) / (0.2 * length), 0.0, 1.0);
                target = std::min(target, racing * (0.45 + 0.55 * eased));
            }
            // Rolling in, the driver only eases off, so the car comes to rest without a jolt.
            const double slowest = speed - (off == Off::Off ? detail::kOffTrackDeceleration
                                            : inLap         ? 1.2 * kPitBrake
                                                            : kBrake) *
                                               dt;
            const double next =
                std::max(0.0, std::clamp(target, slowest, speed + std::max(0.0, FullThrottle(speed)) * dt));
            const double travelled = 0.5 * (speed + next) * dt;
            speed = next;
            if (inLap) {
                toStop -= travelled;
                if (speed == 0.0)
                    phase = Phase::Stopped;
            }
            if (pit == Pit::Entering && speed == 0.0) {
                pit = Pit::Standing;
                pitLeaveAt = time + events.pitSeconds;
            }
            if (off == Off::Off && (offLeft -= travelled) <= 0.0)
                off = Off::None;
            const double from = position;
            position += travelled;
            if (lane == Lane::Heading && position >= length - events.laneEntry) {
                // Into the pit road, whose line crossing and box lie in its own distance.
                lane = Lane::Driving;
                roadLength = (events.laneEntry + events.laneExit) * events.laneStretch;
                roadLine = events.laneEntry * events.laneStretch;
                roadBox = roadLine + events.laneBox * (roadLength - roadLine);
                roadPosition = position - (length - events.laneEntry);
                position = length - events.laneEntry;
                continue;
            }
            if (position < length)
                continue;
            position -= length;
            if (inLap)
                continue;
            onLine(time + dt * (length - from) / travelled, now, row);
        }

        const bool moving = speed > 0.0;
        // Off the racing line (on the straight pit road, or sliding through the grass) the car turns little.
        const bool turning = moving && off != Off::Off &&
                             !(lane == Lane::Driving || lane == Lane::Standing || lane == Lane::Leaving);
        const CarState car{speed, (speed - speedBefore) / interval,
                           turning ? track.CurvatureAt(position) : 0.0,
                           turning ? track.CurvatureAt(position + 0.12 * speed + 0.3) : 0.0};
        Sample sample =
            detail::MakeSample(car, hands, (row * 1000 + options.rate / 2) / options.rate, random);
        if (noise.Active()) {
            const bool dropped = row > 0 && noise.DropRow();
            noise.Apply(sample, moving);
            if (dropped)
                continue;
        }
        const std::uint64_t before = out.Bytes();
        out.Row(sample);
        if (moving) {
            ++drivingRows;
            drivingBytes += out.Bytes() - before;
        }
        // Crossings since the last row written belong to this one.
        for (; crossingsWithoutRow > 0; --crossingsWithoutRow) {
            const std::size_t index = result.crossings.size() - crossingsWithoutRow;
            result.crossings[index].row = written;
            if (index == 0)
                result.lapsStartRow = written;
        }
        ++written;
        result.rows = written;
    }

    detail::WriteLapSettings(options, result, out);
    return result;
}

} // namespace sessiongen
