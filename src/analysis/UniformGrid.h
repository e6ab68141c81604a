#pragma once

#include <span>
#include <string>
#include <vector>

// A channel resampled onto a uniform time grid, so that signals logged at any rate, with jittering or
// missing rows, can be compared sample by sample. Samples denser than the grid are averaged over each
// grid step (no aliasing from a 1000-samples-a-second logger); sparser ones are interpolated linearly.
//
// Only samples whose time stamp is a number above every earlier one count; a value that is not a
// number is left out, and the grid bridges the gap linearly.
namespace UniformGrid {

struct Grid {
    double startMs = 0.0; // time of values[0]: the first time stamp that counts
    double stepMs = 0.0;
    double sampleIntervalMs = 0.0; // the mean interval of the samples that count
    std::vector<double> values;
    std::string error; // why there is no grid, one sentence for the user; empty when there is

    double TimeMs(double index) const { return startMs + index * stepMs; }
};

Grid Resample(std::span<const double> values, std::span<const double> stampsMs, double hz);

} // namespace UniformGrid
