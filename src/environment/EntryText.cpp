/*
 * Splits list entries into blank-separated pieces and reads the session number and lap key back
 * from them. Both readers throw std::invalid_argument when the entry is too short or the number
 * does not convert.
 */
#include "environment/EntryText.h"

#include "common/NumberConversion.h"

#include <stdexcept>

namespace EntryText {

std::vector<std::string> Pieces(std::string_view entry) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = entry.find(' ', start);
        // Each blank ends a piece, so two blanks in a row give an empty piece and shift every
        // later one: "a  b" gives "a", "", "b". An empty entry gives one empty piece.
        pieces.emplace_back(entry.substr(start, blank == std::string_view::npos ? blank : blank - start));
        if (blank == std::string_view::npos)
            return pieces;
        start = blank + 1;
    }
}

std::int16_t SessionNumber(std::string_view entry) {
    const auto pieces = Pieces(entry);
    if (pieces.size() < 2)
        throw std::invalid_argument("Subscript out of range: no session number in '" + std::string(entry) +
                                    "'");
    const auto number = NumberConversion::ToInt16(pieces[1]);
    if (!number)
        throw std::invalid_argument("Type mismatch: session number '" + pieces[1] + "'");
    return *number;
}

std::string LapKey(std::string_view entry) {
    const auto pieces = Pieces(entry);
    if (pieces.size() < 4)
        throw std::invalid_argument("Subscript out of range: no lap number in '" + std::string(entry) + "'");
    return pieces[3];
}

} // namespace EntryText
