#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

// Which states of a file an interrupted in-place write can have left, told from the old bytes, the
// new bytes and the bytes the file holds now. Positions count from the write's offset; the bytes
// before it are never written and are checked by the caller.
//
// The write puts its new bytes over the old ones and then cuts the file to its new size. Until it
// is synced, each piece of the file reaches the disk or not on its own: in whole sectors for a
// write made with one call (granularity 512, aligned to the file's start), byte by byte for a
// write that moves the tail in pieces (granularity 1). So each piece holds all its old bytes or all
// its new bytes (with the old bytes still beyond the new end, before the cut), and the file's size
// lies between its old and its new size.
namespace ProfileWriteStates {

// Fills `count` bytes from position `at`.
using Source = std::function<void(std::uint64_t at, char* into, std::size_t count)>;

struct Write {
    std::uint64_t offset = 0;      // in the file, for the alignment of sectors
    std::uint64_t oldLength = 0;   // the old tail: old size - offset
    std::uint64_t keptAt = 0;      // the old tail from here on follows the inserted bytes
    std::string_view insert;       // the inserted bytes
    std::uint32_t granularity = 1; // 1 or 512
    Source oldTail;                // the old tail's bytes

    std::uint64_t NewLength() const { return insert.size() + (oldLength - keptAt); }
};

enum class State {
    Interrupted, // a state the write passes through (also: not started yet)
    Completed,   // exactly the new bytes
    Unreachable, // no state of this write: the file was changed by something else
};

State Judge(const Write& write, std::uint64_t fileLength, const Source& file);

} // namespace ProfileWriteStates
