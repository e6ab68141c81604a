#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Text rules shared by the whole program: letter case is folded for ASCII letters only (as the
// profile functions fold it: channel names, keys and section names match that way), and the
// blanks that surround names and values are spaces and tabs.
namespace AsciiText {

constexpr char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

inline std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        c = Fold(c);
    return folded;
}

constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

constexpr std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace AsciiText
