#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

// Hashing and comparing keys as if ASCII letters were folded to lower case, without making a
// folded copy: a channel name may be hundreds of megabytes. Both work on eight bytes at a time.
namespace FoldedKey {

namespace Detail {

constexpr std::uint64_t Ones = 0x0101010101010101ull;
constexpr std::uint64_t HighBits = 0x8080808080808080ull;

inline std::uint64_t Load(const char* bytes, std::size_t count) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, count);
    return word;
}

// Each byte 'A'..'Z' of the word gains 0x20; every other byte stays as it is.
inline std::uint64_t Fold(std::uint64_t word) {
    const std::uint64_t low7 = word & ~HighBits;
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * Ones;
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * Ones;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~word & HighBits;
    return word | (upper >> 2);
}

inline std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
}

} // namespace Detail

// Every bit depends on every byte, so any part of it may pick a slot. Four lanes of eight bytes
// each go side by side: a long key costs the memory bandwidth, not a chain of multiplications.
inline std::uint64_t Hash(std::string_view key) {
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
    const char* bytes = key.data();
    std::size_t i = 0;
    std::uint64_t h = 0xCBF29CE484222325ull ^ key.size();
    if (key.size() >= 32) {
        std::uint64_t lanes[4] = {h, h ^ 1, h ^ 2, h ^ 3};
        for (; i + 32 <= key.size(); i += 32)
            for (int lane = 0; lane < 4; ++lane)
                lanes[lane] = (lanes[lane] ^ Detail::Fold(Detail::Load(bytes + i + 8 * lane, 8))) * K;
        h = Detail::Mix(lanes[0]) ^ (Detail::Mix(lanes[1] + 1) * 3) ^ (Detail::Mix(lanes[2] + 2) * 5) ^
            (Detail::Mix(lanes[3] + 3) * 7);
    }
    for (; i + 8 <= key.size(); i += 8)
        h = (h ^ Detail::Fold(Detail::Load(bytes + i, 8))) * K;
    if (i < key.size())
        h = (h ^ Detail::Fold(Detail::Load(bytes + i, key.size() - i))) * K;
    return Detail::Mix(h);
}

inline bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    if (a.empty() || a.data() == b.data() || std::memcmp(a.data(), b.data(), a.size()) == 0)
        return true; // the usual case: the same bytes, or the same letter case
    std::size_t i = 0;
    for (; i + 8 <= a.size(); i += 8)
        if (Detail::Fold(Detail::Load(a.data() + i, 8)) != Detail::Fold(Detail::Load(b.data() + i, 8)))
            return false;
    const std::size_t rest = a.size() - i;
    return rest == 0 ||
           Detail::Fold(Detail::Load(a.data() + i, rest)) == Detail::Fold(Detail::Load(b.data() + i, rest));
}

} // namespace FoldedKey
