#include "graphs/ChartDataTable.h"

#include "common/CsvText.h"
#include "graphs/CGraph.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Times are kept to the microsecond: stamps are whole milliseconds, and a log without stamps counts
// tenths of a second, so equal times of different laps meet exactly.
using Micros = std::int64_t;

Micros ToMicros(double seconds) {
    return static_cast<Micros>(std::llround(seconds * 1e6));
}

// Seconds with as few decimals as the time needs: "0.1", "14.85", "3".
std::string SecondsText(Micros micros) {
    const bool negative = micros < 0;
    const Micros magnitude = negative ? -micros : micros;
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 1000000);
    Micros part = magnitude % 1000000;
    if (part == 0)
        return text;
    std::string digits = std::to_string(part);
    digits.insert(0, 6 - digits.size(), '0');
    digits.erase(digits.find_last_not_of('0') + 1);
    return text + "." + digits;
}

struct Series {
    std::string heading;
    std::vector<std::string_view> values;
    std::shared_ptr<const std::vector<double>> times;
    std::shared_ptr<const CLap> lap; // keeps the value texts alive
};

} // namespace

namespace ChartDataTable {

std::string Csv(const CGraph& graph) {
    std::vector<Series> series;
    for (const auto& lap : graph.LapSet()) {
        if (!lap)
            continue;
        const auto& names = graph.ChannelBytes();
        for (std::size_t channel = 0; channel < names.size(); ++channel) {
            Series one;
            one.heading = TextCodec::ToFileText(
                graph.ColumnLabelFor(*lap, graph.ChannelSet().value(static_cast<qsizetype>(channel))));
            one.lap = lap;
            one.values = lap->GetChannel(names[channel]);
            one.times = lap->GetChannelTimes(names[channel]);
            // GetChannel's one empty slot stands for "no value at all".
            if (one.values.size() == 1 && one.values.front().empty())
                one.values.clear();
            if (!one.times || one.times->size() < one.values.size())
                one.values.resize(one.times ? one.times->size() : 0);
            series.push_back(std::move(one));
        }
    }

    // Every time of every series, in order, with the sample each series has there. A row without a
    // time stamp keeps the time before it: such samples of one series take rows of their own, so
    // none is lost.
    std::map<std::pair<Micros, std::size_t>, std::vector<std::string_view>> rows;
    for (std::size_t s = 0; s < series.size(); ++s) {
        Micros previous = 0;
        std::size_t repeat = 0;
        for (std::size_t k = 0; k < series[s].values.size(); ++k) {
            const Micros at = ToMicros((*series[s].times)[k]);
            repeat = k > 0 && at == previous ? repeat + 1 : 0;
            previous = at;
            auto& row = rows[{at, repeat}];
            if (row.empty())
                row.resize(series.size());
            row[s] = series[s].values[k];
        }
    }

    std::string text = "Seconds";
    for (const Series& one : series)
        text += "," + CsvText::Field(one.heading);
    text += "\r\n";
    for (const auto& [at, cells] : rows) {
        text += SecondsText(at.first);
        for (const std::string_view cell : cells) {
            text += ',';
            text += CsvText::Field(cell);
        }
        text += "\r\n";
    }
    return text;
}

} // namespace ChartDataTable
