/*
 * Builds the CSV text of what a graph draws. For each non-null lap of the graph and each of the
 * graph's channels, in that order, it gathers one series: the heading from the graph's column
 * label, the lap's value texts and the matching times. The finished list goes to SeriesCsv::Write,
 * which lays out the rows.
 */
#include "graphs/ChartDataTable.h"

#include "common/SeriesCsv.h"
#include "graphs/CGraph.h"
#include "platform/TextCodec.h"

#include <memory>
#include <vector>

namespace {

struct Series {
    SeriesCsv::Series csv;
    std::shared_ptr<const std::vector<double>> times;
    std::shared_ptr<const CLap> lap; // keeps the value texts alive
};

} // namespace

namespace ChartDataTable {

std::string Csv(const CGraph& graph) {
    std::vector<Series> series;
    for (const auto& lap : graph.LapSet()) {
        // Null entries in the lap set add no columns.
        if (!lap)
            continue;
        const auto& names = graph.ChannelBytes();
        for (std::size_t channel = 0; channel < names.size(); ++channel) {
            Series one;
            one.csv.heading = TextCodec::ToFileText(
                graph.ColumnLabelFor(*lap, graph.ChannelSet().value(static_cast<qsizetype>(channel))));
            one.lap = lap;
            one.csv.values = lap->GetChannel(names[channel]);
            one.times = lap->GetChannelTimes(names[channel]);
            // A raw pointer into `one.times`, so `series` must stay alive until Write below has
            // returned.
            one.csv.times = one.times.get();
            // GetChannel's one empty slot stands for "no value at all".
            if (one.csv.values.size() == 1 && one.csv.values.front().empty())
                one.csv.values.clear();
            series.push_back(std::move(one));
        }
    }

    // Built only after every series has been gathered, so no series moves once its times pointer
    // has been handed out.
    std::vector<SeriesCsv::Series> table;
    for (const Series& one : series)
        table.push_back(one.csv);
    return SeriesCsv::Write(table);
}

} // namespace ChartDataTable
