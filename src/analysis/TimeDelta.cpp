#include "analysis/TimeDelta.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace TimeDelta {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Why the lap cannot be used, or empty.
std::string CheckLap(const Lap& lap, const char* which, bool asReference) {
    if (lap.metres.size() != lap.seconds.size())
        return std::string("The ") + which + " has " + std::to_string(lap.metres.size()) + " distances but " +
               std::to_string(lap.seconds.size()) + " times.";
    if (!asReference)
        return {};
    if (lap.metres.empty())
        return std::string("The ") + which + " has no samples.";
    for (std::size_t i = 0; i < lap.metres.size(); ++i) {
        if (!std::isfinite(lap.metres[i]) || !std::isfinite(lap.seconds[i]))
            return std::string("The ") + which + " has a value that is not a number at sample " +
                   std::to_string(i + 1) + ".";
        if (i > 0 && lap.metres[i] < lap.metres[i - 1])
            return std::string("The ") + which + "'s distance goes back at sample " + std::to_string(i + 1) +
                   ".";
    }
    if (lap.metres.front() < 0.0)
        return std::string("The ") + which + "'s distance starts below 0 m.";
    return {};
}

// The reference's time at `metres`; `guess` is where the search starts (the answer for the previous
// sample of a lap, which is usually the answer again or the next one), and becomes the answer.
double TimeAt(const Lap& reference, double metres, std::size_t& guess) {
    const auto& distance = reference.metres;
    if (distance.empty() || !(metres >= 0.0) || metres > distance.back())
        return NaN;
    if (metres == 0.0)
        return 0.0; // at the lap's start
    if (metres < distance.front()) {
        // Between the lap's start and its first sample.
        guess = 0;
        return reference.seconds.front() * (metres / distance.front());
    }
    // The first sample at or past the distance: where a standing car got there first.
    std::size_t i = guess;
    for (int step = 0; step < 2 && i < distance.size() && distance[i] < metres; ++step)
        ++i;
    if (!(i < distance.size() && distance[i] >= metres && (i == 0 || distance[i - 1] < metres)))
        i = static_cast<std::size_t>(std::lower_bound(distance.begin(), distance.end(), metres) -
                                     distance.begin());
    guess = i;
    if (i == 0 || distance[i] == metres)
        return reference.seconds[i];
    const double share = (metres - distance[i - 1]) / (distance[i] - distance[i - 1]);
    return reference.seconds[i - 1] + share * (reference.seconds[i] - reference.seconds[i - 1]);
}

} // namespace

double TimeAtDistance(const Lap& reference, double metres) {
    std::size_t guess = 0;
    return TimeAt(reference, metres, guess);
}

Result Compute(const Lap& reference, const Lap& lap) {
    Result result;
    result.error = CheckLap(reference, "reference lap", true);
    if (result.error.empty())
        result.error = CheckLap(lap, "lap", false);
    if (!result.error.empty())
        return result;
    result.seconds.resize(lap.metres.size());
    std::size_t guess = 0;
    for (std::size_t i = 0; i < lap.metres.size(); ++i)
        result.seconds[i] = lap.seconds[i] - TimeAt(reference, lap.metres[i], guess);
    return result;
}

std::vector<double> SecondsSinceStart(std::span<const double> stampsMs) {
    std::vector<double> seconds(stampsMs.size());
    const double first = stampsMs.empty() ? 0.0 : stampsMs.front();
    for (std::size_t i = 0; i < stampsMs.size(); ++i)
        seconds[i] = (stampsMs[i] - first) / 1000.0;
    return seconds;
}

std::optional<std::size_t> FastestLap(std::span<const double> lapTimes) {
    std::optional<std::size_t> fastest;
    for (std::size_t i = 0; i < lapTimes.size(); ++i) {
        const double time = lapTimes[i];
        if (std::isfinite(time) && time > 0.0 && (!fastest || time < lapTimes[*fastest]))
            fastest = i;
    }
    return fastest;
}

} // namespace TimeDelta
