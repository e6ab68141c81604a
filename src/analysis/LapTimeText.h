#pragma once

#include <string>
#include <string_view>
#include <vector>

// Lap times as a racer types or pastes them into the lap times list: one or several at once,
// separated by blanks (any Unicode space, tabs), ";" or line breaks, as timing systems and
// spreadsheets give them. Each entry is read by StoredLapTime::FromText, so a time entered is
// the time stored.
namespace LapTimeText {

struct Entries {
    std::vector<std::string> times;      // as stored, in the order entered
    std::vector<std::u32string> refused; // as typed, in the order entered
};

// Whether the character separates two lap times.
bool IsSeparator(char32_t c);

// Every entry of the text: the lap times, and the entries that are none.
Entries Read(std::u32string_view text);

} // namespace LapTimeText
