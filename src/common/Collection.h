#pragma once

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The ordered collection that sessions, laps, channel maps, channel names and graphs live in.
// Positions count from 1; an item may carry a text key, matched regardless of letter case;
// adding under a key already present fails; removing an item moves the later ones down by one.
// Objects are held as shared references (T = std::shared_ptr<X>); texts are held as values.
template <typename T> class Collection {
public:
    struct Entry {
        T item;
        std::optional<std::string> key;
    };

    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Throws std::invalid_argument when the key is already present.
    void Add(T item, std::optional<std::string> key = std::nullopt) {
        if (key && IndexOfKey(*key))
            throw std::invalid_argument("This key is already associated with an element of this collection");
        entries_.push_back(Entry{std::move(item), std::move(key)});
    }

    // Position from 1. Throws std::out_of_range outside 1..Count().
    const T& Item(std::size_t position) const { return entries_.at(CheckedIndex(position)).item; }
    T& Item(std::size_t position) { return entries_.at(CheckedIndex(position)).item; }

    // Throws std::out_of_range when no item carries the key.
    const T& Item(std::string_view key) const { return entries_[RequireKey(key)].item; }
    T& Item(std::string_view key) { return entries_[RequireKey(key)].item; }

    const T* Find(std::string_view key) const {
        auto index = IndexOfKey(key);
        return index ? &entries_[*index].item : nullptr;
    }
    bool Contains(std::string_view key) const { return IndexOfKey(key).has_value(); }

    // Position from 1 of the item with this key, if any.
    std::optional<std::size_t> PositionOf(std::string_view key) const {
        auto index = IndexOfKey(key);
        return index ? std::optional<std::size_t>(*index + 1) : std::nullopt;
    }

    const std::optional<std::string>& KeyAt(std::size_t position) const {
        return entries_.at(CheckedIndex(position)).key;
    }

    void Remove(std::size_t position) { entries_.erase(entries_.begin() + CheckedIndex(position)); }
    void Remove(std::string_view key) { entries_.erase(entries_.begin() + RequireKey(key)); }
    void Clear() { entries_.clear(); }

    // Iteration in order, over the items.
    class const_iterator {
    public:
        using base = typename std::vector<Entry>::const_iterator;
        explicit const_iterator(base it) : it_(it) {}
        const T& operator*() const { return it_->item; }
        const T* operator->() const { return &it_->item; }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return it_ == other.it_; }

    private:
        base it_;
    };
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const { return const_iterator(entries_.end()); }

private:
    static bool SameKey(std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    }
    std::optional<std::size_t> IndexOfKey(std::string_view key) const {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].key && SameKey(*entries_[i].key, key))
                return i;
        return std::nullopt;
    }
    std::size_t RequireKey(std::string_view key) const {
        auto index = IndexOfKey(key);
        if (!index)
            throw std::out_of_range("Invalid procedure call or argument: no item with key " + std::string(key));
        return *index;
    }
    std::size_t CheckedIndex(std::size_t position) const {
        if (position < 1 || position > entries_.size())
            throw std::out_of_range("Subscript out of range");
        return position - 1;
    }

    std::vector<Entry> entries_;
};
