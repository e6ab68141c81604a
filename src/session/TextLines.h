#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// An immutable list of text lines that share one byte buffer: a session file read whole, split at
// CR LF without copying any line. Copies and slices are cheap and keep the buffer alive, so a lap
// that a chart still holds keeps its rows after its session has gone.
//
// A slice may start with empty rows in front of the buffer's lines (a cut lap keeps its rows from
// index 1 on, with an empty row 0).
class TextLines {
public:
    TextLines() = default;

    // Splits the bytes at every CR LF; a final CR LF gives one last, empty line; no bytes, no lines.
    // Throws std::length_error for MaxBytes or more.
    static TextLines SplitAtCrLf(std::string bytes);
    // Lines made from separate texts (tests, small lists); a text must not hold a CR LF.
    static TextLines FromList(const std::vector<std::string>& lines);

    std::size_t size() const { return leadingEmpty_ + count_; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const {
        return index < leadingEmpty_ ? std::string_view() : storage_->Line(first_ + index - leadingEmpty_);
    }

    // Lines are kept as 32-bit offsets into the buffer (4 bytes a line instead of 16), so a
    // buffer holds less than 4 GiB.
    static constexpr std::size_t MaxBytes = 0xFFFFFFFFu;
    std::string_view at(std::size_t index) const;

    // Lines [begin, end) of this list, with `leadingEmpty` empty rows put in front.
    TextLines Slice(std::size_t begin, std::size_t end, std::size_t leadingEmpty = 0) const;
    // This list without its last `count` lines (all of them when it has fewer).
    TextLines DropLast(std::size_t count) const;

    std::vector<std::string> ToList() const;

private:
    // Line i runs from starts[i] to two bytes (its CR LF) before starts[i + 1]; the last line
    // runs to the end of the bytes.
    struct Storage {
        std::string bytes;
        std::vector<std::uint32_t> starts;
        std::string_view Line(std::size_t i) const {
            const std::size_t begin = starts[i];
            const std::size_t end = i + 1 < starts.size() ? starts[i + 1] - 2 : bytes.size();
            return std::string_view(bytes.data() + begin, end - begin);
        }
    };
    std::shared_ptr<const Storage> storage_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::size_t leadingEmpty_ = 0;
};
