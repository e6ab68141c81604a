#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

// An immutable text that shares the bytes it views: a piece of a file read whole (a channel name
// in its names line), kept alive by a handle on the buffer, or a text of its own. Copies cost a
// reference count, never the bytes: a name may be hundreds of megabytes.
class SharedText {
public:
    SharedText() = default;
    // A text of its own.
    explicit SharedText(std::string text) {
        auto owned = std::make_shared<const std::string>(std::move(text));
        text_ = *owned;
        owner_ = std::move(owned);
    }
    // A piece of bytes that `owner` keeps alive.
    SharedText(std::shared_ptr<const void> owner, std::string_view text)
        : owner_(std::move(owner)), text_(text) {}

    std::string_view View() const { return text_; }
    operator std::string_view() const { return text_; }
    std::string ToString() const { return std::string(text_); }
    bool empty() const { return text_.empty(); }
    std::size_t size() const { return text_.size(); }
    const std::shared_ptr<const void>& Owner() const { return owner_; }

    friend bool operator==(const SharedText& a, std::string_view b) { return a.text_ == b; }

private:
    std::shared_ptr<const void> owner_;
    std::string_view text_;
};
