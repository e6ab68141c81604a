#include "session/CUtils.h"

#include "common/NumberConversion.h"
#include "diagnostics/MDebug.h"
#include "session/RowFields.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A number as decimal text: sign, digits and where the point goes. The value is
// 0.digits x 10^pointAt, so "14.65" is {digits "1465", pointAt 2}.
struct DecimalText {
    bool negative = false;
    std::string digits;
    int pointAt = 0;
};

// Exponents beyond this are no value a lap time or a double can hold; refusing them keeps a typed
// "1e999999" from building a million zeros.
constexpr int MaxExponent = 400;

// Reads [sign] digits [. digits] [e [sign] digits], the plain decimals and the exponent form that
// FormatNumber writes. Blanks around it are allowed; anything else is not a number.
std::optional<DecimalText> ParseDecimal(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    DecimalText result;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        result.negative = text[i++] == '-';
    bool anyDigit = false;
    long long pointAt = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        anyDigit = true;
        if (result.digits.empty() && text[i] == '0')
            continue; // leading zeros do not move the point
        result.digits += text[i];
        ++pointAt;
    }
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && IsDigit(text[i]); ++i) {
            anyDigit = true;
            result.digits += text[i];
        }
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == text.size())
            return std::nullopt;
        int exponent = 0;
        for (; i < text.size() && IsDigit(text[i]); ++i) {
            exponent = exponent * 10 + (text[i] - '0');
            if (exponent > MaxExponent)
                return std::nullopt;
        }
        pointAt += negativeExponent ? -exponent : exponent;
    }
    if (i != text.size())
        return std::nullopt;
    if (result.digits.find_first_not_of('0') == std::string::npos)
        return DecimalText{result.negative, "0", 0};
    if (pointAt > MaxExponent || pointAt < -MaxExponent)
        return std::nullopt;
    result.pointAt = static_cast<int>(pointAt);
    return result;
}

// Writes the number with exactly `decimals` digits after the point and at least one before it,
// rounding on its decimal digits with halves away from zero. A result of zero carries no sign.
std::string RoundToDecimals(const DecimalText& number, int decimals) {
    const int count = static_cast<int>(number.digits.size());
    // The kept digits: the whole part and `decimals` fraction digits, zeros where the text has none.
    std::string kept;
    const int keptEnd = number.pointAt + decimals; // digit index just past the last kept one
    for (int at = std::min(number.pointAt, 0); at < keptEnd; ++at)
        kept += (at >= 0 && at < count) ? number.digits[static_cast<std::size_t>(at)] : '0';
    const bool roundUp =
        keptEnd >= 0 && keptEnd < count && number.digits[static_cast<std::size_t>(keptEnd)] >= '5';
    if (roundUp) {
        std::size_t at = kept.size();
        while (at > 0 && kept[at - 1] == '9')
            kept[--at] = '0';
        if (at == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[at - 1];
    }
    // kept holds every digit from the first position of the text (or from 0.) onwards: drop the
    // zeros in front of the units digit, then place the point.
    const auto wholeLength = kept.size() - static_cast<std::size_t>(decimals);
    std::string whole = kept.substr(0, wholeLength);
    const std::string fraction = kept.substr(wholeLength);
    const auto firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? "0" : whole.substr(firstNonZero);
    const bool isZero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string result = number.negative && !isZero ? "-" : "";
    result += whole;
    if (decimals > 0)
        result += "." + fraction;
    return result;
}

// y written with at most 15 significant digits, cut to tenths on that text and read back.
std::optional<double> RoundToTenthsOnText(double y) {
    auto decimal = ParseDecimal(NumberConversion::FormatNumber(y));
    if (!decimal)
        return std::nullopt;
    auto value = NumberConversion::ToDouble(RoundToDecimals(*decimal, 1));
    if (value && *value == 0)
        return 0.0; // no negative zero
    return value;
}

// The next space at or after p, or end. Fields of data rows are a few bytes long, too short for
// memchr's call to pay off: look at eight bytes at a time instead.
inline const char* FindSpace(const char* p, const char* const end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        constexpr std::uint64_t highs = 0x8080808080808080ull;
        constexpr std::uint64_t spaces = ones * ' ';
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t x = word ^ spaces; // a space becomes a zero byte
            // Marks the zero bytes; a false mark can only follow a true one, never precede it.
            const std::uint64_t zeros = (x - ones) & ~x & highs;
            if (zeros)
                return p + (std::countr_zero(zeros) >> 3);
            p += 8;
        }
        while (p < end && *p != ' ')
            ++p;
        return p;
    } else {
        const void* space = std::memchr(p, ' ', static_cast<std::size_t>(end - p));
        return space ? static_cast<const char*>(space) : end;
    }
}

// The position just after the n-th space (n >= 1) at or after p, or end when there are fewer.
// Counts the spaces of eight bytes at a time, so that a field far along the row (the time stamp
// is the last) is found in one pass.
inline const char* SkipSpaces(const char* p, const char* const end, int n) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Full;
        constexpr std::uint64_t spaces = 0x0101010101010101ull * ' ';
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t x = word ^ spaces;
            // Exactly the high bit of every byte that was a space.
            std::uint64_t marks = ~(((x & lows) + lows) | x | lows);
            const int count = static_cast<int>(RowFields::CountBits(marks));
            if (count >= n) {
                while (--n > 0)
                    marks &= marks - 1;
                return p + (std::countr_zero(marks) >> 3) + 1;
            }
            n -= count;
            p += 8;
        }
    }
    for (; p < end; ++p)
        if (*p == ' ' && --n == 0)
            return p + 1;
    return end;
}

unsigned char FoldCase(unsigned char c) {
    // ASCII and the Latin-1 letters: the texts are single bytes.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 32);
    return c;
}

} // namespace

std::optional<std::string_view> CUtils::GetFieldVal(std::string_view row, int n) {
    if (row.empty())
        return std::nullopt;
    if (n < 0)
        return row.substr(row.size());
    const char* p = row.data();
    const char* const end = p + row.size();
    if (n > 0)
        p = SkipSpaces(p, end, n); // end when there is no field n: the empty text
    return std::string_view(p, static_cast<std::size_t>(FindSpace(p, end) - p));
}

int CUtils::GetFieldCount(std::string_view row) {
    if (row.empty())
        return -1;
    int spaces = 0;
    for (const char c : row)
        spaces += c == ' ';
    return spaces;
}

double CUtils::RoundDown(double x) {
    if (auto rounded = RoundToTenthsOnText(x - 0.05))
        return *rounded;
    MDebug::ErrorMessage("CUtils::RoundUp- Returning initial value: " + NumberConversion::FormatNumber(x));
    return x;
}

double CUtils::RoundUp(double x) {
    if (auto rounded = RoundToTenthsOnText(x + 0.04))
        return *rounded;
    MDebug::ErrorMessage("CUtils::RoundUp-Error: Returning initial value: " +
                         NumberConversion::FormatNumber(x));
    return x;
}

std::string CUtils::StripNonNumeric(std::string_view text, std::string_view keep) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::string result;
    for (const char c : text) {
        bool kept = IsDigit(c);
        for (std::size_t i = 0; !kept && i < keep.size(); ++i)
            kept = FoldCase(static_cast<unsigned char>(keep[i])) == FoldCase(static_cast<unsigned char>(c));
        if (kept)
            result += c;
    }
    return result;
}

std::string CUtils::FormatSingleDecimal(std::string_view text) {
    std::string intermediate;
    bool pointSeen = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.') {
            if (pointSeen || i + 1 == text.size())
                continue;
            pointSeen = true;
        }
        intermediate += text[i];
    }
    // Rounded on the digits as typed: 14.625 is 14.63, which a binary double would make 14.62.
    auto number = ParseDecimal(intermediate);
    if (!number)
        return {};
    return RoundToDecimals(*number, 2);
}

bool CUtils::IsEmptyArray(const std::vector<std::string>& list) {
    return list.empty() || list.front().empty();
}

std::optional<std::string> CUtils::GetFileNameFromPath(std::string_view path) {
    const auto last = path.find_last_of("/\\");
    if (last == std::string_view::npos)
        return std::nullopt;
    return std::string(path.substr(last + 1));
}

std::string CUtils::AddPathSep(std::string path, bool atStart, bool atEnd) {
    if (path.empty())
        return path;
    const auto isSeparator = [](char c) { return c == '/' || c == '\\'; };
    if (atStart && !isSeparator(path.front()))
        path.insert(path.begin(), '/');
    if (atEnd && !isSeparator(path.back()))
        path += '/';
    return path;
}
