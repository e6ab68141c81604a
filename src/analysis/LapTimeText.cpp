#include "analysis/LapTimeText.h"

#include "analysis/StoredLapTime.h"

#include <algorithm>

namespace LapTimeText {

namespace {

// One entry as stored, or "" when it is no lap time. A lap time is written in ASCII only.
std::string LapTime(std::u32string_view entry) {
    if (std::any_of(entry.begin(), entry.end(), [](char32_t c) { return c > 0x7F; }))
        return {};
    std::string ascii;
    ascii.reserve(entry.size());
    for (const char32_t c : entry)
        ascii.push_back(static_cast<char>(c));
    return StoredLapTime::FromText(ascii);
}

} // namespace

bool IsSeparator(char32_t c) {
    switch (c) {
    case U';':
    case U'\t': // and the other control characters that break or space text
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:   // next line
    case 0xA0:   // no-break space
    case 0x1680: // Ogham space mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
    case 0x202F: // narrow no-break space
    case 0x205F: // medium mathematical space
    case 0x3000: // ideographic space
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A; // the typographic spaces
    }
}

Entries Read(std::u32string_view text) {
    Entries entries;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !IsSeparator(text[i]))
            continue;
        if (i > start) {
            const std::u32string_view entry = text.substr(start, i - start);
            std::string time = LapTime(entry);
            if (time.empty())
                entries.refused.emplace_back(entry);
            else
                entries.times.push_back(std::move(time));
        }
        start = i + 1;
    }
    return entries;
}

} // namespace LapTimeText
