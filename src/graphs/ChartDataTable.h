#pragma once

#include <string>

class CGraph;

// What a graph draws, as CSV: the time first (seconds since each lap began, as the chart places
// the samples), then one column per series in the chart's order, headed by its legend text. The
// values are the session file's own texts, untouched but for text a spreadsheet would run as a
// formula (CsvText::Cell); a cell stays empty where a lap has no sample at that time. Rows follow
// each other in time, every time any series has once; samples whose time is not a number or too
// large to write follow last, with an empty time.
namespace ChartDataTable {

std::string Csv(const CGraph& graph);

} // namespace ChartDataTable
