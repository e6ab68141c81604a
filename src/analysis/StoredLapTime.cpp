/*
 * Normalises a lap time into the stored text. FromText checks the characters, makes the decimal
 * mark ".", rounds with CUtils::FormatSingleDecimal, then checks the range. FromSeconds writes a
 * double as fixed text and sends it through FromText, so typed and measured times share one
 * rounding.
 */
#include "analysis/StoredLapTime.h"

#include "common/NumberConversion.h"
#include "session/CUtils.h"

#include <charconv>
#include <cmath>

namespace StoredLapTime {

std::string FromText(std::string_view entry) {
    int digits = 0;
    int points = 0;
    std::string decimal;
    decimal.reserve(entry.size());
    for (const char c : entry) {
        if (c >= '0' && c <= '9') {
            ++digits;
            decimal += c;
        } else if (c == '.' || c == ',') {
            ++points;
            decimal += '.';
        } else {
            // Any other character, including a sign or a blank, rejects the whole entry.
            return {};
        }
    }
    if (digits == 0 || points > 1)
        return {};
    std::string formatted = CUtils::FormatSingleDecimal(decimal);
    const auto seconds = NumberConversion::ToDouble(formatted);
    // The test is written as !(x > 0) so that NaN fails too, and the hour limit is applied to the
    // rounded value.
    if (!seconds || !(*seconds > 0.0) || *seconds > LongestSeconds)
        return {};
    return formatted;
}

std::string FromSeconds(double seconds) {
    // Twice the limit only bounds the written text; FromText applies the real limit after
    // rounding.
    if (!std::isfinite(seconds) || !(seconds > 0.0) || seconds > 2.0 * LongestSeconds)
        return {};
    // The shortest text that reads back as this number, then rounded like a typed one.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed);
    if (written.ec != std::errc())
        return {};
    return FromText(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
}

} // namespace StoredLapTime
