#include "session/TextLines.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t None = static_cast<std::size_t>(-1);

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Building

// The scan below reads blocks of 64 bytes from inside the bytes it splits.
static_assert(TextLines::Builder::LooksAhead >= 64 && PageBuffer::Padding >= TextLines::Builder::LooksAhead);

struct TextLines::Builder::State {
    std::shared_ptr<Storage> storage = std::make_shared<Storage>();
    const char* base = nullptr; // the buffer: the storage's own, or for a tail the builder's
    std::size_t capacity = 0;
    std::size_t begin = 0;     // where the bytes this state splits begin
    std::size_t origin = None; // a tail's first byte: the byte before it is not this state's
    bool lfAtOrigin = false;   // a tail's first byte is an LF, which may end a line
    std::size_t filled = 0;
    std::size_t lineStart = 0;       // where the line being read began
    std::size_t probeLine = 0;       // a line (profile count) whose first non-blank byte is unknown,
    std::size_t probeAt = 0;         // and how far its blanks have been passed; None: no such line
    std::size_t firstBracket = None; // found: no more probing
    bool estimated = false;

    // Room in the step table for `lines` lines and the padding behind them, grown geometrically.
    void ReserveSteps(std::size_t lines) {
        Storage& s = *storage;
        const std::size_t wanted = lines + BlockLines;
        if (wanted <= s.stepTable.Size())
            return;
        PageBuffer table(std::max(wanted, s.stepTable.Size() + s.stepTable.Size() / 2));
        if (s.lineCount > 0)
            std::memcpy(table.Data(), s.stepTable.Data(), s.lineCount);
        s.stepTable = std::move(table);
    }

    // Finds every LF in [from, end): a line ends at it when a CR stands before it, and for
    // profiles a line starts after it. The state lives in locals while the bytes are scanned: the
    // step table is written through a byte pointer, which may alias any member.
    void Scan(std::size_t from, std::size_t end) {
        Storage& s = *storage;
        ReserveSteps(s.lineCount + (end - from) / 2 + 2); // a line ends every two bytes at most
        const char* const data = base;
        const std::size_t firstByte = origin;
        auto* const steps = reinterpret_cast<std::uint8_t*>(s.stepTable.Data());
        std::size_t lines = s.lineCount;
        std::size_t start = lineStart;
        std::size_t bracket = firstBracket;
        std::size_t probeFrom = probeLine;
        std::size_t probe = probeAt;

        // Passes the blanks at the start of the probed line, as far as the bytes go.
        const auto passBlanks = [&] {
            while (probe < end) {
                const char c = data[probe];
                if (IsBlank(c)) {
                    ++probe;
                    continue;
                }
                if (c == '[')
                    bracket = probeFrom;
                probe = None;
                return;
            }
        };
        const auto newLine = [&](std::size_t at) {
            if (at == firstByte)
                lfAtOrigin = true; // whether a CR stands before it is the builder's to tell
            else if (at > 0 && data[at - 1] == '\r') {
                if (lines % BlockLines == 0)
                    s.blockStarts.push_back(start);
                const std::size_t step = at + 1 - start;
                if (step < LongStep) {
                    steps[lines] = static_cast<std::uint8_t>(step);
                } else {
                    steps[lines] = LongStep;
                    s.longLines.push_back(LongLine{static_cast<std::uint32_t>(lines),
                                                   static_cast<std::uint32_t>(start),
                                                   static_cast<std::uint32_t>(at - 1)});
                }
                ++lines;
                start = at + 1;
            }
            if (bracket == None) {
                // Rows start with a digit or a sign: only a blank, a control byte or "[" needs a look.
                const std::size_t next = at + 1;
                if (next < end) {
                    const auto c = static_cast<unsigned char>(data[next]);
                    if (c > ' ' && c != '[')
                        return;
                }
                probeFrom = probe = next;
                passBlanks();
            }
        };

        if (bracket == None && probe != None)
            passBlanks();
        std::size_t at = from;
#if defined(__SSE2__)
        // 64 bytes at a time: one bit per LF. The buffer is padded, so the last block may read past
        // `end`; its bits beyond are dropped.
        const __m128i lf = _mm_set1_epi8('\n');
        for (; at < end; at += 64) {
            const auto* p = reinterpret_cast<const __m128i*>(data + at);
            const auto part = [&](int i) {
                return static_cast<std::uint64_t>(static_cast<std::uint16_t>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(p + i), lf))));
            };
            std::uint64_t mask = part(0) | (part(1) << 16) | (part(2) << 32) | (part(3) << 48);
            if (end - at < 64)
                mask &= (std::uint64_t(1) << (end - at)) - 1;
            while (mask) {
                newLine(at + static_cast<std::size_t>(__builtin_ctzll(mask)));
                mask &= mask - 1;
            }
        }
#else
        for (; at < end; ++at) {
            const void* found = std::memchr(data + at, '\n', end - at);
            if (!found)
                break;
            at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
            newLine(at);
        }
#endif
        s.lineCount = lines;
        lineStart = start;
        firstBracket = bracket;
        probeLine = probeFrom;
        probeAt = probe;
    }

    // A line from `start` whose next line starts at `next`, after the lines so far.
    void AddLine(std::size_t start, std::size_t next) {
        Storage& s = *storage;
        ReserveSteps(s.lineCount + 1);
        if (s.lineCount % BlockLines == 0)
            s.blockStarts.push_back(start);
        const std::size_t step = next - start;
        if (step < LongStep) {
            s.stepTable.Data()[s.lineCount] = static_cast<char>(step);
        } else {
            s.stepTable.Data()[s.lineCount] = static_cast<char>(LongStep);
            s.longLines.push_back(LongLine{static_cast<std::uint32_t>(s.lineCount),
                                           static_cast<std::uint32_t>(start),
                                           static_cast<std::uint32_t>(next - 2)});
        }
        ++s.lineCount;
    }

    // The last line, which has no CR LF.
    void AddLastLine() {
        AddLine(lineStart, filled + 2);
    }

    // Reserves the line table at about its final size from the lines of the bytes seen so far,
    // so that it is not regrown (and briefly doubled) many times.
    void Estimate() {
        estimated = true;
        if (filled <= begin || filled >= capacity)
            return;
        const double scale = static_cast<double>(capacity - begin) / static_cast<double>(filled - begin);
        const auto lines =
            static_cast<std::size_t>(static_cast<double>(storage->lineCount + 1) * scale * 1.05) + 64;
        ReserveSteps(lines);
        storage->blockStarts.reserve(lines / BlockLines + 2);
    }
};

TextLines::Builder::Builder(std::size_t capacity) : state_(std::make_unique<State>()) {
    if (capacity >= MaxBytes)
        throw std::length_error("File too large");
    state_->storage->bytes = PageBuffer(capacity);
    state_->base = state_->storage->bytes.Data();
    state_->capacity = capacity;
}

TextLines::Builder::Builder(Builder&&) noexcept = default;
TextLines::Builder& TextLines::Builder::operator=(Builder&&) noexcept = default;
TextLines::Builder::~Builder() = default;

char* TextLines::Builder::Data() {
    return state_->storage->bytes.Data();
}

std::size_t TextLines::Builder::Filled() const {
    return state_->filled;
}

std::size_t TextLines::Builder::Capacity() const {
    return state_->capacity;
}

namespace {

template <typename State> void AppendTo(State& s, std::size_t count) {
    count = std::min(count, s.capacity - s.filled);
    s.Scan(s.filled, s.filled + count);
    s.filled += count;
    if (!s.estimated && s.filled - s.begin >= (std::size_t(1) << 20))
        s.Estimate();
}

} // namespace

void TextLines::Builder::Append(std::size_t count) {
    AppendTo(*state_, count);
}

TextLines::Builder::Tail TextLines::Builder::TailFrom(std::size_t from) {
    Tail tail;
    State& t = *tail.state_;
    t.base = state_->base;
    t.capacity = state_->capacity;
    t.begin = t.origin = t.filled = t.lineStart = std::min(from, state_->capacity);
    t.probeAt = None; // the line the tail begins in is the builder's to probe
    return tail;
}

TextLines::Builder::Tail::Tail() : state_(std::make_unique<State>()) {}
TextLines::Builder::Tail::Tail(Tail&&) noexcept = default;
TextLines::Builder::Tail& TextLines::Builder::Tail::operator=(Tail&&) noexcept = default;
TextLines::Builder::Tail::~Tail() = default;

char* TextLines::Builder::Tail::Data() {
    return const_cast<char*>(state_->base);
}

std::size_t TextLines::Builder::Tail::Filled() const {
    return state_->filled;
}

void TextLines::Builder::Tail::Append(std::size_t count) {
    AppendTo(*state_, count);
}

void TextLines::Builder::Join(Tail&& tail) {
    State& m = *state_;
    State& t = *tail.state_;
    const std::size_t origin = t.origin;
    if (m.filled != origin)
        throw std::logic_error("A tail joins where the builder's bytes end");
    const char* const data = m.base;

    // The first "[" line: the builder's, or the one it was probing, whose blanks may run on into
    // the tail, or the tail's.
    if (m.firstBracket == None && m.probeAt != None) {
        std::size_t at = m.probeAt;
        while (at < t.filled && IsBlank(data[at]))
            ++at;
        if (at < t.filled) {
            if (data[at] == '[')
                m.firstBracket = m.probeLine;
            m.probeAt = None;
        } else {
            m.probeAt = at;
        }
    }
    if (m.firstBracket == None) {
        m.firstBracket = t.firstBracket;
        if (m.probeAt == None) {
            m.probeLine = t.probeLine;
            m.probeAt = t.probeAt;
        }
    }

    // The lines: one may end at the tail's first byte, the tail's first line begins in the
    // builder's bytes, and the rest are the tail's as they are.
    const Storage& ts = *t.storage;
    if (t.lfAtOrigin && origin > 0 && data[origin - 1] == '\r') {
        m.AddLine(m.lineStart, origin + 1);
        m.lineStart = origin + 1;
    }
    if (ts.lineCount > 0) {
        const std::uint8_t first = ts.Steps()[0];
        const std::size_t firstEnd = first != LongStep ? origin + first - 2 : ts.longLines[0].end;
        m.AddLine(m.lineStart, firstEnd + 2);
        Storage& ms = *m.storage;
        m.ReserveSteps(ms.lineCount + ts.lineCount);
        auto* const steps = reinterpret_cast<std::uint8_t*>(ms.stepTable.Data());
        std::size_t start = firstEnd + 2;
        std::size_t longIndex = first == LongStep ? 1 : 0;
        for (std::size_t i = 1; i < ts.lineCount; ++i) {
            const std::uint8_t step = ts.Steps()[i];
            if (ms.lineCount % BlockLines == 0)
                ms.blockStarts.push_back(start);
            steps[ms.lineCount] = step;
            if (step == LongStep) {
                LongLine line = ts.longLines[longIndex++];
                line.line = static_cast<std::uint32_t>(ms.lineCount);
                ms.longLines.push_back(line);
                start = std::size_t(line.end) + 2;
            } else {
                start += step;
            }
            ++ms.lineCount;
        }
        m.lineStart = start;
    }
    m.filled = t.filled;
    tail = Tail();
}

TextLines TextLines::Builder::Finish() {
    State& s = *state_;
    Storage& storage = *s.storage;
    if (s.filled > 0)
        s.AddLastLine();
    storage.bytes.Shrink(s.filled);
    // The start of the line after the last, for the block it opens.
    const std::size_t after = s.filled > 0 ? s.filled + 2 : 0;
    while (storage.blockStarts.size() < storage.lineCount / BlockLines + 1)
        storage.blockStarts.push_back(after);
    s.ReserveSteps(storage.lineCount);
    std::memset(storage.stepTable.Data() + storage.lineCount, 0, BlockLines);
    storage.firstBracketLine = s.firstBracket == None ? s.filled : s.firstBracket;

    TextLines result;
    result.count_ = storage.lineCount;
    result.storage_ = std::move(s.storage);
    state_ = std::make_unique<State>();
    return result;
}

TextLines TextLines::SplitAtCrLf(std::string_view bytes) {
    Builder builder(bytes.size());
    if (!bytes.empty())
        std::memcpy(builder.Data(), bytes.data(), bytes.size());
    builder.Append(bytes.size());
    return builder.Finish();
}

TextLines TextLines::FromList(const std::vector<std::string>& lines) {
    if (lines.empty())
        return TextLines();
    // The same layout as a file: the lines joined by CR LF.
    std::string bytes;
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    bytes.reserve(total);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            bytes += "\r\n";
        bytes += lines[i];
    }
    if (!bytes.empty())
        return SplitAtCrLf(bytes);
    // One empty line is a list of one, where no bytes would split into no lines.
    TextLines result;
    auto storage = std::make_shared<Storage>();
    storage->lineCount = 1;
    storage->stepTable = PageBuffer(1 + BlockLines); // zeros
    storage->stepTable.Data()[0] = 2;
    storage->blockStarts = {0};
    result.storage_ = std::move(storage);
    result.count_ = 1;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Finding lines

namespace {

// The sum of `count` (< 64) steps from `steps`, and whether one of them marks a long line. Reads
// 64 bytes; the table is padded for that.
std::size_t SumSteps(const std::uint8_t* steps, std::size_t count, bool& anyLong) {
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi8(static_cast<char>(count));
    const __m128i marks = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i zero = _mm_setzero_si128();
    __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i total = zero;
    int longMask = 0;
    for (int part = 0; part < 4; ++part) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps) + part);
        v = _mm_and_si128(v, _mm_cmplt_epi8(index, limit));
        longMask |= _mm_movemask_epi8(_mm_cmpeq_epi8(v, marks));
        total = _mm_add_epi64(total, _mm_sad_epu8(v, zero));
        index = _mm_add_epi8(index, _mm_set1_epi8(16));
    }
    anyLong = longMask != 0;
    return static_cast<std::size_t>(_mm_cvtsi128_si64(total)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
#else
    std::size_t sum = 0;
    anyLong = false;
    for (std::size_t i = 0; i < count; ++i) {
        anyLong |= steps[i] == 255;
        sum += steps[i];
    }
    return sum;
#endif
}

} // namespace

std::size_t TextLines::Storage::LongIndex(std::size_t line) const {
    return static_cast<std::size_t>(
        std::lower_bound(longLines.begin(), longLines.end(), line,
                         [](const LongLine& longLine, std::size_t value) { return longLine.line < value; }) -
        longLines.begin());
}

std::size_t TextLines::Storage::Start(std::size_t line) const {
    std::size_t from = line / BlockLines * BlockLines;
    std::size_t offset = static_cast<std::size_t>(blockStarts[line / BlockLines]);
    if (from == line)
        return offset;
    bool anyLong = false;
    std::size_t sum = SumSteps(Steps() + from, line - from, anyLong);
    if (anyLong) {
        // Count on from the last long line before it.
        const LongLine& last = longLines[LongIndex(line) - 1];
        from = std::size_t(last.line) + 1;
        offset = std::size_t(last.end) + 2;
        sum = from == line ? 0 : SumSteps(Steps() + from, line - from, anyLong);
    }
    return offset + sum;
}

std::string_view TextLines::Storage::Line(std::size_t line) const {
    const std::uint8_t step = Steps()[line];
    if (step != LongStep)
        return std::string_view(bytes.Data() + Start(line), step - 2u);
    const LongLine& longLine = longLines[LongIndex(line)];
    return std::string_view(bytes.Data() + longLine.begin, longLine.end - longLine.begin);
}

// ---------------------------------------------------------------------------------------------
// Lists

std::string_view TextLines::at(std::size_t index) const {
    if (index >= size())
        throw std::out_of_range("Subscript out of range");
    return (*this)[index];
}

TextLines::const_iterator TextLines::IteratorAt(std::size_t index) const {
    if (index > size())
        throw std::out_of_range("Subscript out of range");
    const_iterator it;
    it.position_ = index;
    it.leadingEmpty_ = leadingEmpty_;
    if (storage_) {
        const std::size_t line = first_ + (index > leadingEmpty_ ? index - leadingEmpty_ : 0);
        it.cursor_ = Cursor{storage_.get(), line, storage_->Start(line), storage_->LongIndex(line)};
    }
    return it;
}

void TextLines::const_iterator::Position() {
    positioned_ = true;
    if (cursor_.storage) {
        cursor_.offset = cursor_.storage->Start(cursor_.line);
        cursor_.longIndex = cursor_.storage->LongIndex(cursor_.line);
    }
}

TextLines TextLines::Slice(std::size_t begin, std::size_t end, std::size_t leadingEmpty) const {
    if (begin > end || end > size())
        throw std::out_of_range("Subscript out of range");
    TextLines result;
    result.storage_ = storage_;
    // Empty rows of this list that fall inside the slice stay empty rows of the result.
    const std::size_t ownEmpty = begin < leadingEmpty_ ? std::min(end, leadingEmpty_) - begin : 0;
    result.leadingEmpty_ = leadingEmpty + ownEmpty;
    const std::size_t from = std::max(begin, leadingEmpty_);
    result.first_ = first_ + (from - leadingEmpty_);
    result.count_ = end > from ? end - from : 0;
    if (result.count_ == 0 && result.leadingEmpty_ == 0)
        result.storage_.reset();
    return result;
}

TextLines TextLines::DropLast(std::size_t count) const {
    return Slice(0, count >= size() ? 0 : size() - count);
}

std::vector<std::string> TextLines::ToList() const {
    std::vector<std::string> result;
    result.reserve(size());
    for (const std::string_view line : *this)
        result.emplace_back(line);
    return result;
}

std::string_view TextLines::Bytes() const {
    return storage_ ? std::string_view(storage_->bytes.Data(), storage_->bytes.Size()) : std::string_view();
}

std::size_t TextLines::FirstBracketLine() const {
    return storage_ ? storage_->firstBracketLine : 0;
}
