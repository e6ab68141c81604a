#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A short piece of a text for a message. Fields, names and lines come from files and may be
// gigabytes long; a message quotes their start and says how long they are, never copies them whole.
inline std::string Excerpt(std::string_view text, std::size_t limit = 40) {
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, limit)) + "... (" + std::to_string(text.size()) + " bytes)";
}
