#pragma once

#include "session/TextLines.h"

#include <cstddef>
#include <cstdint>

// The time stamps of a session's lines as lap cutting reads them, many lines a call: field
// `field` of a line read as a 32-bit whole number (CUtils::GetFieldVal and
// NumberConversion::ToInt32), an empty line reading 0. Lap cutting reads every line of the file,
// so this is the one loop of loading that works on each line's bytes; on processors with AVX2 it
// looks at a row in two 32-byte steps and counts its spaces with one instruction (chosen when the
// program runs, so the program runs on any x86-64).
namespace StampReader {

// Reads the stamps of up to `count` lines from `line` on into `stamps`, and moves `line` past the
// lines read. Stops at the first line that has no time stamp (its field missing, empty or not a
// whole number) and leaves `line` on it. Returns the number of stamps read.
using Reader = std::size_t (*)(TextLines::const_iterator& line, std::size_t count, int field,
                               std::int32_t* stamps);

// The fastest reader this processor runs.
Reader Best();
// The reader for any x86-64 (or any other processor), and the AVX2 one where the processor has it
// (nullptr otherwise); tests compare both.
Reader Portable();
Reader Wide();

} // namespace StampReader
