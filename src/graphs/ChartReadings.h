#pragma once

#include "graphs/ChartData.h"

#include <cstddef>
#include <optional>
#include <vector>

// What the cursor readout says of one series: its value at the first cursor and, with a second
// cursor, its value there and the lowest, highest and mean value of the samples between the two
// (both ends included). Empty where the series has no sample.
struct ChartReading {
    std::optional<double> first;
    std::optional<double> second;
    std::optional<double> low;
    std::optional<double> high;
    std::optional<double> mean;
};

namespace ChartReadings {

// The sample nearest to a time (the earlier of two as near); none when the time lies more than
// half a step outside the series' times.
std::optional<std::size_t> NearestSample(const ChartSeriesView& series, double time);

// The value the series shows at a time: its nearest sample's; none when that is unset.
std::optional<double> ValueAt(const ChartSeriesView& series, double time);

ChartReading Read(const ChartSeriesView& series, double first, std::optional<double> second);

// The time of the sample next to `time` in a direction (+1 later, -1 earlier); none at the end.
std::optional<double> NextSampleTime(const ChartSeriesView& series, double time, int direction);

// The same over several series: the sample time nearest to `time` over all of them (the time
// itself when none is near), and the nearest next one in the direction.
double NearestSampleTime(const std::vector<const ChartSeriesView*>& series, double time);
std::optional<double> NextSampleTime(const std::vector<const ChartSeriesView*>& series, double time,
                                     int direction);

} // namespace ChartReadings
