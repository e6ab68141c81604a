/*
 * Computes Pearson-style normalised correlations over spans of doubles: an autocorrelation across
 * a range of lags, the coefficient of one pattern placement, and a scan of placements that keeps
 * the best. Best scores every whole position with At, then refines the top one between samples
 * with ParabolicPeak on its two neighbours' scores. No state is kept between calls.
 */
#include "analysis/Correlation.h"

#include <algorithm>
#include <cmath>

namespace Correlation {

std::vector<double> Autocorrelation(std::span<const double> values, std::size_t firstLag,
                                    std::size_t lastLag) {
    const std::size_t n = values.size();
    // The n == 0 test comes first so that n - 1 cannot wrap. A first lag past the last lag with an
    // overlap gives an empty result; for example, n = 5 with firstLag 5 returns {}.
    if (n == 0 || firstLag > std::min(lastLag, n - 1))
        return {};
    double mean = 0.0;
    for (double value : values)
        mean += value;
    mean /= static_cast<double>(n);
    std::vector<double> centred(n);
    // These prefix sums give each lag's two stretch energies by one subtraction each, rather than
    // by a loop per lag.
    std::vector<double> energy(n + 1, 0.0); // energy[i]: of the first i values
    for (std::size_t i = 0; i < n; ++i) {
        centred[i] = values[i] - mean;
        energy[i + 1] = energy[i] + centred[i] * centred[i];
    }
    lastLag = std::min(lastLag, n - 1);
    std::vector<double> result(lastLag - firstLag + 1, 0.0);
    for (std::size_t lag = firstLag; lag <= lastLag; ++lag) {
        const std::size_t count = n - lag;
        const double* a = centred.data();
        const double* b = centred.data() + lag;
        // There are four independent partial sums, which are added pairwise at the end. The tail
        // loop below adds the last count % 4 products to sum0.
        double sum0 = 0.0, sum1 = 0.0, sum2 = 0.0, sum3 = 0.0;
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4) {
            sum0 += a[i] * b[i];
            sum1 += a[i + 1] * b[i + 1];
            sum2 += a[i + 2] * b[i + 2];
            sum3 += a[i + 3] * b[i + 3];
        }
        for (; i < count; ++i)
            sum0 += a[i] * b[i];
        const double head = energy[count];
        // This covers indices lag to n - 1, the same count as head. For example, n = 10 and lag =
        // 3 gives energy[10] - energy[3], which is the seven values 3..9.
        const double tail = energy[n] - energy[lag];
        const double scale = std::sqrt(head * tail);
        result[lag - firstLag] = scale > 0.0 ? ((sum0 + sum1) + (sum2 + sum3)) / scale : 0.0;
    }
    return result;
}

double ParabolicPeak(double left, double middle, double right) {
    const double curvature = left - 2.0 * middle + right;
    // The negated test also rejects a NaN curvature. A flat or rising triple, or a middle below
    // either neighbour, yields no shift.
    if (!(curvature < 0.0) || middle < left || middle < right)
        return 0.0;
    // For example, with 0.5, 1, 0.7: the curvature is -0.8, so the offset is -0.1 / -0.8 = 0.125,
    // toward the higher right side.
    return std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5);
}

double At(std::span<const double> signal, std::span<const double> pattern, std::size_t centre,
          long long position, std::size_t minOverlap) {
    const long long size = static_cast<long long>(signal.size());
    const long long offset = position - static_cast<long long>(centre); // signal index of pattern[0]
    // The loop runs only over pattern indices j whose signal index offset + j lies in [0, size).
    const long long from = std::max(0LL, -offset);
    const long long to = std::min(static_cast<long long>(pattern.size()), size - offset);
    // Even with a minOverlap of 0 or 1, at least two samples are needed, because a single sample
    // has no variance.
    if (to - from < static_cast<long long>(std::max<std::size_t>(minOverlap, 2)))
        return -1.0;
    double sp = 0.0, sp2 = 0.0, ss = 0.0, ss2 = 0.0, sps = 0.0;
    const double* p = pattern.data();
    const double* s = signal.data();
    for (long long j = from; j < to; ++j) {
        const double a = p[j];
        const double b = s[offset + j];
        sp += a;
        sp2 += a * a;
        ss += b;
        ss2 += b * b;
        sps += a * b;
    }
    const auto count = static_cast<double>(to - from);
    // These are count squared times each variance; the count factors cancel in the ratio.
    const double varianceP = count * sp2 - sp * sp;
    const double varianceS = count * ss2 - ss * ss;
    if (!(varianceP > 0.0) || !(varianceS > 0.0))
        return 0.0;
    return (count * sps - sp * ss) / std::sqrt(varianceP * varianceS);
}

Match Best(std::span<const double> signal, std::span<const double> pattern, std::size_t centre,
           long long first, long long last, std::size_t minOverlap) {
    Match best{static_cast<double>(first), -1.0};
    if (last < first)
        return best;
    std::vector<double> scores(static_cast<std::size_t>(last - first + 1));
    std::size_t top = 0;
    for (std::size_t k = 0; k < scores.size(); ++k) {
        scores[k] = At(signal, pattern, centre, first + static_cast<long long>(k), minOverlap);
        if (scores[k] > scores[top])
            top = k;
    }
    best.score = scores[top];
    best.position = static_cast<double>(first + static_cast<long long>(top));
    // The parabola is used only when the top has a neighbour on both sides and both neighbours had
    // enough overlap to score above -1.
    if (top > 0 && top + 1 < scores.size() && scores[top - 1] > -1.0 && scores[top + 1] > -1.0)
        best.position += ParabolicPeak(scores[top - 1], scores[top], scores[top + 1]);
    return best;
}

} // namespace Correlation
