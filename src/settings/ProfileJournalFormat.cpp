/*
 * Writes and reads the 128-byte journal header as little-endian fields at fixed offsets, sealed by
 * a hash of its first 104 bytes. Encode fills the fields and then the seal. Decode first tells a
 * header that was never written from one that is foreign, then checks the magic, the seal and the
 * reserved zero fields, reads the fields back, and accepts them only when their sizes fit together
 * as one write makes them.
 */
#include "settings/ProfileJournalFormat.h"

#include <algorithm>
#include <string_view>

namespace ProfileJournalFormat {
namespace {

constexpr std::array<char, 8> Magic = {'K', 'V', 'J', 'R', 'N', 'L', '0', '3'};
// The seal at 104 covers every byte before it: the magic, all fields and the reserved u32 at 68.
// The 8 zero bytes at 120 lie outside it and are checked on their own by Decode.
constexpr std::size_t Hashed = 104;
// Far beyond any file, and small enough that no sum of sizes below overflows.
constexpr std::uint64_t MaxFileSize = std::uint64_t(1) << 62;

// Stores the low `bytes` bytes, least significant first, whatever the machine's byte order: 0x0102
// in 4 bytes becomes 02 01 00 00.
void Put(char* at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint64_t Get(const char* at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(at[i])) << (8 * i);
    return value;
}

void PutDigest(char* at, const ProfileDigest& digest) {
    Put(at, digest.low, 8);
    Put(at + 8, digest.high, 8);
}

ProfileDigest GetDigest(const char* at) {
    return {Get(at, 8), Get(at + 8, 8)};
}

} // namespace

Bytes Encode(const Header& header) {
    // Value-initialised to zeros, so the reserved fields at 68 and 120 hold the zeros Decode
    // demands.
    Bytes bytes{};
    std::copy(Magic.begin(), Magic.end(), bytes.begin());
    Put(&bytes[8], header.device, 8);
    Put(&bytes[16], header.inode, 8);
    Put(&bytes[24], header.offset, 8);
    Put(&bytes[32], header.keptFrom, 8);
    Put(&bytes[40], header.oldSize, 8);
    Put(&bytes[48], header.newSize, 8);
    Put(&bytes[56], header.insertLength, 8);
    Put(&bytes[64], header.granularity, 4);
    PutDigest(&bytes[72], header.prefix);
    PutDigest(&bytes[88], header.body);
    // Computed over the finished bytes, so it must stay the last field written.
    PutDigest(&bytes[104], ProfileHash::Of(std::string_view(bytes.data(), Hashed)));
    return bytes;
}

Verdict Decode(const char* bytes, std::size_t length, Header& header) {
    // The header is written last, into a hole the body left: a journal whose making was stopped
    // starts with zeros, or is shorter than the magic.
    if (length < Magic.size() || std::all_of(bytes, bytes + Magic.size(), [](char c) { return c == 0; }))
        return Verdict::Unfilled;
    // The length is checked before anything past the magic is read, and nonzero reserved bytes
    // make the header foreign.
    if (length < HeaderSize || !std::equal(Magic.begin(), Magic.end(), bytes) || Get(bytes + 68, 4) != 0 ||
        Get(bytes + 120, 8) != 0 ||
        GetDigest(bytes + 104) != ProfileHash::Of(std::string_view(bytes, Hashed)))
        return Verdict::Foreign;
    header.device = Get(bytes + 8, 8);
    header.inode = Get(bytes + 16, 8);
    header.offset = Get(bytes + 24, 8);
    header.keptFrom = Get(bytes + 32, 8);
    header.oldSize = Get(bytes + 40, 8);
    header.newSize = Get(bytes + 48, 8);
    header.insertLength = Get(bytes + 56, 8);
    header.granularity = static_cast<std::uint32_t>(Get(bytes + 64, 4));
    header.prefix = GetDigest(bytes + 72);
    header.body = GetDigest(bytes + 88);
    // For offset 100, keptFrom 110, oldSize 200 and insertLength 30, newSize must be 100 + 30 + 90
    // = 220, and the size change of 20 stays under MaxChange. Checking keptFrom <= oldSize first
    // keeps oldSize - keptFrom from wrapping.
    const bool consistent =
        header.oldSize <= MaxFileSize && header.offset <= header.keptFrom &&
        header.keptFrom <= header.oldSize && header.insertLength <= MaxChange &&
        (header.granularity == 1 || header.granularity == 512) &&
        header.newSize == header.offset + header.insertLength + (header.oldSize - header.keptFrom) &&
        std::max(header.oldSize, header.newSize) - std::min(header.oldSize, header.newSize) <= MaxChange;
    return consistent ? Verdict::Whole : Verdict::Foreign;
}

} // namespace ProfileJournalFormat
