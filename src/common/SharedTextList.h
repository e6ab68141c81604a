#pragma once

#include "common/PageBuffer.h"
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
// bytes): four bytes a text for where it starts, none for its bytes. The pieces follow one another
// with `gap` bytes between them (the separator, or none), so where the next one starts tells
// where this one ends. Copies share the list.
class SharedTextList {
public:
    SharedTextList() = default;

    // The pieces of `text` between single `separator`s (two in a row give an empty piece); `owner`
    // keeps the bytes of `text` alive. Throws std::length_error for 4 GiB or more.
    static SharedTextList Split(std::shared_ptr<const void> owner, std::string_view text, char separator) {
        CheckLength(text.size());
        auto starts = std::make_shared<Starts>();
        std::size_t count = 1;
        for (const char *at = text.data(), *end = text.data() + text.size();
             (at = static_cast<const char*>(std::memchr(at, separator, std::size_t(end - at)))) != nullptr;
             ++at)
            ++count;
        starts->reserve(count + 1);
        starts->push_back(0);
        for (const char *at = text.data(), *end = text.data() + text.size();
             (at = static_cast<const char*>(std::memchr(at, separator, std::size_t(end - at)))) != nullptr;)
            starts->push_back(static_cast<std::uint32_t>(++at - text.data()));
        starts->push_back(static_cast<std::uint32_t>(text.size() + 1)); // where a next piece would start
        return SharedTextList(std::move(owner), text.data(), std::move(starts), 1);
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
        starts->reserve(texts.size() + 1);
        for (const std::string_view text : texts) {
            starts->push_back(static_cast<std::uint32_t>(joined->size()));
            *joined += text;
        }
        starts->push_back(static_cast<std::uint32_t>(joined->size()));
        const char* base = joined->data();
        return SharedTextList(std::shared_ptr<const void>(std::move(joined)), base, std::move(starts), 0);
    }

    std::size_t size() const { return starts_ ? starts_->size() - 1 : 0; }
    bool empty() const { return size() == 0; }
    std::string_view operator[](std::size_t index) const {
        const std::uint32_t start = (*starts_)[index];
        return std::string_view(base_ + start, (*starts_)[index + 1] - start - gap_);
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
    // Where each piece starts, and after the last where a next one would: one more than the pieces.
    using Starts = std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>>;
    SharedTextList(std::shared_ptr<const void> owner, const char* base, std::shared_ptr<const Starts> starts,
                   std::uint32_t gap)
        : owner_(std::move(owner)), base_(base), starts_(std::move(starts)), gap_(gap) {}
    static void CheckLength(std::size_t bytes) {
        if (bytes + 1 >= (std::uint64_t(1) << 32))
            throw std::length_error("A list of texts holds less than 4 GiB");
    }

    std::shared_ptr<const void> owner_;
    const char* base_ = nullptr;
    std::shared_ptr<const Starts> starts_;
    std::uint32_t gap_ = 0;
};
