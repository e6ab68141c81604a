#pragma once

#include <cstddef>
#include <span>
#include <vector>

// Normalised correlations for finding a repeating pattern in a signal: Pearson's coefficient, so a
// pattern matches whatever its offset and scale (a slow lap is a fast one at a lower speed).
namespace Correlation {

// The autocorrelation of `values` for lags `firstLag` to `lastLag` (to the last lag with an overlap when
// that is fewer): at each lag, the overlapping stretches with the mean of all values removed, divided by
// the root of the product of their energies. 0 where a stretch has no energy.
std::vector<double> Autocorrelation(std::span<const double> values, std::size_t firstLag,
                                    std::size_t lastLag);

// The offset from the middle of three samples to the top of the parabola through them, within half
// a sample either way; 0 when the middle one is not a peak.
double ParabolicPeak(double left, double middle, double right);

struct Match {
    double position; // where pattern[centre] lies on the signal, refined between samples
    double score;    // Pearson's coefficient there; -1 when no position had enough overlap
};

// Slides `pattern` over `signal` with pattern[centre] at each whole position from `first` to `last`
// (signal indices, may lie outside it) and returns the best. Only the samples where a placement
// overlaps the signal count, and a placement needs `minOverlap` of them.
Match Best(std::span<const double> signal, std::span<const double> pattern, std::size_t centre,
           long long first, long long last, std::size_t minOverlap);

// Pearson's coefficient of `pattern` placed with pattern[centre] at `position`; -1 with too little
// overlap; 0 when either is flat.
double At(std::span<const double> signal, std::span<const double> pattern, std::size_t centre,
          long long position, std::size_t minOverlap);

} // namespace Correlation
