#include "common/NumberConversion.h"

#include "common/AsciiText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace NumberConversion {
namespace {

using AsciiText::TrimBlanks;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

template <typename Int> std::optional<Int> RoundTo(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default rounding mode: halves to even
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(rounded);
}

template <typename Int> std::optional<Int> ToInt(std::string_view text) {
    // Fastest path: a plain run of at most nine digits, optionally negative (time stamps).
    if (!text.empty() && text.size() <= 10) {
        const bool negative = text.front() == '-';
        std::size_t i = negative ? 1 : 0;
        if (i < text.size()) {
            long long whole = 0;
            for (; i < text.size() && IsDigit(text[i]); ++i)
                whole = whole * 10 + (text[i] - '0');
            if (i == text.size() && !(negative && text.size() == 1)) {
                whole = negative ? -whole : whole;
                if (whole < std::numeric_limits<Int>::min() || whole > std::numeric_limits<Int>::max())
                    return std::nullopt;
                return static_cast<Int>(whole);
            }
        }
    }
    text = TrimBlanks(text);
    // Fast path for plain whole numbers, the common case of time stamps and settings.
    // One sign at most: after a "+" no "-" may follow ("+-5" is not a number).
    const bool plus = text.starts_with('+');
    std::string_view digits = plus ? text.substr(1) : text;
    if (!digits.empty() && (IsDigit(digits.front()) || (!plus && digits.front() == '-'))) {
        long long whole = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole);
        if (error == std::errc() && end == digits.data() + digits.size()) {
            if (whole < std::numeric_limits<Int>::min() || whole > std::numeric_limits<Int>::max())
                return std::nullopt;
            return static_cast<Int>(whole);
        }
    }
    auto value = ToDouble(text);
    if (!value)
        return std::nullopt;
    return RoundTo<Int>(*value);
}

} // namespace

std::optional<double> ToDouble(std::string_view text) {
    text = TrimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A number starts with a digit or a point followed by a digit; this keeps out "inf", "nan",
    // hexadecimal and a second sign, which from_chars would otherwise take.
    if (text.empty() ||
        !(IsDigit(text.front()) || (text.front() == '.' && text.size() > 1 && IsDigit(text[1]))))
        return std::nullopt;
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::int32_t> ToInt32(std::string_view text) {
    return ToInt<std::int32_t>(text);
}
std::optional<std::int16_t> ToInt16(std::string_view text) {
    return ToInt<std::int16_t>(text);
}
std::optional<std::int32_t> RoundToInt32(double value) {
    return RoundTo<std::int32_t>(value);
}
std::optional<std::int16_t> RoundToInt16(double value) {
    return RoundTo<std::int16_t>(value);
}

std::string FormatNumber(double value) {
    if (value == 0)
        return "0"; // also for -0
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (error != std::errc())
        return {};
    return std::string(buffer, end);
}

} // namespace NumberConversion
