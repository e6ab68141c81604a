#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Taking the list entries apart: an entry is split at every single blank and its pieces are
// counted from 1. In a session entry ("Session: 1 - Run1.CDR") and a lap entry
// ("Session: 1 Lap: 3 - 14.63s") the second piece is the session number; in a lap entry the
// fourth piece is the lap number, the key of the lap in its session.
namespace EntryText {

std::vector<std::string> Pieces(std::string_view entry);
// Throw std::invalid_argument when the piece is missing or not a 16-bit number.
std::int16_t SessionNumber(std::string_view entry);
std::string LapKey(std::string_view entry);

} // namespace EntryText
