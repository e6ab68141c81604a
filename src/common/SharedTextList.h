#pragma once

#include "common/SharedText.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A list of texts that are pieces of one shared buffer (the names of a names line, in the file's
// bytes): eight bytes a text for its place, none for its bytes. Copies share the list.
class SharedTextList {
public:
    SharedTextList() = default;

    // The pieces of `text` between single `separator`s (two in a row give an empty piece); `owner`
    // keeps the bytes of `text` alive. Throws std::length_error for 4 GiB or more.
    static SharedTextList Split(std::shared_ptr<const void> owner, std::string_view text, char separator) {
        CheckLength(text.size());
        auto pieces = std::make_shared<std::vector<Piece>>();
        std::size_t count = 1;
        for (const char *at = text.data(), *end = text.data() + text.size();
             (at = static_cast<const char*>(std::memchr(at, separator, std::size_t(end - at)))) != nullptr;
             ++at)
            ++count;
        pieces->reserve(count);
        std::size_t start = 0;
        while (true) {
            const std::size_t next = text.find(separator, start);
            const std::size_t stop = next == std::string_view::npos ? text.size() : next;
            pieces->push_back(
                Piece{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(stop - start)});
            if (next == std::string_view::npos)
                break;
            start = next + 1;
        }
        return SharedTextList(std::move(owner), text.data(), std::move(pieces));
    }
    // Texts of their own, joined into one buffer.
    static SharedTextList FromList(const std::vector<std::string>& texts) {
        auto joined = std::make_shared<std::string>();
        auto pieces = std::make_shared<std::vector<Piece>>();
        pieces->reserve(texts.size());
        for (const std::string& text : texts) {
            CheckLength(joined->size() + text.size());
            pieces->push_back(
                Piece{static_cast<std::uint32_t>(joined->size()), static_cast<std::uint32_t>(text.size())});
            *joined += text;
        }
        const char* base = joined->data();
        return SharedTextList(std::shared_ptr<const void>(std::move(joined)), base, std::move(pieces));
    }

    std::size_t size() const { return pieces_ ? pieces_->size() : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const {
        const Piece& piece = (*pieces_)[index];
        return std::string_view(base_ + piece.offset, piece.size);
    }
    std::string_view back() const { return (*this)[size() - 1]; }
    // A text of the list that keeps the buffer alive on its own.
    SharedText Shared(std::size_t index) const { return SharedText(owner_, (*this)[index]); }
    const std::shared_ptr<const void>& Owner() const { return owner_; }
    std::vector<std::string> ToList() const {
        std::vector<std::string> list;
        list.reserve(size());
        for (std::size_t i = 0; i < size(); ++i)
            list.emplace_back((*this)[i]);
        return list;
    }

    class const_iterator {
    public:
        const_iterator(const SharedTextList* list, std::size_t index) : list_(list), index_(index) {}
        std::string_view operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        const SharedTextList* list_;
        std::size_t index_;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    struct Piece {
        std::uint32_t offset;
        std::uint32_t size;
    };
    SharedTextList(std::shared_ptr<const void> owner, const char* base,
                   std::shared_ptr<const std::vector<Piece>> pieces)
        : owner_(std::move(owner)), base_(base), pieces_(std::move(pieces)) {}
    static void CheckLength(std::size_t bytes) {
        if (bytes >= (std::uint64_t(1) << 32))
            throw std::length_error("A list of texts holds less than 4 GiB");
    }

    std::shared_ptr<const void> owner_;
    const char* base_ = nullptr;
    std::shared_ptr<const std::vector<Piece>> pieces_;
};
