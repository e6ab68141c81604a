#pragma once

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

// Text for comma-separated files: a field that holds a comma, a quote or a line end is quoted, its
// quotes doubled; every other field is written as it is. Files meant for spreadsheets write their
// cells through Cell.
namespace CsvText {

// The text in quotes, its quotes doubled, after `lead`.
inline std::string Quoted(std::string_view text, std::string_view lead = {}) {
    std::string quoted = "\"";
    quoted += lead;
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

inline std::string Field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    return Quoted(text);
}

// A finite number written out whole, with an optional sign: "-2.5", "+3", "1e-4".
inline bool IsNumber(std::string_view text) {
    if (text.starts_with('+') || text.starts_with('-'))
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A cell that a spreadsheet shows as text and never runs: text starting with =, +, -, @, a tab or
// a carriage return would be taken for a formula, so it gets a leading ' and is quoted. Numbers
// ("-2.5") stay numbers.
inline std::string Cell(std::string_view text) {
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos ||
        IsNumber(text))
        return Field(text);
    return Quoted(text, "'");
}

} // namespace CsvText
