#pragma once

#include <cstddef>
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
    static TextLines SplitAtCrLf(std::string bytes);
    // Lines made from separate texts (tests, small lists).
    static TextLines FromList(const std::vector<std::string>& lines);

    std::size_t size() const { return leadingEmpty_ + count_; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const {
        return index < leadingEmpty_ ? std::string_view() : storage_->lines[first_ + index - leadingEmpty_];
    }
    std::string_view at(std::size_t index) const;

    // Lines [begin, end) of this list, with `leadingEmpty` empty rows put in front.
    TextLines Slice(std::size_t begin, std::size_t end, std::size_t leadingEmpty = 0) const;
    // This list without its last `count` lines (all of them when it has fewer).
    TextLines DropLast(std::size_t count) const;

    std::vector<std::string> ToList() const;

private:
    struct Storage {
        std::string bytes;
        std::vector<std::string_view> lines;
    };
    std::shared_ptr<const Storage> storage_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::size_t leadingEmpty_ = 0;
};
