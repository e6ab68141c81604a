#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Field n of a row of a session file, cut as CUtils::GetFieldVal cuts it (split at every single
// space, fields counted from 0, "" when the row has no field n), fast enough for every row of a big
// file: the row is read 64 bytes at a time as one bit mask of its spaces, and the common case, the
// last field (the time stamp), is the highest space of that mask.
//
// Only for rows of TextLines (and other texts followed by at least 64 readable bytes): a block is
// loaded whole across the row's end.
namespace RowFields {

// Set bits, without the library call that std::popcount is on a plain x86-64 target.
inline unsigned CountBits(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<unsigned>((x * 0x0101010101010101ull) >> 56);
}

// Bit i set when byte i of the 64 bytes at p is a space, for the first `count` bytes only.
inline std::uint64_t SpaceMask(const char* p, std::size_t count) {
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const auto* block = reinterpret_cast<const __m128i*>(p);
    const auto part = [&](int i) {
        return static_cast<std::uint64_t>(
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(block + i), space))));
    };
    std::uint64_t mask = part(0) | (part(1) << 16) | (part(2) << 32) | (part(3) << 48);
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= std::uint64_t(p[i] == ' ') << i;
#endif
    return count < 64 ? mask & ((std::uint64_t(1) << count) - 1) : mask;
}

// A plain decimal number of 1 to 8 digits (no sign, no blanks), read from the 8 bytes at its start
// without a loop. False for anything else. The text must be followed by readable bytes up to 8.
inline bool ReadDigits(std::string_view text, std::uint32_t& value) {
    const std::size_t length = text.size();
    if (length == 0 || length > 8)
        return false;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text.data(), 8);
    if constexpr (std::endian::native != std::endian::little)
        return false;
    // The digits move to the high end; the bytes freed below them read as "0".
    if (length < 8)
        bytes = (bytes << (8 * (8 - length))) | (0x3030303030303030ull >> (8 * length));
    // Every byte "0" to "9": its high nibble is 3, and adding 6 does not carry into it.
    if ((((bytes & 0xF0F0F0F0F0F0F0F0ull) |
          (((bytes + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4))) != 0x3333333333333333ull)
        return false;
    std::uint64_t v = bytes - 0x3030303030303030ull; // one digit a byte, the first digit lowest
    v = (v * 10) + (v >> 8);                         // pairs of digits in every other byte
    v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
         (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
        32;
    value = static_cast<std::uint32_t>(v);
    return true;
}

// The spaces of a row: its number of fields minus one, as CUtils::GetFieldCount counts them.
inline std::size_t CountSpaces(std::string_view row) {
    std::size_t count = 0;
    const char* const end = row.data() + row.size();
    for (const char* block = row.data(); block < end; block += 64)
        count += CountBits(SpaceMask(block, static_cast<std::size_t>(end - block)));
    return count;
}

inline std::string_view Field(std::string_view row, int n);

// Field n of a row that is not empty, when n is its last field (the common case of time stamps):
// one mask of the row's spaces tells both. Otherwise as Field.
inline std::string_view LastOrField(std::string_view row, int n) {
    if (row.size() <= 64) {
        const std::uint64_t mask = SpaceMask(row.data(), row.size());
        if (CountBits(mask) == static_cast<unsigned>(n))
            return row.substr(mask ? static_cast<std::size_t>(64 - std::countl_zero(mask)) : 0);
    }
    return Field(row, n);
}

// Field n of a row that is not empty.
inline std::string_view Field(std::string_view row, int n) {
    const char* const end = row.data() + row.size();
    if (n < 0)
        return std::string_view(end, 0); // NOLINT(bugprone-string-constructor): empty, at the row's end
    const char* block = row.data();
    const char* start = row.data(); // of field n, once found
    std::uint64_t mask = 0;
    auto need = static_cast<unsigned>(n); // spaces still to pass
    for (;;) {
        const auto left = static_cast<std::size_t>(end - block);
        mask = SpaceMask(block, left);
        if (need == 0)
            break;
        const unsigned count = CountBits(mask);
        if (count < need) {
            if (left <= 64)
                return std::string_view(end, 0); // NOLINT(bugprone-string-constructor): no field n
            need -= count;
            block += 64;
            continue;
        }
        if (count == need) {
            // The field starts after the block's last space and goes past it.
            start = block + (63 - std::countl_zero(mask)) + 1;
            if (left <= 64)
                return std::string_view(start, static_cast<std::size_t>(end - start));
            block += 64;
            mask = SpaceMask(block, static_cast<std::size_t>(end - block));
        } else {
            while (--need > 0)
                mask &= mask - 1;
            start = block + std::countr_zero(mask) + 1;
            mask &= mask - 1; // the spaces after the field's start
        }
        break;
    }
    // The field ends at the next space, or at the row's end.
    for (;;) {
        if (mask)
            return std::string_view(start, static_cast<std::size_t>(block + std::countr_zero(mask) - start));
        if (static_cast<std::size_t>(end - block) <= 64)
            return std::string_view(start, static_cast<std::size_t>(end - start));
        block += 64;
        mask = SpaceMask(block, static_cast<std::size_t>(end - block));
    }
}

} // namespace RowFields
