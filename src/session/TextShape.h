#pragma once

#include <string>
#include <string_view>

// What a file that reads as too few lines is, told from its first bytes: text in UTF-16 or
// UTF-32 (a byte-order mark), or lines that end with LF or CR alone where a session file's end
// with CR LF. Lines are split at CR LF only, so such a file reads as one line.
namespace TextShape {

// A sentence for the user that says so; empty when the bytes show none of these.
std::string Unusual(std::string_view bytes);

} // namespace TextShape
