/*
 * Pure range arithmetic: padding a data span for display, the depth step of 3D charts, and equal
 * units per pixel on both axes.
 */
#include "graphs/ChartRanges.h"

#include <algorithm>

ChartRange ChartRanges::Padded(double from, double to, bool fromZero) {
    // An inverted span, or one containing a NaN, becomes 0..1.
    if (!(from <= to)) {
        from = 0;
        to = 1;
    }
    if (fromZero) {
        from = std::min(from, 0.0);
        to = std::max(to, 0.0);
    }
    if (from == to) {
        from -= 1;
        to += 1;
    }
    // For example, 2..10 with fromZero becomes 0..10 and is padded to 0..10.5, because the zero
    // end stays unpadded.
    const double margin = (to - from) * 0.05;
    return {fromZero && from == 0 ? from : from - margin, fromZero && to == 0 ? to : to + margin};
}

double ChartRanges::DepthFraction(int seriesCount) {
    // The fraction is at most 0.05. For example, 10 series give 0.025.
    return std::min(0.05, 0.25 / std::max(1, seriesCount));
}

std::pair<ChartRange, ChartRange> ChartRanges::EqualScales(const ChartRange& keys, const ChartRange& values,
                                                           double width, double height) {
    // For example, keys -10..10 and values -5..5 in a 400×100 area give 0.1 units per pixel, so
    // the keys widen to -20..20.
    const double perPixel = std::max((keys.high - keys.low) / width, (values.high - values.low) / height);
    const double keyCentre = (keys.low + keys.high) / 2;
    const double valueCentre = (values.low + values.high) / 2;
    return {{keyCentre - perPixel * width / 2, keyCentre + perPixel * width / 2},
            {valueCentre - perPixel * height / 2, valueCentre + perPixel * height / 2}};
}
