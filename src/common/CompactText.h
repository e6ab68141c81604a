/*
 * Keeps a byte text in a 15-byte array plus a one-byte size. A text shorter than 15 bytes sits in
 * the array, with size_ giving its length. A longer one gets a heap block: its pointer and 32-bit
 * length are copied into the array, and size_ is set to OnHeap. Every constructor goes through
 * Assign, and Release frees the block only when size_ says OnHeap, so ownership of a block follows
 * size_.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

// A text in sixteen bytes: up to fifteen bytes in place, a longer one in a block of its own. A
// channel map holds one per channel (the field index as text), and a names line may hold a million
// channels: half of what a std::string costs.
class CompactText {
public:
    CompactText() = default;
    CompactText(std::string_view text) { Assign(text); }
    CompactText(const std::string& text) { Assign(text); }
    CompactText(const char* text) { Assign(std::string_view(text)); }
    CompactText(const CompactText& other) { Assign(other.View()); }
    // Takes over the block by copying the raw bytes; setting the source's size_ to zero leaves it
    // an empty in-place text, so its destructor frees nothing.
    CompactText(CompactText&& other) noexcept {
        std::memcpy(bytes_, other.bytes_, sizeof bytes_);
        size_ = other.size_;
        other.size_ = 0;
    }
    CompactText& operator=(const CompactText& other) {
        if (this != &other) {
            // Copying first means a failing Assign leaves this text unchanged.
            CompactText copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    CompactText& operator=(CompactText&& other) noexcept {
        if (this != &other) {
            Release();
            std::memcpy(bytes_, other.bytes_, sizeof bytes_);
            size_ = other.size_;
            other.size_ = 0;
        }
        return *this;
    }
    ~CompactText() { Release(); }

    std::string_view View() const {
        if (size_ != OnHeap)
            return std::string_view(bytes_, size_);
        const Block block = HeapBlock();
        return std::string_view(block.data, block.size);
    }
    operator std::string_view() const { return View(); }
    std::string ToString() const { return std::string(View()); }

    friend bool operator==(const CompactText& a, std::string_view b) { return a.View() == b; }

private:
    static constexpr unsigned char OnHeap = 0xFF;
    struct Block {
        char* data;
        std::uint32_t size;
    };
    static_assert(sizeof(char*) + sizeof(std::uint32_t) <= 15);

    Block HeapBlock() const {
        Block block{};
        std::memcpy(&block.data, bytes_, sizeof block.data);
        std::memcpy(&block.size, bytes_ + sizeof block.data, sizeof block.size);
        return block;
    }
    void Assign(std::string_view text) {
        // For example "12345" stays in place with size_ 5, while a 20-byte text gets a 20-byte
        // block.
        if (text.size() < sizeof bytes_) {
            if (!text.empty())
                std::memcpy(bytes_, text.data(), text.size());
            size_ = static_cast<unsigned char>(text.size());
            return;
        }
        Block block{new char[text.size()], static_cast<std::uint32_t>(text.size())};
        // A length of 4 GiB or more does not survive the cast to 32 bits, so comparing it back
        // catches the truncation.
        if (block.size != text.size()) {
            delete[] block.data;
            throw std::length_error("A compact text holds less than 4 GiB");
        }
        std::memcpy(block.data, text.data(), text.size());
        std::memcpy(bytes_, &block.data, sizeof block.data);
        std::memcpy(bytes_ + sizeof block.data, &block.size, sizeof block.size);
        size_ = OnHeap;
    }
    void Release() {
        if (size_ == OnHeap)
            delete[] HeapBlock().data;
        // Zero makes the object an empty text, so a second Release or a later View finds nothing
        // on the heap.
        size_ = 0;
    }

    char bytes_[15] = {};
    unsigned char size_ = 0;
};
