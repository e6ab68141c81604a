#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A table of series as CSV for a spreadsheet: the seconds first, then one column a series headed by
// its name, every cell written through CsvText::Cell. A row holds the samples of every series at one
// time; a cell stays empty where a series has no sample at that time.
namespace SeriesCsv {

struct Series {
    std::string heading;
    std::vector<std::string_view> values;       // the value texts, as the file holds them
    const std::vector<double>* times = nullptr; // seconds, one per value (at least as many)
};

// Times are kept to the microsecond: stamps are whole milliseconds, and a log without stamps counts
// tenths of a second, so equal times of different series meet exactly. None for a time that is not
// a number or beyond what microseconds in 64 bits hold.
std::optional<std::int64_t> ToMicros(double seconds);
// Seconds with as few decimals as the time needs: "0.1", "14.85", "3".
std::string SecondsText(std::int64_t micros);

// Samples of one series at the same time (a row without a time stamp keeps the time before it)
// take rows of their own, so none is lost; samples whose time cannot be written (ToMicros) keep
// their values in rows with an empty time cell, after all the others.
std::string Write(const std::vector<Series>& series);

} // namespace SeriesCsv
