#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Where a graph draws what: the chart columns of laps × channels. Lap k (from 1) draws channel i
// (from 1) in column (k − 1) × channels + i, and the chart has as many rows as the longest first
// channel, however long. A lap whose first channel cannot be read draws nothing; when that is the
// first lap, nothing is drawn at all. Columns beyond the chart's 16-bit limit fail the same way.
namespace ChartColumnPlan {

// What a lap's first channel gave: its number of values, or why it could not be read.
struct LapRows {
    std::optional<std::size_t> rows;
    std::string failure;
};

struct Column {
    std::size_t lap;     // position in the graph's laps, from 1
    std::size_t channel; // position in the channel set, from 1
    int column;          // chart column, from 1
};

struct Plan {
    std::size_t rowCount = 1;
    int columnCount = 0;
    std::vector<Column> columns;
    std::string failure; // set when nothing can be drawn: the first lap failed
};

Plan Make(const std::vector<LapRows>& laps, std::size_t channelCount);

} // namespace ChartColumnPlan
