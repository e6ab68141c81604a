#pragma once

#include <string>
#include <string_view>

// Text for comma-separated files: a field that holds a comma, a quote or a line end is quoted, its
// quotes doubled; every other field is written as it is.
namespace CsvText {

inline std::string Field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace CsvText
