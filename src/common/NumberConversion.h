#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one set of number conversions of the program. Numbers are read and written with "."
// whatever the locale. Whole-number conversions round halves to the even neighbour; a text that
// is not a number, or a value outside the target range, is a failure (std::nullopt).
namespace NumberConversion {

// Blanks (spaces and tabs) around the number are allowed; an empty text is not a number.
std::optional<double> ToDouble(std::string_view text);
std::optional<std::int32_t> ToInt32(std::string_view text);
std::optional<std::int16_t> ToInt16(std::string_view text);

// Round half to even and check the range of the target type.
std::optional<std::int32_t> RoundToInt32(double value);
std::optional<std::int16_t> RoundToInt16(double value);

// A plain decimal with at most 15 significant digits, "." as the point and no trailing zeros
// (123.4, 120, -0.1).
std::string FormatNumber(double value);

} // namespace NumberConversion
