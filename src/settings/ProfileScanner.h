#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Finds a section and a key of a profile file in one pass from front to back through a buffer of
// fixed size that always starts at a line start. A session file of hundreds of megabytes costs
// neither its size in memory nor any work per sample line: section headers are found with memchr
// for "[". Names match with blanks trimmed and letter case ignored; of duplicate sections and keys
// the first one counts; ";" lines are comments; a line without "=" is not a key.
namespace ProfileScanner {

// Copies up to `room` bytes of the file into `into` and returns how many; 0 at its end. Throws on
// a read error.
using Source = std::function<std::size_t(char* into, std::size_t room)>;

struct Location {
    bool sectionFound = false;
    // Where a missing key goes: after the section's last non-blank line; without the section,
    // the end of the file (where the new section goes).
    std::uint64_t insertAt = 0;
    // The line before insertAt has no line ending (it is the file's last line).
    bool insertNeedsBreak = false;

    bool keyFound = false;
    std::uint64_t keyBegin = 0;      // the key's line,
    std::uint64_t keyContentEnd = 0; // where its line ending starts,
    std::uint64_t keyEnd = 0;        // and where it ends
    std::string keyName;             // trimmed, spelt as in the file
    std::string keyContent;          // the line without its ending
    std::string keyValue;            // the text after the first "=", untrimmed
};

inline constexpr std::size_t DefaultBufferSize = std::size_t(1) << 20;

// A line longer than the buffer makes it grow.
Location Locate(const Source& source, std::string_view section, std::string_view key,
                std::size_t bufferSize = DefaultBufferSize);

// Reads up to `room` bytes at `offset` into `into` and returns how many; fewer only at the end of
// the file. Throws on a read error.
using SourceAt = std::function<std::size_t(std::uint64_t offset, char* into, std::size_t room)>;

// How much of the end of a file is looked at first.
inline constexpr std::uint64_t NearEndBytes = std::uint64_t(1) << 20;

// Locate as every read and write of a profile file sees it. A lap settings section sits at the
// end of a session file, after hundreds of megabytes of samples, so in a file of more than
// NearEndBytes the whole lines of its last NearEndBytes are searched first, and the first section
// of the name there counts; only when the section is not there is the whole file scanned. A file
// no larger than that, and one whose section is not near its end, get exactly what Locate finds.
// Anything else that reads the section (from a copy of the file in memory, say) must use this too,
// or a file holding the section twice would read one and write the other.
Location LocateNearEnd(const SourceAt& source, std::uint64_t size, std::string_view section,
                       std::string_view key);

} // namespace ProfileScanner
