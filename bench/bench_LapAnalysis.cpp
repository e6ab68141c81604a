// Lap analysis on generated sessions (the generator's model, kept in memory as numbers; no file is
// read, so no parsing is timed):
//   - lap detection accuracy over many sessions with sensor noise, a pit stop and a slow lap, at 10 and
//     100 samples a second: the share of true lap boundaries with a detected one within 0.1 s, and the
//     sessions whose detected lap count is off by more than one; from the speed channel and from RPM,
//     at the generator's noise level 1 (a worn logger) and 2;
//   - the same without a start row, as the lap times dialog's Detect runs when the file has none;
//   - lap 1 found from the entered lap times (LapOneFinder): the share of sessions whose lap 1 it
//     places within 0.1, 0.25 and 1 s of the true crossing, and the spread of its match score, for
//     the right lap times and for another session's; on sessions with a stop in the pit lane, a lap
//     off the track and a slow lap, on both tracks, from the pits and from a standing start;
//   - detection time for a 10-minute session and for a session the size of a 200 MB file (1000 samples
//     a second);
//   - lap statistics of the 424 laps of that session, 6 channels, with distance sectors;
//   - distance traces and time differences for 10 laps of 6,000 rows.
// Every figure is printed; the timings are the median of several runs.
//
//   bench_LapAnalysis [sessions per rate, default 30]     KORVANE_BENCH_VERBOSE=1 lists every session

#include "analysis/LapDetection.h"
#include "analysis/LapDistance.h"
#include "analysis/LapOneFinder.h"
#include "analysis/LapStatistics.h"
#include "analysis/TimeDelta.h"

#include "SessionGenerator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kSpeed = 3;
constexpr int kRpm = 2;

struct Session {
    sessiongen::SessionColumns columns;
    sessiongen::Result truth;
};

Session Make(const sessiongen::Options& options) {
    Session session;
    session.truth = sessiongen::Generate(options, session.columns);
    return session;
}

double Milliseconds(const std::function<void()>& work, int runs) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Accuracy {
    int boundaries = 0;
    int within = 0;
    int sessions = 0;
    int countOffByMore = 0;
    int notFound = 0;
    double worst = 0.0;
};

// The true crossings against the nearest detected boundary.
void Score(const Session& session, const LapDetection::Detection& detection, Accuracy& accuracy, bool verbose,
           const char* label, const sessiongen::Options& options) {
    ++accuracy.sessions;
    const auto& crossings = session.truth.crossings;
    const long long trueLaps = static_cast<long long>(crossings.size()) - 1;
    const long long foundLaps = detection.found ? static_cast<long long>(detection.boundaries.size()) - 1 : 0;
    if (!detection.found)
        ++accuracy.notFound;
    if (std::llabs(trueLaps - foundLaps) > 1)
        ++accuracy.countOffByMore;
    int within = 0;
    double worst = 0.0;
    for (const auto& crossing : crossings) {
        double nearest = INFINITY;
        for (const auto& boundary : detection.boundaries)
            nearest = std::min(nearest, std::abs(boundary.seconds - crossing.seconds));
        within += nearest <= 0.1 ? 1 : 0;
        worst = std::max(worst, nearest);
    }
    accuracy.boundaries += static_cast<int>(crossings.size());
    accuracy.within += within;
    accuracy.worst = std::max(accuracy.worst, worst);
    if (verbose)
        std::printf(
            "  %-5s seed %3llu rate %3d: laps %lld found %lld, within 0.1 s %d of %zu, worst %.3f s%s%s\n",
            label, static_cast<unsigned long long>(options.seed), options.rate, trueLaps, foundLaps, within,
            crossings.size(), worst, detection.found ? "" : ", not found: ", detection.reason.c_str());
}

void PrintAccuracy(const char* what, const Accuracy& accuracy) {
    std::printf("%s: %d sessions, boundaries within 0.1 s of the truth %.1f %% (%d of %d; worst %.2f s), "
                "lap count off by more than one in %d sessions, nothing found in %d\n",
                what, accuracy.sessions, 100.0 * accuracy.within / std::max(1, accuracy.boundaries),
                accuracy.within, accuracy.boundaries, accuracy.worst, accuracy.countOffByMore,
                accuracy.notFound);
}

// Laps from the true laps start row, by speed and by RPM; and from speed without a start row, where lap 1
// starts where the car first moves: the mode in which Detect runs on a file without lap settings.
void AccuracyRun(int perRate, double noise, bool verbose) {
    Accuracy bySpeed;
    Accuracy byRpm;
    Accuracy withoutRow;
    for (int rate : {10, 100}) {
        for (int k = 0; k < perRate; ++k) {
            sessiongen::Options options;
            options.seed = static_cast<std::uint64_t>(1000 + k);
            options.rate = rate;
            options.seconds = 240.0 + 60.0 * (k % 7); // 4 to 10 minutes
            options.noise = noise;
            options.pitStop = k % 3 != 2;
            options.slowLap = k % 3 != 1;
            const Session session = Make(options);
            const auto& speed = session.columns.channels[kSpeed];
            const auto& stamps = session.columns.stamps;
            LapDetection::Options detect;
            detect.lapOneRow = static_cast<std::size_t>(session.truth.lapsStartRow);
            Score(session, LapDetection::Detect(speed, stamps, detect), bySpeed, verbose, "speed", options);
            Score(session, LapDetection::Detect(session.columns.channels[kRpm], stamps, detect), byRpm,
                  verbose, "rpm", options);
            Score(session, LapDetection::Detect(speed, stamps), withoutRow, verbose, "free", options);
        }
    }
    std::printf(
        "Lap detection accuracy, noise level %.0f, pit stops and slow laps, 10 and 100 samples a second:\n",
        noise);
    PrintAccuracy("  speed, lap 1 from the true laps start row", bySpeed);
    PrintAccuracy("  RPM, lap 1 from the true laps start row  ", byRpm);
    PrintAccuracy("  speed, no start row (as Detect runs)     ", withoutRow);
}

double Quantile(std::vector<double> values, double share) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// Lap 1 from the entered lap times: the true ones in hundredths, as a timing system gives them, and,
// for the score of a poor match, the lap times of another session.
// The kinds of session the finder is scored on.
struct Style {
    const char* name;
    bool driverVariation;
    bool secondTrack;
    bool standingStart;
};

void FinderRun(int perRate, double noise, const Style& style, bool verbose) {
    int sessions = 0;
    int within[3] = {0, 0, 0};
    const double limits[3] = {0.1, 0.25, 1.0};
    std::vector<double> right;
    std::vector<double> secondBest;
    std::vector<double> wrong;
    for (int rate : {10, 100}) {
        for (int k = 0; k < perRate; ++k) {
            sessiongen::Options options;
            options.seed = static_cast<std::uint64_t>(1000 + k);
            options.rate = rate;
            options.seconds = 240.0 + 60.0 * (k % 7);
            options.noise = noise;
            // Two sessions in three stop in the pit lane (timed through the pits), every other one has
            // a lap off the track, and some a slow lap.
            options.pitLane = k % 3 != 2;
            options.offTrack = k % 2 == 0;
            options.slowLap = k % 3 != 1;
            options.driverVariation = style.driverVariation;
            options.secondTrack = style.secondTrack;
            options.standingStart = style.standingStart;
            const Session session = Make(options);
            if (session.truth.crossings.empty())
                continue;
            std::vector<double> lapTimes;
            for (const long long hundredths : session.truth.lapHundredths)
                lapTimes.push_back(static_cast<double>(hundredths) / 100.0);
            const auto found =
                LapOneFinder::Find(session.columns.channels[kSpeed], session.columns.stamps, lapTimes);
            ++sessions;
            const double truth = session.truth.crossings.front().seconds;
            const double error =
                found.candidates.empty() ? INFINITY : std::abs(found.candidates.front().seconds - truth);
            for (int i = 0; i < 3; ++i)
                within[i] += error <= limits[i] ? 1 : 0;
            if (!found.candidates.empty())
                right.push_back(found.candidates.front().rmsSeconds);
            if (found.candidates.size() > 1)
                secondBest.push_back(found.candidates[1].rmsSeconds);
            sessiongen::Options other = options;
            other.seed += 500;
            const Session another = Make(other);
            std::vector<double> otherTimes;
            for (const long long hundredths : another.truth.lapHundredths)
                otherTimes.push_back(static_cast<double>(hundredths) / 100.0);
            otherTimes.resize(std::min(otherTimes.size(), lapTimes.size()));
            const auto poor =
                LapOneFinder::Find(session.columns.channels[kSpeed], session.columns.stamps, otherTimes);
            if (!poor.candidates.empty())
                wrong.push_back(poor.candidates.front().rmsSeconds);
            if (verbose)
                std::printf("  finder seed %3llu rate %3d: error %.3f s, match %.3f s (second %.3f s)\n",
                            static_cast<unsigned long long>(options.seed), rate, error,
                            found.candidates.empty() ? NAN : found.candidates.front().rmsSeconds,
                            found.candidates.size() > 1 ? found.candidates[1].rmsSeconds : NAN);
        }
    }
    std::printf("Lap 1 from the entered lap times, %s, pit lane stops, off-track and slow laps, noise level "
                "%.0f, %d sessions: "
                "within 0.1 s %.1f %%, within 0.25 s %.1f %%, within 1 s %.1f %% [offered in the dialog "
                "only at >= 90 %% within 0.1 s]\n",
                style.name, noise, sessions, 100.0 * within[0] / std::max(1, sessions),
                100.0 * within[1] / std::max(1, sessions), 100.0 * within[2] / std::max(1, sessions));
    std::printf("  match (RMS s), right lap times: median %.3f, 90 %% %.3f; second-best place: median %.3f; "
                "another session's lap times: 10 %% %.3f, median %.3f\n",
                Quantile(right, 0.5), Quantile(right, 0.9), Quantile(secondBest, 0.5), Quantile(wrong, 0.1),
                Quantile(wrong, 0.5));
}

void FinderTiming(const Session& tenMinutes, const Session& big) {
    for (const Session* session : {&tenMinutes, &big}) {
        std::vector<double> lapTimes;
        for (const long long hundredths : session->truth.lapHundredths)
            lapTimes.push_back(static_cast<double>(hundredths) / 100.0);
        double error = NAN;
        const double elapsed = Milliseconds(
            [&] {
                const auto found =
                    LapOneFinder::Find(session->columns.channels[kSpeed], session->columns.stamps, lapTimes);
                error = found.candidates.empty()
                            ? NAN
                            : found.candidates.front().seconds - session->truth.crossings.front().seconds;
            },
            session == &big ? 3 : 9);
        std::printf("Lap 1 from %zu lap times, %zu rows: %.1f ms, off by %+.2f s [target <= %s]\n",
                    lapTimes.size(), session->columns.stamps.size(), elapsed, error,
                    session == &big ? "300 ms" : "20 ms");
    }
}

void DetectionTiming(const Session& tenMinutes, const Session& big) {
    const double small = Milliseconds(
        [&] {
            const auto found =
                LapDetection::Detect(tenMinutes.columns.channels[kSpeed], tenMinutes.columns.stamps);
            if (!found.found)
                std::printf("  (10-minute session: nothing found: %s)\n", found.reason.c_str());
        },
        9);
    std::printf(
        "Lap detection, 10-minute session (%zu rows, 10 samples a second): %.2f ms [target <= 20 ms]\n",
        tenMinutes.columns.stamps.size(), small);
    std::size_t laps = 0;
    const double large = Milliseconds(
        [&] {
            LapDetection::Options options;
            options.lapOneRow = static_cast<std::size_t>(big.truth.lapsStartRow);
            const auto found =
                LapDetection::Detect(big.columns.channels[kSpeed], big.columns.stamps, options);
            laps = found.found ? found.boundaries.size() - 1 : 0;
        },
        3);
    std::printf(
        "Lap detection, 200 MB session (%zu rows, 1000 samples a second, %zu laps found of %zu): %.1f ms "
        "[target <= 2000 ms]\n",
        big.columns.stamps.size(), laps, big.truth.lapHundredths.size(), large);
}

void StatisticsTiming(const Session& big) {
    // The laps as the program cuts them: from each crossing's row to the next one's.
    const auto& crossings = big.truth.crossings;
    std::vector<std::vector<double>> metres;
    std::vector<std::vector<double>> seconds;
    std::vector<LapStatistics::LapInput> laps;
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        const auto from = static_cast<std::size_t>(crossings[k].row);
        const auto to = static_cast<std::size_t>(crossings[k + 1].row);
        const std::span<const double> stamps(big.columns.stamps.data() + from, to - from);
        metres.push_back(LapDistance::Integrate({big.columns.channels[kSpeed].data() + from, to - from},
                                                stamps, LapDistance::SpeedUnit::KilometresPerHour)
                             .metres);
        seconds.push_back(TimeDelta::SecondsSinceStart(stamps));
    }
    std::size_t values = 0;
    for (std::size_t k = 0; k + 1 < crossings.size(); ++k) {
        const auto from = static_cast<std::size_t>(crossings[k].row);
        const auto to = static_cast<std::size_t>(crossings[k + 1].row);
        LapStatistics::LapInput lap;
        lap.session = 1;
        lap.lap = static_cast<int>(k + 1);
        lap.lapTime = static_cast<double>(big.truth.lapHundredths[k]) / 100.0;
        for (const auto& channel : big.columns.channels)
            lap.channels.emplace_back(channel.data() + from, to - from);
        lap.metres = metres[k];
        lap.seconds = seconds[k];
        values += 6 * (to - from);
        laps.push_back(std::move(lap));
    }
    double ideal = 0.0;
    const double elapsed = Milliseconds(
        [&] {
            const auto result = LapStatistics::Compute(laps, 3);
            ideal = result.ideal.empty() ? NAN : result.ideal[0].time;
        },
        5);
    std::printf(
        "Lap statistics, %zu laps x 6 channels (%.1f M values, 3 distance sectors; ideal lap %.2f s): %.1f "
        "ms [target <= 100 ms]\n",
        laps.size(), static_cast<double>(values) / 1e6, ideal, elapsed);
}

void DistanceAndDeltaTiming() {
    // 400 samples a second: a lap of about 15 s holds about 6,000 rows.
    sessiongen::Options options;
    options.seed = 77;
    options.rate = 400;
    options.seconds = 200.0;
    const Session session = Make(options);
    const auto& crossings = session.truth.crossings;
    std::vector<std::span<const double>> speed;
    std::vector<std::span<const double>> stamps;
    std::vector<double> lapTimes;
    std::size_t rows = 0;
    for (std::size_t k = 0; k < 10 && k + 1 < crossings.size(); ++k) {
        const auto from = static_cast<std::size_t>(crossings[k].row);
        const auto count = static_cast<std::size_t>(crossings[k + 1].row) - from;
        speed.emplace_back(session.columns.channels[kSpeed].data() + from, count);
        stamps.emplace_back(session.columns.stamps.data() + from, count);
        lapTimes.push_back(static_cast<double>(session.truth.lapHundredths[k]) / 100.0);
        rows += count;
    }
    double lastDelta = 0.0;
    const double elapsed = Milliseconds(
        [&] {
            std::vector<std::vector<double>> metres;
            std::vector<std::vector<double>> seconds;
            for (std::size_t k = 0; k < speed.size(); ++k) {
                metres.push_back(LapDistance::Integrate(speed[k], stamps[k], "km/h").metres);
                seconds.push_back(TimeDelta::SecondsSinceStart(stamps[k]));
            }
            const std::size_t reference = TimeDelta::FastestLap(lapTimes).value_or(0);
            for (std::size_t k = 0; k < speed.size(); ++k) {
                const auto delta =
                    TimeDelta::Compute({metres[reference], seconds[reference]}, {metres[k], seconds[k]});
                lastDelta = delta.seconds.empty() ? NAN : delta.seconds[delta.seconds.size() / 2];
            }
        },
        9);
    std::printf(
        "Distance and time difference, %zu laps of %zu rows on average (middle of the last lap %+.2f s): "
        "%.2f ms [target <= 5 ms]\n",
        speed.size(), rows / std::max<std::size_t>(1, speed.size()), lastDelta, elapsed);
}

} // namespace

int main(int argc, char** argv) {
    const int perRate = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const bool verbose = std::getenv("KORVANE_BENCH_VERBOSE") != nullptr;
    AccuracyRun(perRate, 1.0, verbose);
    AccuracyRun(perRate, 2.0, verbose); // beyond a worn logger: shows how the figures fall off
    for (const Style& style :
         {Style{"practice from the pits, laps alike but for their pace", false, false, false},
          Style{"practice from the pits, mistakes and fading tyres", true, false, false},
          Style{"the same on the second track", true, true, false},
          Style{"race from a standing start, second track", true, true, true}})
        FinderRun(perRate, 1.0, style, verbose);

    sessiongen::Options small;
    small.seed = 8;
    small.rate = 10;
    small.seconds = 600.0;
    const Session tenMinutes = Make(small);
    sessiongen::Options large;
    large.seed = 7;
    large.rate = 1000;
    large.megabytes = 200.0;
    const Session big = Make(large);
    DetectionTiming(tenMinutes, big);
    FinderTiming(tenMinutes, big);
    StatisticsTiming(big);
    DistanceAndDeltaTiming();
    return 0;
}
