#include "analysis/LapOneFinder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace LapOneFinder {

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
// Laps needed to compare durations at all: with two, one lap is the reference for the other.
constexpr std::size_t FewestLaps = 2;

// The distance driven since the first sample, in the channel's units times seconds, at any time:
// the trapezoids between samples, read by linear interpolation.
class Distance {
public:
    Distance(std::span<const double> values, std::span<const double> stampsMs) : stampsMs_(stampsMs) {
        cumulative_.resize(stampsMs.size());
        double last = 0.0;
        for (std::size_t i = 0; i < stampsMs.size(); ++i) {
            // A value that is not a number (or below 0) counts as standing still.
            const double value = std::isfinite(values[i]) && values[i] > 0.0 ? values[i] : 0.0;
            cumulative_[i] =
                i == 0 ? 0.0
                       : cumulative_[i - 1] + 0.5 * (last + value) * (stampsMs[i] - stampsMs[i - 1]) / 1000.0;
            last = value;
        }
        const double span = stampsMs.back() - stampsMs.front();
        perMs_ = span > 0.0 ? static_cast<double>(stampsMs.size() - 1) / span : 0.0;
    }

    double First() const { return stampsMs_.front() / 1000.0; }
    double Last() const { return stampsMs_.back() / 1000.0; }

    double At(double seconds) const {
        const double t = seconds * 1000.0;
        if (t <= stampsMs_.front())
            return cumulative_.front();
        if (t >= stampsMs_.back())
            return cumulative_.back();
        // Stamps are about evenly spaced: start from where an even spacing puts t and walk.
        const auto guess = static_cast<std::size_t>((t - stampsMs_.front()) * perMs_);
        std::size_t i = std::min(guess, stampsMs_.size() - 2);
        for (int walked = 0; walked < 64 && i > 0 && stampsMs_[i] > t; ++walked)
            --i;
        for (int walked = 0; walked < 64 && stampsMs_[i + 1] < t; ++walked)
            ++i;
        if (stampsMs_[i] > t || stampsMs_[i + 1] < t) {
            const auto upper = std::upper_bound(stampsMs_.begin(), stampsMs_.end(), t);
            i = static_cast<std::size_t>(upper - stampsMs_.begin()) - 1;
        }
        const double width = stampsMs_[i + 1] - stampsMs_[i];
        const double share = width > 0.0 ? (t - stampsMs_[i]) / width : 0.0;
        return cumulative_[i] + share * (cumulative_[i + 1] - cumulative_[i]);
    }

    std::size_t RowAtOrAfter(double seconds) const {
        return static_cast<std::size_t>(
            std::lower_bound(stampsMs_.begin(), stampsMs_.end(), seconds * 1000.0) - stampsMs_.begin());
    }

private:
    std::span<const double> stampsMs_;
    std::vector<double> cumulative_;
    double perMs_ = 0.0;
};

// RMS, in seconds, of the lap times measured between passes of the point where the car is at
// `start` minus the entered ones. `ends`: each lap's end relative to lap 1's start.
double Score(const Distance& distance, double start, std::span<const double> ends,
             std::span<const double> lapTimes, std::vector<double>& laps) {
    laps.clear();
    double before = distance.At(start);
    for (const double end : ends) {
        const double after = distance.At(start + end);
        laps.push_back(after - before);
        before = after;
    }
    // The lap's distance is the median: a pit stop or an off-track lap does not move it.
    std::vector<double> sorted = laps;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const double lap = sorted[sorted.size() / 2];
    if (!(lap > 0.0))
        return Nan; // standing still: nothing to compare
    double sum = 0.0;
    for (std::size_t k = 0; k < laps.size(); ++k) {
        const double pace = laps[k] / lapTimes[k]; // the lap's mean pace
        const double seconds = pace > 0.0 ? (laps[k] - lap) / pace : lapTimes[k];
        sum += seconds * seconds;
    }
    return std::sqrt(sum / static_cast<double>(laps.size()));
}

} // namespace

Result Find(std::span<const double> values, std::span<const double> stampsMs,
            std::span<const double> lapTimes, const Options& options) {
    Result result;
    if (lapTimes.size() < FewestLaps) {
        result.reason = "At least two lap times are needed to find lap 1 from them.";
        return result;
    }
    std::vector<double> ends;
    double total = 0.0;
    for (const double time : lapTimes) {
        if (!std::isfinite(time) || !(time > 0.0)) {
            result.reason = "A lap time that is not above 0 s cannot place lap 1.";
            return result;
        }
        total += time;
        ends.push_back(total);
    }
    if (values.size() != stampsMs.size() || values.size() < 2) {
        result.reason = "The session has too few samples to place lap 1 in.";
        return result;
    }
    for (std::size_t i = 0; i < stampsMs.size(); ++i)
        if (!std::isfinite(stampsMs[i]) || (i > 0 && stampsMs[i] < stampsMs[i - 1])) {
            result.reason = "The session's time stamps go back or are not numbers.";
            return result;
        }
    const Distance distance(values, stampsMs);
    const double first = distance.First();
    const double last = std::min(distance.Last() - total, first + options.searchSeconds);
    if (!(last >= first)) {
        result.reason = "The lap times add up to more than the recording holds.";
        return result;
    }

    // The coarse pass: every local minimum of the score.
    std::vector<double> laps;
    const double coarse = std::max(options.coarseSeconds, options.stepSeconds);
    const auto steps = static_cast<std::size_t>(std::floor((last - first) / coarse)) + 1;
    std::vector<double> scores(steps);
    for (std::size_t i = 0; i < steps; ++i)
        scores[i] = Score(distance, first + coarse * static_cast<double>(i), ends, lapTimes, laps);
    std::vector<std::size_t> minima;
    for (std::size_t i = 0; i < steps; ++i) {
        if (!std::isfinite(scores[i]))
            continue;
        const bool left = i == 0 || !(scores[i - 1] < scores[i]);
        const bool right = i + 1 == steps || !(scores[i + 1] <= scores[i]);
        if (left && right)
            minima.push_back(i);
    }
    std::sort(minima.begin(), minima.end(),
              [&](std::size_t a, std::size_t b) { return scores[a] < scores[b]; });

    // The finer pass around the best ones, a coarse step either side.
    const std::size_t looked = std::min(minima.size(), 2 * options.candidates + 2);
    for (std::size_t m = 0; m < looked; ++m) {
        const double centre = first + coarse * static_cast<double>(minima[m]);
        Candidate best{centre, 0, scores[minima[m]]};
        for (double t = std::max(first, centre - coarse); t <= std::min(last, centre + coarse) + 1e-9;
             t += options.stepSeconds) {
            const double score = Score(distance, t, ends, lapTimes, laps);
            if (score < best.rmsSeconds)
                best = {t, 0, score};
        }
        best.row = distance.RowAtOrAfter(best.seconds);
        result.candidates.push_back(best);
    }
    std::sort(result.candidates.begin(), result.candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.rmsSeconds < b.rmsSeconds; });
    // Two coarse minima refined onto the same place are one candidate.
    std::vector<Candidate> distinct;
    for (const Candidate& candidate : result.candidates) {
        const bool near = std::any_of(distinct.begin(), distinct.end(), [&](const Candidate& kept) {
            return std::abs(kept.seconds - candidate.seconds) < coarse;
        });
        if (!near && distinct.size() < options.candidates)
            distinct.push_back(candidate);
    }
    result.candidates = std::move(distinct);
    if (result.candidates.empty())
        result.reason = "The car does not move in the stretch where lap 1 could begin.";
    return result;
}

} // namespace LapOneFinder
