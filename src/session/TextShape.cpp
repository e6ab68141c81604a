#include "session/TextShape.h"

#include <algorithm>
#include <cstddef>

namespace TextShape {
namespace {

// Enough lines to tell how they end; a file of one line of gigabytes is not read through.
constexpr std::size_t LookedAt = std::size_t(1) << 20;

bool StartsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

} // namespace

std::string Unusual(std::string_view bytes) {
    using namespace std::string_view_literals;
    // UTF-32 first: its little-endian mark begins with UTF-16's.
    if (StartsWith(bytes, "\xFF\xFE\x00\x00"sv) || StartsWith(bytes, "\x00\x00\xFE\xFF"sv))
        return "The file is UTF-32 text (it begins with a byte-order mark); a session file is plain text "
               "with one byte per character, as the logger writes it.";
    if (StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\xFE\xFF"sv))
        return "The file is UTF-16 text (it begins with a byte-order mark); a session file is plain text "
               "with one byte per character, as the logger writes it.";

    bytes = bytes.substr(0, LookedAt);
    std::size_t crLf = 0;
    std::size_t lfAlone = 0;
    std::size_t crAlone = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++crLf;
                ++i;
            } else if (i + 1 < bytes.size() || bytes.size() < LookedAt) {
                ++crAlone; // a CR cut off from its LF by the end of the look is not counted
            }
        } else if (bytes[i] == '\n') {
            ++lfAlone;
        }
    }
    const char* ends = lfAlone > crLf && lfAlone >= crAlone ? "LF" : crAlone > crLf ? "CR" : nullptr;
    if (!ends)
        return {};
    return std::string(crLf == 0 ? "The file's lines end with " : "Most of the file's lines end with ") +
           ends + " alone, not with CR LF as a session file's do.";
}

} // namespace TextShape
