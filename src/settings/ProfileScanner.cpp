/*
 * Finds a section header and a key line in a profile file read through a caller's callback, giving
 * file offsets of where the key is or where a missing one would go. LineReader keeps a buffer that
 * it compacts and grows, and it tracks the file offset of the buffer's first byte. Locate first
 * jumps from "[" to "[" until a header with the wanted name appears, then reads the section line
 * by line until the next header. LocateNearEnd runs Locate on the whole lines of the file's last
 * window. It falls back to a scan of the whole file when the window holds no line start or no such
 * section.
 */
#include "settings/ProfileScanner.h"

#include "common/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace ProfileScanner {
namespace {

using AsciiText::IsBlank;
using AsciiText::TrimBlanks;

// "[Name]" after optional blanks gives the trimmed name; anything after the "]" is ignored. A line
// with no "]" is not a header.
std::optional<std::string_view> HeaderName(std::string_view content) {
    // "[Name" without a closing "]" is no header. "[]" gives an empty name.
    const std::string_view text = TrimBlanks(content);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return TrimBlanks(text.substr(1, close - 1));
}

// A line with file offsets; `content` (without the ending) is valid until the next read.
struct ScannedLine {
    std::uint64_t begin = 0;
    std::uint64_t contentEnd = 0;
    // begin up to contentEnd is the text, contentEnd up to end is "\r\n", "\n" or nothing.
    std::uint64_t end = 0;
    std::string_view content;
};

// The unread bytes are buffer_[pos_, filled_), which sit at file offset base_ + pos_ onward.
class LineReader {
public:
    LineReader(const Source& source, std::size_t bufferSize)
        : source_(source), buffer_(std::max<std::size_t>(bufferSize, 1), '\0') {}

    // The next line, whatever it holds. False at the end of the file.
    bool NextLine(ScannedLine& line) {
        // Where the search for "\n" resumes, so that bytes already searched are not searched again
        // after a refill.
        std::size_t searched = pos_;
        for (;;) {
            const char* data = buffer_.data();
            if (const void* found = std::memchr(data + searched, '\n', filled_ - searched)) {
                const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - data);
                // A "\r" counts as part of the ending only when it lies inside this line, right
                // before its "\n".
                const std::size_t contentEnd = (lf > pos_ && data[lf - 1] == '\r') ? lf - 1 : lf;
                Take(line, lf + 1, contentEnd);
                return true;
            }
            // Counted before Refill moves the unread bytes to the front. Afterwards pos_ is 0, so
            // the search resumes at `scanned`.
            const std::size_t scanned = filled_ - pos_;
            if (!Refill()) {
                if (pos_ == filled_)
                    return false;
                // end equals contentEnd here, and Locate reads that as a line that needs a break
                // before anything inserted after it.
                Take(line, filled_, filled_); // the last line has no ending
                return true;
            }
            searched = pos_ + scanned;
        }
    }

    // Skips to the next line whose first non-blank character is "[" and reads it.
    bool NextBracketLine(ScannedLine& line) {
        for (;;) {
            const char* data = buffer_.data();
            if (const void* found = std::memchr(data + pos_, '[', filled_ - pos_)) {
                const std::size_t bracket = static_cast<std::size_t>(static_cast<const char*>(found) - data);
                std::size_t start = bracket;
                // Walks back over the blanks before "[". The "[" starts a header only if a "\n"
                // precedes them, or, at pos_, if pos_ is known to start a line.
                while (start > pos_ && IsBlank(data[start - 1]))
                    --start;
                if (start > pos_ ? data[start - 1] == '\n' : atLineStart_) {
                    pos_ = start;
                    return NextLine(line);
                }
                // A "[" inside a line can start no header there, so the rest of that line is
                // skipped.
                if (!SkipRestOfLine(bracket + 1))
                    return false;
                continue;
            }
            // Nothing in the buffer. Of its unfinished last line only blanks are worth keeping:
            // after anything else no "[" can start a header on that line.
            std::size_t tail = filled_;
            while (tail > pos_ && data[tail - 1] != '\n')
                --tail;
            // A "\n" in the buffer means the unfinished tail after it starts a line.
            if (tail > pos_)
                atLineStart_ = true;
            if (std::all_of(data + tail, data + filled_, IsBlank)) {
                pos_ = tail;
            } else {
                // The tail holds non-blank text, so it is dropped, and a "[" that arrives later on
                // the same line is not taken for a header.
                pos_ = filled_;
                atLineStart_ = false;
            }
            if (!Refill())
                return false;
        }
    }

    // At the end of the file this is the file's size, since Refill has then read everything.
    std::uint64_t BytesRead() const { return base_ + filled_; }
    char LastByte() const { return lastByte_; }

private:
    // The content view points into buffer_ and becomes invalid when the next Refill moves or
    // resizes it.
    void Take(ScannedLine& line, std::size_t end, std::size_t contentEnd) {
        line.begin = base_ + pos_;
        line.contentEnd = base_ + contentEnd;
        line.end = base_ + end;
        line.content = std::string_view(buffer_.data() + pos_, contentEnd - pos_);
        pos_ = end;
        atLineStart_ = true;
    }

    bool SkipRestOfLine(std::size_t from) {
        for (;;) {
            if (const void* found = std::memchr(buffer_.data() + from, '\n', filled_ - from)) {
                pos_ = static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.data()) + 1;
                atLineStart_ = true;
                return true;
            }
            pos_ = filled_;
            atLineStart_ = false;
            if (!Refill())
                return false;
            from = pos_;
        }
    }

    // Keeps the bytes from pos_ on, moved to the front, and reads more behind them.
    bool Refill() {
        if (ended_)
            return false;
        // Moves the unread bytes to the front and adds the discarded count to base_, so offsets
        // stay true to the file.
        if (pos_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + pos_, filled_ - pos_);
            base_ += pos_;
            filled_ -= pos_;
            pos_ = 0;
        }
        // The buffer is full only when one line fills all of it. Doubling lets a longer line fit:
        // a 1-byte buffer holding a 3-byte line grows to 2, then 4.
        if (filled_ == buffer_.size())
            buffer_.resize(buffer_.size() * 2);
        const std::size_t got = source_(buffer_.data() + filled_, buffer_.size() - filled_);
        // Once the source returns 0, the reader never asks it again.
        if (got == 0) {
            ended_ = true;
            return false;
        }
        filled_ += got;
        lastByte_ = buffer_[filled_ - 1];
        return true;
    }

    const Source& source_;
    std::string buffer_;
    std::uint64_t base_ = 0; // file offset of buffer_[0]
    std::size_t pos_ = 0;    // next unread byte
    std::size_t filled_ = 0;
    bool atLineStart_ = true; // whether pos_ starts a line
    bool ended_ = false;
    char lastByte_ = '\n';
};

} // namespace

Location Locate(const Source& source, std::string_view section, std::string_view key,
                std::size_t bufferSize) {
    Location where;
    LineReader reader(source, bufferSize);
    ScannedLine line;
    const std::string_view wantedSection = TrimBlanks(section);
    for (;;) {
        // When no section matches, a new one goes at the end of the file, after a line break if
        // the last byte is not "\n".
        if (!reader.NextBracketLine(line)) {
            where.insertAt = reader.BytesRead();
            where.insertNeedsBreak = reader.BytesRead() > 0 && reader.LastByte() != '\n';
            return where;
        }
        const auto name = HeaderName(line.content);
        if (name && AsciiText::SameIgnoringCase(*name, wantedSection))
            break;
    }
    where.sectionFound = true;
    where.insertAt = line.end;
    where.insertNeedsBreak = line.end == line.contentEnd;
    const std::string_view wantedKey = TrimBlanks(key);
    while (reader.NextLine(line)) {
        const std::string_view trimmed = TrimBlanks(line.content);
        // Blank lines leave insertAt alone, so a new key lands before the section's trailing blank
        // lines.
        if (trimmed.empty())
            continue;
        if (HeaderName(line.content))
            break;
        where.insertAt = line.end;
        where.insertNeedsBreak = line.end == line.contentEnd;
        if (trimmed.front() == ';')
            continue;
        const std::size_t equals = line.content.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = TrimBlanks(line.content.substr(0, equals));
        if (!AsciiText::SameIgnoringCase(name, wantedKey))
            continue;
        where.keyFound = true;
        where.keyBegin = line.begin;
        where.keyContentEnd = line.contentEnd;
        where.keyEnd = line.end;
        where.keyName = name;
        where.keyContent = line.content;
        where.keyValue = line.content.substr(equals + 1);
        break; // the first one counts
    }
    return where;
}

// The window is NearEndBytes + 1 bytes taken from the end. Everything up to its first "\n" is
// dropped, so the search starts at a line start. When the extra first byte is itself "\n", the
// whole last NearEndBytes are searched.
Location LocateNearEnd(const SourceAt& source, std::uint64_t size, std::string_view section,
                       std::string_view key) {
    if (size > NearEndBytes) {
        // One byte more, to see whether the window starts at a line start.
        const std::uint64_t start = size - NearEndBytes - 1;
        std::string window(static_cast<std::size_t>(NearEndBytes + 1), '\0');
        // The window shrinks to what was read, since a read is shorter only at the end of the
        // file.
        window.resize(source(start, window.data(), window.size()));
        const std::size_t lf = window.find('\n');
        // Without a "\n", one line spans the whole window and no line start is known, so the whole
        // file is scanned instead.
        if (lf != std::string::npos) {
            const std::string_view lines = std::string_view(window).substr(lf + 1);
            std::size_t taken = 0;
            Location where = Locate(
                [&](char* into, std::size_t room) {
                    const std::size_t count = std::min(room, lines.size() - taken);
                    std::memcpy(into, lines.data() + taken, count);
                    taken += count;
                    return count;
                },
                section, key, std::size_t(64) << 10);
            if (where.sectionFound) {
                // Offsets found in the window count from its first whole line, and base turns them
                // into file offsets.
                const std::uint64_t base = start + lf + 1;
                where.insertAt += base;
                where.keyBegin += base;
                where.keyContentEnd += base;
                where.keyEnd += base;
                return where;
            }
        }
    }
    // The whole file is scanned from offset 0 with the default buffer size.
    std::uint64_t offset = 0;
    return Locate(
        [&](char* into, std::size_t room) {
            const std::size_t got = source(offset, into, room);
            offset += got;
            return got;
        },
        section, key);
}

} // namespace ProfileScanner
