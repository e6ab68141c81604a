#pragma once

#include <utility>

// A range of one axis in plot coordinates.
struct ChartRange {
    double low = 0;
    double high = 1;
};

// How the ranges a chart shows at home are worked out from what its series span.
namespace ChartRanges {

// A span as its axis shows it: a twentieth wider each side. With `fromZero` (bars and areas stand
// on 0) it reaches 0, without a margin there. No span shows 0 to 1, a single value that value +-1.
ChartRange Padded(double from, double to, bool fromZero);

// Share of the plot that one series' step along the depth axis takes: all steps together take at
// most a quarter, so many series still leave room for the data.
double DepthFraction(int seriesCount);

// Both ranges widened round their centres until one unit takes as many pixels on either axis of a
// plot area `width` x `height` pixels, keys then values.
std::pair<ChartRange, ChartRange> EqualScales(const ChartRange& keys, const ChartRange& values, double width,
                                              double height);

} // namespace ChartRanges
