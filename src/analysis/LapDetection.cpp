#include "analysis/LapDetection.h"

#include "analysis/Correlation.h"
#include "analysis/UniformGrid.h"
#include "common/NumberConversion.h"

#include <algorithm>
#include <cmath>

namespace LapDetection {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Share of a lap length searched around the place one lap on, and either way of the line by the template.
constexpr double NarrowSearch = 0.08;
constexpr double TemplateHalf = 0.45;
// A whole-window match this good stands; otherwise one side alone wins when its match is better by
// the margin (a side alone matches a little better by nature: it has fewer points to disagree).
constexpr double ClearMatch = 0.95;
constexpr double SideMargin = 0.05;
// Where lap 1's own signal starts to count for placing the template against the start row.
constexpr double TieFrom = 0.2;
// How far the autocorrelation's peak at the lap length must rise above its lowest point at a shorter
// lag. Generated sessions with noise, pit stops and slow laps rise by more than 1; a random walk by
// about 0.5 at most.
constexpr double MinProminence = 0.6;
// Values below this share of the 95th percentile count as standing still (sensor noise in the pits).
constexpr double StandingShare = 0.03;

// Whole seconds; a number past the range of whole-number types (a setting of 1e300 s) in exponent form.
std::string Seconds(double seconds) {
    return NumberConversion::FormatNumber(std::round(seconds)) + " s";
}

double Median(std::vector<double> values) {
    if (values.empty())
        return NaN;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The channel over distance: `byDistance` holds it at equal steps of distance (about one grid step of
// time at the mean driving speed), `distance` the distance reached at each point of the time grid.
struct Track {
    std::vector<double> distance;
    std::vector<double> byDistance;
    double drivingSeconds = 0.0;
    std::string error;
};

// A running median over about three and a half samples of the logger (at least five grid points,
// at most a second): a wheel speed sensor's short spikes and dropouts would otherwise stretch or
// shrink the distance locally.
std::vector<double> WithoutSpikes(const UniformGrid::Grid& grid, double hz) {
    const double samples = std::ceil(3.5 * grid.sampleIntervalMs / grid.stepMs);
    const auto half = static_cast<std::size_t>(std::clamp(samples, 5.0, std::max(5.0, hz)) / 2);
    const std::vector<double>& values = grid.values;
    std::vector<double> smooth = values;
    std::vector<double> window(2 * half + 1);
    for (std::size_t i = half; i + half < values.size(); ++i) {
        std::copy(values.begin() + static_cast<std::ptrdiff_t>(i - half),
                  values.begin() + static_cast<std::ptrdiff_t>(i + half + 1), window.begin());
        std::nth_element(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(half), window.end());
        smooth[i] = window[half];
    }
    return smooth;
}

Track OverDistance(const UniformGrid::Grid& grid, double hz) {
    Track track;
    std::vector<double> speed = WithoutSpikes(grid, hz);
    std::vector<double> sorted = speed;
    const auto high =
        sorted.begin() + static_cast<std::ptrdiff_t>(0.95 * static_cast<double>(sorted.size() - 1));
    std::nth_element(sorted.begin(), high, sorted.end());
    const double standing = StandingShare * std::max(0.0, *high);
    std::size_t moving = 0;
    for (double& value : speed) {
        value = value > standing ? value : 0.0;
        moving += value > 0.0 ? 1 : 0;
    }
    const double step = 1.0 / hz;
    track.distance.resize(speed.size());
    track.distance[0] = 0.0;
    for (std::size_t i = 1; i < speed.size(); ++i)
        track.distance[i] = track.distance[i - 1] + 0.5 * (speed[i - 1] + speed[i]) * step;
    const double total = track.distance.back();
    if (!std::isfinite(total)) {
        track.error = "The signal's values are too large to add up.";
        return track;
    }
    if (!(total > 0.0)) {
        track.error = "The signal stays at or below zero: the car never moves.";
        return track;
    }
    track.drivingSeconds = static_cast<double>(moving) * step;
    const double spacing = total / track.drivingSeconds / hz;
    const auto points = static_cast<std::size_t>(total / spacing) + 1;
    track.byDistance.resize(points);
    std::size_t i = 0;
    for (std::size_t j = 0; j < points; ++j) {
        const double at = static_cast<double>(j) * spacing;
        while (i + 1 < speed.size() && track.distance[i + 1] < at)
            ++i;
        if (i + 1 >= speed.size()) {
            track.byDistance[j] = speed.back();
            continue;
        }
        const double span = track.distance[i + 1] - track.distance[i];
        const double share = span > 0.0 ? (at - track.distance[i]) / span : 0.0;
        track.byDistance[j] = speed[i] + share * (speed[i + 1] - speed[i]);
    }
    // From here on positions are counted in points of `byDistance`.
    for (double& distance : track.distance)
        distance /= spacing;
    return track;
}

// The time-grid index at which the car reaches `position`; a position of 0 or less is where it first
// moves.
double GridIndexAt(const Track& track, double position) {
    const auto& distance = track.distance;
    if (position <= 0.0) {
        const auto moved = std::upper_bound(distance.begin(), distance.end(), 0.0);
        return moved == distance.begin() ? 0.0 : static_cast<double>(moved - distance.begin() - 1);
    }
    const auto at = std::lower_bound(distance.begin(), distance.end(), position);
    if (at == distance.end())
        return static_cast<double>(distance.size() - 1);
    const auto i = static_cast<std::size_t>(at - distance.begin());
    if (i == 0)
        return 0.0;
    return static_cast<double>(i - 1) + (position - distance[i - 1]) / (distance[i] - distance[i - 1]);
}

double PositionAt(const Track& track, double gridIndex) {
    const auto& distance = track.distance;
    if (gridIndex <= 0.0)
        return 0.0;
    const auto i = static_cast<std::size_t>(gridIndex);
    if (i + 1 >= distance.size())
        return distance.back();
    return distance[i] + (gridIndex - static_cast<double>(i)) * (distance[i + 1] - distance[i]);
}

struct LapLength {
    double points = NaN;
    double repeat = NaN;
    std::string reason;
};

// The lap length from the autocorrelation over distance: found on a coarse copy (about four points a
// second of driving), then refined on the full one.
LapLength FindLapLength(const std::vector<double>& signal, double hz, const Options& options,
                        double drivingSeconds) {
    LapLength found;
    const auto [low, high] = std::minmax_element(signal.begin(), signal.end());
    if (*high - *low <= 1e-12 * std::max(1.0, std::abs(*high))) {
        found.reason = "The signal does not change, so it shows no laps.";
        return found;
    }
    const double shortest = std::max(2.0, options.shortestLapSeconds * hz);
    const double longest = std::min(options.longestLapSeconds * hz, static_cast<double>(signal.size()) / 2.0);
    if (longest < shortest) {
        found.reason = "The recording holds " + Seconds(drivingSeconds) +
                       " of driving: too little to show two laps of at least " +
                       Seconds(options.shortestLapSeconds) + ".";
        return found;
    }
    const auto factor =
        static_cast<std::size_t>(std::max(1.0, std::floor(std::min(hz / 4.0, shortest / 8.0))));
    std::vector<double> coarse(signal.size() / factor);
    for (std::size_t k = 0; k < coarse.size(); ++k) {
        double sum = 0.0;
        for (std::size_t j = 0; j < factor; ++j)
            sum += signal[k * factor + j];
        coarse[k] = sum / static_cast<double>(factor);
    }
    const auto first = static_cast<std::size_t>(std::ceil(shortest / static_cast<double>(factor)));
    const auto last = static_cast<std::size_t>(longest / static_cast<double>(factor));
    const std::vector<double> repeat = Correlation::Autocorrelation(coarse, 1, last + 1);
    auto at = [&repeat](std::size_t lag) { return repeat[lag - 1]; };
    // Peaks within the lap times allowed that rise well above the lowest point before them (a wandering
    // signal correlates with itself at every lag, but has no such peaks); the first one nearly as
    // strong as the strongest is the lap, later ones are its multiples.
    std::vector<std::size_t> peaks;
    double strongest = -std::numeric_limits<double>::infinity();
    double trough = 1.0;
    for (std::size_t lag = 2; lag <= last && lag + 1 <= repeat.size(); ++lag) {
        trough = std::min(trough, at(lag - 1));
        if (lag >= first && at(lag) > at(lag - 1) && at(lag) >= at(lag + 1) &&
            at(lag) - trough >= MinProminence) {
            peaks.push_back(lag);
            strongest = std::max(strongest, at(lag));
        }
    }
    if (peaks.empty()) {
        found.reason = "No lap pattern repeats in the signal.";
        return found;
    }
    // Where even the strongest correlates below zero (about one lap with a speed ramp), 0.8 of it lies
    // above every peak: the strongest alone stands.
    const double nearlyStrongest = strongest > 0.0 ? 0.8 * strongest : strongest;
    const std::size_t chosen = *std::find_if(peaks.begin(), peaks.end(),
                                             [&](std::size_t lag) { return at(lag) >= nearlyStrongest; });
    found.repeat = at(chosen);
    const double chosenSeconds = static_cast<double>(chosen * factor) / hz;
    if (found.repeat < options.minRepeat) {
        found.reason = "No lap pattern repeats clearly enough: the best repeat, after about " +
                       Seconds(chosenSeconds) + " of driving, matches " +
                       std::to_string(std::llround(100.0 * std::max(0.0, found.repeat))) + " %.";
        return found;
    }
    const std::size_t from = chosen * factor - std::min(chosen * factor - 1, factor);
    const std::size_t to = chosen * factor + factor;
    const std::vector<double> fine = Correlation::Autocorrelation(signal, from, to);
    const auto top = static_cast<std::size_t>(std::max_element(fine.begin(), fine.end()) - fine.begin());
    found.points = static_cast<double>(from + top);
    if (top > 0 && top + 1 < fine.size())
        found.points += Correlation::ParabolicPeak(fine[top - 1], fine[top], fine[top + 1]);
    found.repeat = fine[top];
    return found;
}

// The signal around `centre`, `half` points either way, interpolated; held at its ends beyond them.
std::vector<double> Window(const std::vector<double>& signal, double centre, std::size_t half) {
    std::vector<double> window(2 * half + 1);
    const double last = static_cast<double>(signal.size() - 1);
    for (std::size_t j = 0; j < window.size(); ++j) {
        const double at = std::clamp(centre - static_cast<double>(half) + static_cast<double>(j), 0.0, last);
        const auto i = static_cast<std::size_t>(at);
        const double share = at - static_cast<double>(i);
        window[j] = i + 1 < signal.size() ? signal[i] + share * (signal[i + 1] - signal[i]) : signal[i];
    }
    return window;
}

struct Found {
    double position;
    double match;
    bool reckoned;
};

// The median of the windows around the boundaries found; lap 1's start is left out, as what comes
// before it is the way out of the pits.
std::vector<double> MedianTemplate(const std::vector<double>& signal, const std::vector<Found>& chain,
                                   std::size_t half, const std::vector<double>& fallback) {
    std::vector<std::vector<double>> windows;
    for (std::size_t k = 1; k < chain.size(); ++k)
        if (!chain[k].reckoned)
            windows.push_back(Window(signal, chain[k].position, half));
    if (windows.empty())
        return fallback;
    std::vector<double> pattern(2 * half + 1);
    std::vector<double> column(windows.size());
    for (std::size_t j = 0; j < pattern.size(); ++j) {
        for (std::size_t k = 0; k < windows.size(); ++k)
            column[k] = windows[k][j];
        pattern[j] = Median(column);
    }
    return pattern;
}

// The best placement of the template's centre from `first` to `last`: of the whole window, or, where
// one side of the line does not look like a lap (a pit stop within reach, a slow lap on one side),
// clearly better of one side alone. Where the recording ends within the window (the car rolls in
// after the line), only the way to the line counts.
Correlation::Match MatchNear(const std::vector<double>& signal, const std::vector<double>& pattern,
                             std::size_t half, long long first, long long last, bool ending) {
    const std::span<const double> whole(pattern);
    const Correlation::Match before =
        Correlation::Best(signal, whole.first(half + 1), half, first, last, half / 2);
    if (ending)
        return before;
    Correlation::Match best = Correlation::Best(signal, whole, half, first, last, half + 1);
    if (best.score >= ClearMatch)
        return best;
    const Correlation::Match after = Correlation::Best(signal, whole.subspan(half), 0, first, last, half / 2);
    for (const Correlation::Match& side : {before, after})
        if (side.score >= best.score + SideMargin)
            best = side;
    return best;
}

// Boundaries one after the other from `anchor`, each sought where the previous one and the current
// lap length put it.
std::vector<Found> FollowLaps(const std::vector<double>& signal, const std::vector<double>& pattern,
                              std::size_t half, double anchor, double lapPoints, double minMatch) {
    std::vector<Found> chain{{anchor, NaN, false}};
    const double end = static_cast<double>(signal.size() - 1);
    double lap = lapPoints;
    std::vector<double> lengths;
    for (;;) {
        const double last = chain.back().position;
        const double expected = last + lap;
        if (expected > end - 0.05 * lapPoints)
            break; // the car never got that far
        const bool ending = expected + static_cast<double>(half) > end;
        auto search = [&](double from, double to) {
            return MatchNear(signal, pattern, half, static_cast<long long>(std::floor(from)),
                             static_cast<long long>(std::ceil(to)), ending);
        };
        Found next{expected, NaN, true};
        Correlation::Match match =
            search(expected - NarrowSearch * lapPoints, expected + NarrowSearch * lapPoints);
        if (match.score < minMatch) {
            // After a stretch that does not match (a detour through the pit lane, a sensor that stopped
            // counting), a clearly better match further out picks the chain up again; otherwise the
            // near one stands when it is at least half as good as a found one needs to be.
            const Correlation::Match wide =
                search(last + 0.6 * lapPoints, std::min(end, last + 1.4 * lapPoints));
            if (wide.score >= minMatch && wide.score >= match.score + 0.15)
                match = wide;
        }
        next.match = match.score;
        if (match.score >= 0.5 * minMatch && match.position > last + 0.5 * lapPoints &&
            match.position <= end) {
            next.position = match.position;
            next.reckoned = false;
        }
        chain.push_back(next);
        if (!next.reckoned) {
            lengths.push_back(next.position - last);
            const auto recent = static_cast<std::ptrdiff_t>(std::min<std::size_t>(lengths.size(), 5));
            const std::vector<double> latest(lengths.end() - recent, lengths.end());
            lap = std::clamp(Median(latest), 0.8 * lapPoints, 1.25 * lapPoints);
        }
    }
    return chain;
}

} // namespace

std::vector<double> Detection::LapTimes() const {
    std::vector<double> times;
    for (std::size_t i = 1; i < boundaries.size(); ++i)
        times.push_back(boundaries[i].seconds - boundaries[i - 1].seconds);
    return times;
}

double RowStartSeconds(std::span<const double> stampsMs, std::size_t row) {
    // The stamps that count rise; a row whose stamp does not starts where the next one that does.
    double previous = NaN;
    for (std::size_t i = 0; i < stampsMs.size(); ++i) {
        const double stamp = stampsMs[i];
        if (!std::isfinite(stamp) || !(std::isnan(previous) || stamp > previous))
            continue;
        if (i >= row)
            return (std::isnan(previous) ? stamp : 0.5 * (previous + stamp)) / 1000.0;
        previous = stamp;
    }
    return NaN;
}

Detection Detect(std::span<const double> values, std::span<const double> stampsMs, const Options& options) {
    Detection detection;
    if (!(options.gridHz >= 2.0 && options.gridHz <= 1000.0) || !(options.shortestLapSeconds >= 0.5) ||
        !(options.longestLapSeconds > options.shortestLapSeconds) ||
        !std::isfinite(options.longestLapSeconds)) {
        detection.reason = "The detection settings are out of range.";
        return detection;
    }
    const double hz = options.gridHz;
    const UniformGrid::Grid grid = UniformGrid::Resample(values, stampsMs, hz);
    if (!grid.error.empty()) {
        detection.reason = grid.error;
        return detection;
    }
    // The stamps that count are the ones above all before them: the last is the largest.
    detection.endSeconds = -std::numeric_limits<double>::infinity();
    for (double stamp : stampsMs)
        if (std::isfinite(stamp))
            detection.endSeconds = std::max(detection.endSeconds, stamp / 1000.0);
    const Track track = OverDistance(grid, hz);
    if (!track.error.empty()) {
        detection.reason = track.error;
        return detection;
    }
    const LapLength length = FindLapLength(track.byDistance, hz, options, track.drivingSeconds);
    detection.repeat = length.repeat;
    if (!length.reason.empty()) {
        detection.reason = length.reason;
        return detection;
    }

    // Where lap 1 starts, on the distance.
    double startSeconds = NaN;
    double anchor = 0.0;
    if (options.lapOneRow) {
        startSeconds = RowStartSeconds(stampsMs, *options.lapOneRow);
        if (std::isnan(startSeconds)) {
            detection.reason = "The laps start row lies past the end of the recording.";
            return detection;
        }
        anchor = PositionAt(track, (startSeconds * 1000.0 - grid.startMs) / grid.stepMs);
        detection.startFromRow = true;
    }
    // The first template is the signal one lap after lap 1's start, at racing pace on both sides of
    // the line (before lap 1 the car comes out of the pits).
    const auto half = static_cast<std::size_t>(std::llround(TemplateHalf * length.points));
    const std::vector<double> first = Window(track.byDistance, anchor + length.points, half);
    std::vector<double> pattern = first;
    std::vector<Found> chain;
    for (int pass = 0; pass < 3; ++pass) {
        chain = FollowLaps(track.byDistance, pattern, half, anchor, length.points, options.minMatch);
        pattern = MedianTemplate(track.byDistance, chain, half, first);
    }
    if (chain.size() < 2) {
        detection.reason = detection.startFromRow ? "No complete lap follows the laps start row."
                                                  : "No complete lap follows where the car first moves.";
        return detection;
    }
    // The boundaries follow the template's idea of where the line is; tie that to the start row by
    // the stretch of lap 1 from a fifth of a lap after the line on: before that a car fresh out of the
    // pits is still catching up with its racing speed.
    if (detection.startFromRow) {
        const auto skip = static_cast<std::size_t>(std::llround(TieFrom * length.points));
        const double from = anchor + static_cast<double>(skip);
        const Correlation::Match start = Correlation::Best(
            track.byDistance, std::span<const double>(pattern).subspan(half + skip), 0,
            static_cast<long long>(std::floor(from - NarrowSearch * length.points)),
            static_cast<long long>(std::ceil(from + NarrowSearch * length.points)), half / 4);
        if (start.score >= options.minMatch)
            for (std::size_t k = 1; k < chain.size(); ++k)
                chain[k].position -= start.position - from;
    }

    // Back to time, and the first row at or after each boundary (the stamps that count rise, so the
    // first stamp at or after a time is one of them).
    std::size_t row = 0;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        const double seconds = k == 0 && detection.startFromRow
                                   ? startSeconds
                                   : grid.TimeMs(GridIndexAt(track, chain[k].position)) / 1000.0;
        while (row + 1 < stampsMs.size() && !(stampsMs[row] >= seconds * 1000.0))
            ++row;
        detection.boundaries.push_back({seconds, row, k == 0 ? NaN : chain[k].match, chain[k].reckoned});
    }
    if (detection.startFromRow)
        detection.boundaries[0].row = *options.lapOneRow;
    detection.typicalLapSeconds = Median(detection.LapTimes());
    detection.found = true;
    return detection;
}

} // namespace LapDetection
