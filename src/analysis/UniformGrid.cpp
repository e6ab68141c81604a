/*
 * Puts a channel's samples on a uniform time grid. Resample keeps only stamps that are finite and
 * rising, and it spans the grid from the first of these to the last with a step of 1000/hz ms. It
 * fills the grid one of two ways, chosen by comparing the mean sample interval with the step.
 * Sparse samples are interpolated onto the grid points between each pair of valued samples, and
 * dense samples are averaged into their nearest grid point. Points left unfilled are then bridged
 * by FillGaps from the filled flags. A last pass turns any value that is not finite into an error.
 */
#include "analysis/UniformGrid.h"

#include "common/NumberConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace UniformGrid {
namespace {

// Grid points with a value from the samples keep it; the others are bridged linearly between their
// neighbours, and take the nearest value before the first and after the last.
void FillGaps(std::vector<double>& values, const std::vector<bool>& filled) {
    // previous equal to the size means no filled point has been seen yet.
    std::size_t previous = values.size(); // none yet
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!filled[i])
            continue;
        if (previous == values.size()) {
            for (std::size_t k = 0; k < i; ++k)
                values[k] = values[i];
        } else {
            // For example, values[2] = 10 and values[5] = 16 give a step of 2, so points 3 and 4
            // get 12 and 14.
            const double step = (values[i] - values[previous]) / static_cast<double>(i - previous);
            for (std::size_t k = previous + 1; k < i; ++k)
                values[k] = values[previous] + step * static_cast<double>(k - previous);
        }
        previous = i;
    }
    // Points after the last filled one copy its value. Resample always fills at least one point,
    // so previous is an index here.
    for (std::size_t k = previous + 1; k < values.size(); ++k)
        values[k] = values[previous];
}

} // namespace

Grid Resample(std::span<const double> values, std::span<const double> stampsMs, double hz) {
    Grid grid;
    if (values.size() != stampsMs.size()) {
        grid.error = "The channel has " + std::to_string(values.size()) + " values but " +
                     std::to_string(stampsMs.size()) + " time stamps.";
        return grid;
    }
    if (!(hz > 0.0) || !std::isfinite(hz)) {
        grid.error = "The grid rate must be a number above 0.";
        return grid;
    }
    grid.stepMs = 1000.0 / hz;
    double first = std::numeric_limits<double>::quiet_NaN();
    double last = -std::numeric_limits<double>::infinity();
    std::size_t counted = 0;
    bool anyValue = false;
    for (std::size_t i = 0; i < stampsMs.size(); ++i) {
        // last starts at minus infinity so the first finite stamp counts. A stamp at or before the
        // latest counted one is skipped, and both fill loops repeat this rule through latest.
        if (!std::isfinite(stampsMs[i]) || stampsMs[i] <= last)
            continue;
        if (counted == 0)
            first = stampsMs[i];
        last = stampsMs[i];
        ++counted;
        // A stamp counts even when its value is not a number: it still sets the span and the mean
        // interval.
        anyValue = anyValue || std::isfinite(values[i]);
    }
    if (counted < 2) {
        grid.error = "The channel has fewer than two samples with time stamps in order.";
        return grid;
    }
    if (!anyValue) {
        grid.error = "The channel has no value that is a number.";
        return grid;
    }
    // A stamp far off (a logger glitch) would make the grid huge: refuse a grid much larger than the
    // samples could fill.
    const double points = std::floor((last - first) / grid.stepMs) + 1.0;
    // For example, at 100 Hz, two samples at 0 ms and 10 000 000 ms need 1 000 001 points, well
    // above the limit of 100 016, so they are refused.
    if (points > 8.0 * static_cast<double>(counted) + 100000.0) {
        const double span = (last - first) / 1000.0; // infinite for stamps at both ends of the doubles
        grid.error = "The time stamps span " +
                     (std::isfinite(span) ? NumberConversion::FormatNumber(std::round(span)) + " s"
                                          : std::string("more time than can be counted")) +
                     " for only " + std::to_string(counted) + " samples.";
        return grid;
    }
    grid.startMs = first;
    // For example, 11 counted stamps over 0 to 1000 ms give 100 ms. That is sparse at 20 Hz (a 50
    // ms step) and dense at 5 Hz (a 200 ms step).
    grid.sampleIntervalMs = (last - first) / static_cast<double>(counted - 1);
    // The check above bounds points and makes it finite, since an infinite span is refused, so the
    // cast stays in range.
    const auto size = static_cast<std::size_t>(points);
    grid.values.assign(size, 0.0);
    std::vector<bool> filled(size, false);
    const bool sparse = grid.sampleIntervalMs > grid.stepMs;
    double latest = -std::numeric_limits<double>::infinity();
    if (sparse) {
        // Linear between consecutive samples with values, at every grid point between them.
        double fromTime = std::numeric_limits<double>::quiet_NaN();
        double fromValue = 0.0;
        for (std::size_t i = 0; i < stampsMs.size(); ++i) {
            const double time = stampsMs[i];
            if (!std::isfinite(time) || time <= latest)
                continue;
            latest = time;
            if (!std::isfinite(values[i]))
                continue;
            const double at = (time - first) / grid.stepMs;
            if (std::isnan(fromTime)) {
                // The first valued sample goes to its nearest grid point, which need not be point
                // 0 when the first counted stamp had no value.
                const auto index = std::min(size - 1, static_cast<std::size_t>(std::llround(at)));
                grid.values[index] = values[i];
                filled[index] = true;
            } else {
                const double from = (fromTime - first) / grid.stepMs;
                // Points strictly after the previous sample, up to and including this one, are
                // set. For example, going from 2.4 to 5.0, points 3, 4 and 5 get shares of
                // 0.6/2.6, 1.6/2.6 and 1.
                const auto begin = static_cast<std::size_t>(std::floor(from)) + 1;
                const auto end = std::min(size - 1, static_cast<std::size_t>(std::floor(at)));
                for (std::size_t k = begin; k <= end; ++k) {
                    const double share = (static_cast<double>(k) - from) / (at - from);
                    grid.values[k] = fromValue + share * (values[i] - fromValue);
                    filled[k] = true;
                }
            }
            fromTime = time;
            fromValue = values[i];
        }
    } else {
        // The mean of the samples within half a step of each grid point.
        std::vector<std::uint32_t> counts(size, 0);
        for (std::size_t i = 0; i < stampsMs.size(); ++i) {
            const double time = stampsMs[i];
            if (!std::isfinite(time) || time <= latest)
                continue;
            latest = time;
            if (!std::isfinite(values[i]))
                continue;
            // Adding 0.5 and truncating rounds to the nearest point, with halves going up. For
            // example, with a 10 ms step, 14.9 ms lands on point 1 and 15 ms on point 2.
            const auto index =
                std::min(size - 1, static_cast<std::size_t>((time - first) / grid.stepMs + 0.5));
            grid.values[index] += values[i];
            ++counts[index];
        }
        for (std::size_t k = 0; k < size; ++k) {
            // A point that no sample rounded to stays unfilled, and FillGaps bridges it.
            filled[k] = counts[k] != 0;
            if (filled[k])
                grid.values[k] /= counts[k];
        }
    }
    FillGaps(grid.values, filled);
    // Values near the largest double overflow when averaged or bridged.
    if (!std::all_of(grid.values.begin(), grid.values.end(),
                     [](double value) { return std::isfinite(value); })) {
        // The values are cleared so that an error never comes with values. startMs and the
        // intervals stay set.
        grid.values.clear();
        grid.error = "The channel's values are too large to work with.";
    }
    return grid;
}

} // namespace UniformGrid
