#include "session/TextLines.h"

#include "common/MemoryAdvice.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {
// Counts the line breaks of the first megabyte and scales up, so that the line vector is
// allocated once at about its final size instead of regrowing (and briefly doubling) many times.
std::size_t EstimateLineCount(const char* data, std::size_t size) {
    const std::size_t probe = std::min<std::size_t>(size, 1 << 20);
    std::size_t breaks = 0;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', data + probe - p)));)
        ++breaks, ++p;
    if (probe == size)
        return breaks + 1;
    const double scale = static_cast<double>(size) / static_cast<double>(probe);
    return static_cast<std::size_t>(static_cast<double>(breaks) * scale * 1.05) + 64;
}
} // namespace

TextLines TextLines::SplitAtCrLf(std::string bytes) {
    if (bytes.size() >= MaxBytes)
        throw std::length_error("File too large");
    auto storage = std::make_shared<Storage>();
    storage->bytes = std::move(bytes);
    const char* const data = storage->bytes.data();
    const std::size_t size = storage->bytes.size();
    if (size > 0) {
        storage->starts.reserve(EstimateLineCount(data, size));
        AdviseHugePages(storage->starts.data(), storage->starts.capacity() * sizeof(std::uint32_t));
        storage->starts.push_back(0);
        std::size_t search = 0;
        while (search < size) {
            const void* cr = std::memchr(data + search, '\r', size - search);
            if (!cr)
                break;
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
            if (at + 1 < size && data[at + 1] == '\n') {
                storage->starts.push_back(static_cast<std::uint32_t>(at + 2));
                search = at + 2;
            } else {
                search = at + 1; // a bare CR stays inside its line
            }
        }
    }
    TextLines result;
    result.count_ = storage->starts.size();
    result.storage_ = std::move(storage);
    return result;
}

TextLines TextLines::FromList(const std::vector<std::string>& lines) {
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
    if (lines.empty())
        return TextLines();
    if (lines.size() == 1 && lines[0].empty()) {
        // SplitAtCrLf gives no lines for no bytes; one empty line is a list of one.
        auto storage = std::make_shared<Storage>();
        storage->starts.push_back(0);
        TextLines result;
        result.count_ = 1;
        result.storage_ = std::move(storage);
        return result;
    }
    return SplitAtCrLf(std::move(bytes));
}

std::string_view TextLines::at(std::size_t index) const {
    if (index >= size())
        throw std::out_of_range("Subscript out of range");
    return (*this)[index];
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
    for (std::size_t i = 0; i < size(); ++i)
        result.emplace_back((*this)[i]);
    return result;
}
