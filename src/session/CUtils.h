#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small stateless helpers: fields of a data row, lap-time rounding and cleaning, and paths.
class CUtils {
public:
    // Field n (from 0) of a row split at every single space. An empty row gives an unset value
    // (std::nullopt); a field that does not exist gives the empty text. The view points into the row.
    static std::optional<std::string_view> GetFieldVal(std::string_view row, int n);
    // Index of the last field: the number of pieces minus one (-1 for an empty row).
    static int GetFieldCount(std::string_view row);

    // Lap time cut down (RoundDown) or up (RoundUp) to tenths of a second.
    static double RoundDown(double x);
    static double RoundUp(double x);

    // A typed lap time: only digits and the characters of `keep` (case ignored) survive.
    static std::string StripNonNumeric(std::string_view text, std::string_view keep);
    // The first "." that is not the last character survives; the number gets two decimals.
    static std::string FormatSingleDecimal(std::string_view text);

    // True when the list has no elements or its first element is empty.
    static bool IsEmptyArray(const std::vector<std::string>& list);

    // What follows the last path separator ("/" or "\"); unset when there is none.
    static std::optional<std::string> GetFileNameFromPath(std::string_view path);
    // Puts the platform's separator in front of and/or after a non-empty path, unless already there.
    static std::string AddPathSep(std::string path, bool atStart, bool atEnd);
};
