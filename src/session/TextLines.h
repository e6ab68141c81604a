#pragma once

#include "common/PageBuffer.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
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
//
// Every line that is not empty is followed by at least 64 readable bytes (the buffer's padding), so
// a scan may load whole blocks across a line's end (RowFields, StampReader).
//
// The line table costs about one byte a line: each line's length up to the next line when it is
// below 255 (a separate entry for longer lines), and the start of every 64th line. A line is found
// from the start of its block; walks over the lines use the iterator, which steps from line to line.
class TextLines {
public:
    // Offsets are 32-bit: a buffer holds less than MaxBytes (4 GiB).
    static constexpr std::uint64_t MaxBytes = std::uint64_t(1) << 32;

    // Splits a buffer while the reader fills it: bytes go to Data() + Filled() in blocks, and
    // Append indexes each block while it is still in the cache.
    class Builder {
        struct State;

    public:
        // Room for `capacity` bytes. Throws std::length_error for MaxBytes or more, std::bad_alloc.
        explicit Builder(std::size_t capacity);
        Builder(Builder&&) noexcept;
        Builder& operator=(Builder&&) noexcept;
        ~Builder();

        char* Data();
        std::size_t Filled() const;
        std::size_t Capacity() const;
        // The next `count` bytes after Filled() hold data. It may read up to LooksAhead bytes
        // past them (and ignore them), which must not be written meanwhile.
        void Append(std::size_t count);
        static constexpr std::size_t LooksAhead = 64;
        // The lines of the bytes filled so far; the builder is empty afterwards.
        TextLines Finish();

        // The bytes from `from` to Capacity(), split apart from the builder (on another thread):
        // the tail is filled and split like the builder, and Join puts its lines behind the
        // builder's once the builder is filled up to `from` (and its splitting, which looks
        // ahead, is done: the tail's bytes must not be written then).
        class Tail {
        public:
            Tail();
            Tail(Tail&&) noexcept;
            Tail& operator=(Tail&&) noexcept;
            ~Tail();
            // The builder's buffer; the tail's bytes go to Data() + Filled().
            char* Data();
            std::size_t Filled() const;
            void Append(std::size_t count);

        private:
            friend class Builder;
            std::unique_ptr<State> state_;
        };
        Tail TailFrom(std::size_t from);
        // Throws std::logic_error when the builder is not filled up to the tail's start.
        void Join(Tail&& tail);

    private:
        std::unique_ptr<State> state_;
    };

    TextLines() = default;

    // Splits the bytes at every CR LF; a final CR LF gives one last, empty line; no bytes, no lines.
    // Throws std::length_error for MaxBytes or more.
    static TextLines SplitAtCrLf(std::string_view bytes);
    // Lines made from separate texts (tests, small lists); a text must not hold a CR LF.
    static TextLines FromList(const std::vector<std::string>& lines);

    std::size_t size() const { return leadingEmpty_ + count_; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const {
        return index < leadingEmpty_ ? std::string_view() : storage_->Line(first_ + index - leadingEmpty_);
    }
    std::string_view at(std::size_t index) const;

    // Lines [begin, end) of this list, with `leadingEmpty` empty rows put in front.
    TextLines Slice(std::size_t begin, std::size_t end, std::size_t leadingEmpty = 0) const;
    // This list without its last `count` lines (all of them when it has fewer).
    TextLines DropLast(std::size_t count) const;

    std::vector<std::string> ToList() const;

    // All bytes of the buffer the lines are in (of the whole file, also for a slice).
    std::string_view Bytes() const;
    // Where the first line starts whose first byte after blanks is "[", counting lines as profile
    // files do (every LF ends one); the number of bytes when there is none. Of the buffer as read.
    std::size_t FirstBracketLine() const;

private:
    // A line of 255 bytes or more with its line end: where it begins and where its text ends.
    struct LongLine {
        std::uint32_t line;
        std::uint32_t begin;
        std::uint32_t end;
    };
    static constexpr std::uint8_t LongStep = 255;
    static constexpr std::size_t BlockLines = 64;

    struct Storage {
        PageBuffer bytes;
        std::size_t lineCount = 0;
        // Per line: bytes from its start to the next line's start (a last line counts a CR LF
        // too); LongStep for a long line. Padded with zeros by BlockLines.
        PageBuffer stepTable;
        const std::uint8_t* Steps() const { return reinterpret_cast<const std::uint8_t*>(stepTable.Data()); }
        std::vector<std::uint64_t> blockStarts; // start of line 64 k, for k up to lineCount / 64
        std::vector<LongLine> longLines;        // by line
        std::size_t firstBracketLine = 0;

        // Start of line `line` (at most lineCount).
        std::size_t Start(std::size_t line) const;
        std::size_t LongIndex(std::size_t line) const; // the first long line at or after `line`
        std::string_view Line(std::size_t line) const;
    };

    // Steps from line to line of the storage.
    struct Cursor {
        const Storage* storage = nullptr;
        std::size_t line = 0;
        std::size_t offset = 0;
        std::size_t longIndex = 0;

        std::string_view View() const {
            const std::uint8_t step = storage->Steps()[line];
            if (step != LongStep)
                return std::string_view(storage->bytes.Data() + offset, step - 2u);
            const LongLine& longLine = storage->longLines[longIndex];
            return std::string_view(storage->bytes.Data() + longLine.begin, longLine.end - longLine.begin);
        }
        void Next() {
            const std::uint8_t step = storage->Steps()[line];
            if (step != LongStep)
                offset += step;
            else
                offset = std::size_t(storage->longLines[longIndex++].end) + 2;
            ++line;
        }
        void Previous() {
            --line;
            const std::uint8_t step = storage->Steps()[line];
            if (step != LongStep)
                offset -= step;
            else
                offset = storage->longLines[--longIndex].begin;
        }
    };

public:
    // Walks the lines in order (both ways), one step at a time.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;

        const_iterator() = default;
        std::string_view operator*() const {
            return position_ < leadingEmpty_ ? std::string_view() : cursor_.View();
        }
        const_iterator& operator++() {
            if (position_ >= leadingEmpty_)
                cursor_.Next();
            ++position_;
            return *this;
        }
        const_iterator& operator--() {
            if (!positioned_)
                Position();
            --position_;
            if (position_ >= leadingEmpty_)
                cursor_.Previous();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return position_ == other.position_; }
        // The index of the line it stands on.
        std::size_t Index() const { return position_; }

    private:
        friend class TextLines;
        void Position(); // finds the cursor's offset (end() leaves that until it is stepped back)

        std::size_t position_ = 0;
        std::size_t leadingEmpty_ = 0;
        Cursor cursor_;
        bool positioned_ = true;
    };
    const_iterator begin() const { return IteratorAt(0); }
    // Cheap, so a loop may compare with it on every turn.
    const_iterator end() const {
        const_iterator it;
        it.position_ = size();
        it.leadingEmpty_ = leadingEmpty_;
        it.cursor_.storage = storage_.get();
        it.cursor_.line = first_ + count_;
        it.positioned_ = false;
        return it;
    }
    // An iterator on line `index` (at most size()).
    const_iterator IteratorAt(std::size_t index) const;

private:
    std::shared_ptr<const Storage> storage_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    std::size_t leadingEmpty_ = 0;
};
