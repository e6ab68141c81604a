#include "graphs/ChartDataTable.h"

#include "common/CsvText.h"
#include "graphs/CGraph.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Times are kept to the microsecond: stamps are whole milliseconds, and a log without stamps counts
// tenths of a second, so equal times of different laps meet exactly.
using Micros = std::int64_t;

// None for a time that is not a number or beyond what microseconds in 64 bits hold (stamps near
// the largest double give such times): those samples get rows with an empty time.
std::optional<Micros> ToMicros(double seconds) {
    const double micros = std::round(seconds * 1e6);
    constexpr double Limit = 9223372036854775808.0; // 2^63
    if (!(std::abs(micros) < Limit))
        return std::nullopt;
    return static_cast<Micros>(micros);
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

    // Every time of every series, in order, with the sample each series has there. Samples of one
    // series at the same time (a row without a time stamp keeps the time before it) take rows of
    // their own, so none is lost; so do samples without a time, after all the others.
    using Time = std::optional<Micros>;
    const auto order = [](const std::pair<Time, std::size_t>& a, const std::pair<Time, std::size_t>& b) {
        if (a.first.has_value() != b.first.has_value())
            return a.first.has_value();
        return a < b;
    };
    std::map<std::pair<Time, std::size_t>, std::vector<std::string_view>, decltype(order)> rows(order);
    for (std::size_t s = 0; s < series.size(); ++s) {
        std::map<Time, std::size_t> seen; // samples of this series so far at each time
        for (std::size_t k = 0; k < series[s].values.size(); ++k) {
            const Time at = ToMicros((*series[s].times)[k]);
            auto& row = rows[{at, seen[at]++}];
            if (row.empty())
                row.resize(series.size());
            row[s] = series[s].values[k];
        }
    }

    std::string text = "Seconds";
    for (const Series& one : series)
        text += "," + CsvText::Cell(one.heading);
    text += "\r\n";
    for (const auto& [at, cells] : rows) {
        if (at.first)
            text += SecondsText(*at.first);
        for (const std::string_view cell : cells) {
            text += ',';
            text += CsvText::Cell(cell);
        }
        text += "\r\n";
    }
    return text;
}

} // namespace ChartDataTable
