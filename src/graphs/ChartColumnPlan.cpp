/*
 * Lays out the chart columns for laps × channels by walking the laps in order. Every channel of a
 * lap that can be read gets a column whose number depends only on the lap's position. A lap that
 * fails is skipped and leaves its columns unused. A failure on the first lap ends the plan with
 * that reason and no columns.
 */
#include "graphs/ChartColumnPlan.h"

#include <cstdint>
#include <limits>

namespace ChartColumnPlan {
namespace {

constexpr long long MaxColumns = std::numeric_limits<std::int16_t>::max(); // column numbers are 16-bit

} // namespace

Plan Make(const std::vector<LapRows>& laps, std::size_t channelCount) {
    Plan plan;
    // Working in long long keeps lapIndex × channels from overflowing int before the limit test.
    const auto channels = static_cast<long long>(channelCount);
    for (std::size_t position = 1; position <= laps.size(); ++position) {
        const LapRows& lap = laps[position - 1];
        const auto lapIndex = static_cast<long long>(position);
        std::string failure = lap.failure;
        // Only the lap's last column is tested; an overflow replaces the lap's own failure text,
        // and a lap with no rows and no reason gets "no values".
        if (lap.rows && lapIndex * channels > MaxColumns)
            failure = "Overflow: column count";
        else if (!lap.rows && failure.empty())
            failure = "no values";
        if (lap.rows && failure.empty()) {
            // rowCount starts at 1, so laps that are all empty still give one row.
            plan.rowCount = std::max(plan.rowCount, *lap.rows);
            plan.columnCount = std::max(plan.columnCount, static_cast<int>(lapIndex * channels));
            for (std::size_t channel = 1; channel <= channelCount; ++channel)
                plan.columns.push_back(
                    {position, channel,
                     static_cast<int>((lapIndex - 1) * channels + static_cast<long long>(channel))});
        } else if (position == 1) {
            plan.failure = failure;
            plan.columns.clear();
            return plan;
        }
    }
    return plan;
}

} // namespace ChartColumnPlan
