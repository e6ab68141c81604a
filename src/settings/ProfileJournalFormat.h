#pragma once

#include "settings/ProfileHash.h"

#include <array>
#include <cstdint>
#include <optional>

// The fixed-size header at the start of a rollback journal, and how it is written and read.
//
// Layout, little-endian: a 128-byte header, then the old tail of the file (its bytes from the
// offset to its old size), then the bytes the write inserts at the offset.
//    0  8 bytes  magic "KVJRNL03"
//    8  u64      device of the file the journal belongs to
//   16  u64      inode of that file
//   24  u64      offset: where the write starts
//   32  u64      kept from: the old bytes from here on follow the inserted ones
//   40  u64      the file's size before the write
//   48  u64      the file's size after the write
//   56  u64      length of the inserted bytes
//   64  u32      granularity: 512 when the write is one write call, whose bytes reach the disk in
//                whole sectors; 1 when it moves the tail in pieces
//   68  u32      0
//   72  16 bytes hash of the file's first megabyte and the megabyte before the offset (no more
//                than the bytes before the offset)
//   88  16 bytes hash of the journal's body (old tail, then inserted bytes)
//  104  16 bytes hash of bytes 0 to 103
//  120  8 bytes  0
namespace ProfileJournalFormat {

inline constexpr std::size_t HeaderSize = 128;
// The largest insert and the largest change of size a journalled write makes: a lap settings line
// is far smaller. A journal claiming more is not one this program wrote, and is refused before its
// body is read.
inline constexpr std::uint64_t MaxChange = std::uint64_t(64) << 20;

struct Header {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t offset = 0;
    std::uint64_t keptFrom = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    std::uint64_t insertLength = 0;
    std::uint32_t granularity = 1;
    ProfileDigest prefix;
    ProfileDigest body;

    std::uint64_t OldTailLength() const { return oldSize - offset; }
    std::uint64_t JournalSize() const { return HeaderSize + OldTailLength() + insertLength; }
};

using Bytes = std::array<char, HeaderSize>;

Bytes Encode(const Header& header);

enum class Verdict {
    Whole,    // a header this program wrote, consistent in itself
    Unfilled, // the header was never written: a kill stopped the journal's making
    Foreign,  // anything else: another version's journal, a damaged one, or not a journal
};

// Reads the first `length` bytes of a journal (fewer than HeaderSize when it is that short).
Verdict Decode(const char* bytes, std::size_t length, Header& header);

} // namespace ProfileJournalFormat
