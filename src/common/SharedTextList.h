#pragma once

#include "common/PageBuffer.h"
#include "common/SharedText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A list of texts that are pieces of one shared buffer (the names of a names line, in the file's
// bytes). The pieces of a split text cost a bit over two bits each: where every sixteenth piece
// starts; a piece between is found by passing the separators before it, and a walk in order with
// the iterator passes each separator once. The pieces of a joined list have no separator between
// them and keep where each one starts. Copies share the list.
class SharedTextList {
public:
    SharedTextList() = default;

    // The pieces of `text` between single `separator`s (two in a row give an empty piece); `owner`
    // keeps the bytes of `text` alive. Throws std::length_error for 4 GiB or more.
    static SharedTextList Split(std::shared_ptr<const void> owner, std::string_view text, char separator) {
        CheckLength(text.size());
        std::size_t count = 1;
        for (const char *at = text.data(), *end = text.data() + text.size();
             (at = static_cast<const char*>(std::memchr(at, separator, std::size_t(end - at)))) != nullptr;
             ++at)
            ++count;
        auto starts = std::make_shared<Starts>();
        starts->reserve((count + SplitStep - 1) / SplitStep);
        starts->push_back(0);
        std::size_t piece = 1;
        std::size_t lastStart = 0;
        for (const char *at = text.data(), *end = text.data() + text.size();
             (at = static_cast<const char*>(std::memchr(at, separator, std::size_t(end - at)))) != nullptr;
             ++piece) {
            ++at; // piece number `piece` starts after the separator
            lastStart = static_cast<std::size_t>(at - text.data());
            if (piece % SplitStep == 0)
                starts->push_back(static_cast<std::uint32_t>(lastStart));
        }
        SharedTextList list(std::move(owner), text.data(), std::move(starts), count, text.size(), separator);
        list.lastStart_ = lastStart;
        return list;
    }
    // Texts of their own, joined into one buffer.
    static SharedTextList FromList(const std::vector<std::string>& texts) {
        std::vector<std::string_view> views(texts.begin(), texts.end());
        return Joined(views);
    }
    // The same for views of texts that live elsewhere: their bytes are copied.
    static SharedTextList Joined(const std::vector<std::string_view>& texts) {
        auto joined = std::make_shared<std::string>();
        auto starts = std::make_shared<Starts>();
        std::size_t bytes = 0;
        for (const std::string_view text : texts)
            bytes += text.size();
        CheckLength(bytes);
        joined->reserve(bytes);
        starts->reserve(texts.size());
        for (const std::string_view text : texts) {
            starts->push_back(static_cast<std::uint32_t>(joined->size()));
            *joined += text;
        }
        const char* base = joined->data();
        const std::size_t length = joined->size();
        return SharedTextList(std::shared_ptr<const void>(std::move(joined)), base, std::move(starts),
                              texts.size(), length, std::nullopt);
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::string_view operator[](std::size_t index) const {
        if (!separator_) {
            const std::uint32_t start = (*starts_)[index];
            return Piece(start, index + 1 < count_ ? (*starts_)[index + 1] : length_);
        }
        if (index + 1 == count_)
            return Piece(lastStart_, length_); // a single name may be most of the file: no search
        // Pieces are mostly short: passing the separators byte by byte beats a search for each.
        const char* at = base_ + (*starts_)[index / SplitStep];
        for (std::size_t skip = index % SplitStep; skip > 0;)
            skip -= *at++ == *separator_;
        const auto start = static_cast<std::size_t>(at - base_);
        return Piece(start, EndOf(start));
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    // A text of the list that keeps the buffer alive on its own.
    SharedText Shared(std::size_t index) const { return SharedText(owner_, (*this)[index]); }
    const std::shared_ptr<const void>& Owner() const { return owner_; }
    std::vector<std::string> ToList() const {
        std::vector<std::string> list;
        list.reserve(size());
        for (const std::string_view text : *this)
            list.emplace_back(text);
        return list;
    }

    // A walk in order: each step passes one separator.
    class const_iterator {
    public:
        const_iterator(const SharedTextList* list, std::size_t index) : list_(list), index_(index) {
            if (index_ < list_->count_)
                piece_ = (*list_)[index_];
        }
        std::string_view operator*() const { return piece_; }
        const_iterator& operator++() {
            if (++index_ + 1 >= list_->count_ || !list_->separator_) {
                piece_ = index_ < list_->count_ ? (*list_)[index_] : std::string_view();
            } else {
                const std::size_t start = Offset() + piece_.size() + 1;
                piece_ = list_->Piece(start, list_->EndOf(start));
            }
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }
        std::size_t Index() const { return index_; }

    private:
        std::size_t Offset() const { return static_cast<std::size_t>(piece_.data() - list_->base_); }

        const SharedTextList* list_;
        std::size_t index_;
        std::string_view piece_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    // A split list keeps where every SplitStep-th piece starts, a joined one where each starts.
    static constexpr std::size_t SplitStep = 16;
    using Starts = std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>>;
    SharedTextList(std::shared_ptr<const void> owner, const char* base, std::shared_ptr<const Starts> starts,
                   std::size_t count, std::size_t length, std::optional<char> separator)
        : owner_(std::move(owner)), base_(base), starts_(std::move(starts)), count_(count), length_(length),
          separator_(separator) {}
    std::string_view Piece(std::size_t start, std::size_t end) const {
        return std::string_view(base_ + start, end - start);
    }
    // Where the piece that starts at `start` ends: at the next separator, or at the end of the text.
    std::size_t EndOf(std::size_t start) const {
        if (start >= length_)
            return length_;
        const void* found = std::memchr(base_ + start, *separator_, length_ - start);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - base_) : length_;
    }
    static void CheckLength(std::size_t bytes) {
        if (bytes + 1 >= (std::uint64_t(1) << 32))
            throw std::length_error("A list of texts holds less than 4 GiB");
    }

    std::shared_ptr<const void> owner_;
    const char* base_ = nullptr;
    std::shared_ptr<const Starts> starts_;
    std::size_t count_ = 0;
    std::size_t length_ = 0;    // the bytes of all pieces and separators
    std::size_t lastStart_ = 0; // where a split list's last piece starts
    std::optional<char> separator_;
};
