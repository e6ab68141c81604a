/*
 * Turns time series into CSV text: a "Seconds" column, then one column per series, with values
 * lined up by their time stamps. Write gathers rows in a map ordered by time in whole
 * microseconds, then writes each time through SecondsText and each cell through CsvText::Cell.
 */
#include "common/SeriesCsv.h"

#include "common/CsvText.h"

#include <cmath>
#include <map>
#include <utility>

namespace SeriesCsv {

std::optional<std::int64_t> ToMicros(double seconds) {
    const double micros = std::round(seconds * 1e6);
    constexpr double Limit = 9223372036854775808.0; // 2^63
    // NaN fails this test, as do infinities and magnitudes of 2^63 or more.
    if (!(std::abs(micros) < Limit))
        return std::nullopt;
    return static_cast<std::int64_t>(micros);
}

std::string SecondsText(std::int64_t micros) {
    const bool negative = micros < 0;
    // Within ToMicros' range the magnitude fits: -2^63 never comes from it.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(micros) : static_cast<std::uint64_t>(micros);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / 1000000);
    const std::uint64_t part = magnitude % 1000000;
    if (part == 0)
        return text;
    std::string digits = std::to_string(part);
    // Trace 2000050: whole 2, part 50, padded to "000050", trailing zeros dropped, giving
    // "2.00005".
    digits.insert(0, 6 - digits.size(), '0');
    digits.erase(digits.find_last_not_of('0') + 1);
    return text + "." + digits;
}

std::string Write(const std::vector<Series>& series) {
    using Time = std::optional<std::int64_t>;
    const auto order = [](const std::pair<Time, std::size_t>& a, const std::pair<Time, std::size_t>& b) {
        // Rows whose time failed to convert sort after every timed row.
        if (a.first.has_value() != b.first.has_value())
            return a.first.has_value();
        return a < b;
    };
    std::map<std::pair<Time, std::size_t>, std::vector<std::string_view>, decltype(order)> rows(order);
    for (std::size_t s = 0; s < series.size(); ++s) {
        // A series without times adds no rows.
        const std::size_t count =
            series[s].times ? std::min(series[s].values.size(), series[s].times->size()) : 0;
        std::map<Time, std::size_t> seen; // samples of this series so far at each time
        for (std::size_t k = 0; k < count; ++k) {
            const Time at = ToMicros((*series[s].times)[k]);
            // The k-th sample at a time in one series shares a row with the k-th sample at that
            // time in the others, so a repeated time gets a row of its own instead of overwriting
            // the first.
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

} // namespace SeriesCsv
