#pragma once

#include "graphs/ChartTypes.h"
#include "graphs/ChartXAxis.h"
#include "graphs/LapColours.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

class CChartControl;
class CLap;

// The "Δ time" pane of line and area charts over distance: for every drawn lap, the time it lost
// (above zero) or gained against a reference lap at the same distance, at the lap's own metres at
// its speed samples. The reference's own trace is the zero line.
namespace DeltaPane {

QString Channel();

// The reference among `laps`: `chosen` when it is drawn and has a distance, else the fastest lap
// with a distance (smallest lap time). None when no lap has a distance.
std::optional<std::size_t> Reference(const std::vector<const CLap*>& laps, ChartXAxis& xAxis,
                                     std::optional<LapColours::Lap> chosen);

// Writes lap i's Δ into column `firstColumn` + 1 + i, names its series in `names` and paints it
// in the lap's colour. A lap without distance, and every lap when there is no reference, gets an
// empty column.
void Draw(CChartControl& chart, int firstColumn, const std::vector<const CLap*>& laps,
          std::optional<std::size_t> reference, ChartXAxis& xAxis, const LapColours& colours,
          std::vector<ChartSeriesName>& names);

} // namespace DeltaPane
