#pragma once

#include "common/AsciiText.h"
#include "common/Excerpt.h"
#include "common/PageBuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The ordered collection that sessions, laps, channel maps, channel names and graphs live in.
// Positions count from 1; an item may carry a text key, matched regardless of letter case;
// adding under a key already present fails; removing an item moves the later ones down by one.
// Objects are held as shared references (T = std::shared_ptr<X>); texts are held as values.
//
// Keys are found through a hash index over their case-folded bytes, so a names line of a million
// channels or a settings value of a hundred thousand names builds in linear time. Letter case is
// folded for ASCII only, as the profile functions fold it: the texts are bytes in no known code page.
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
        if (!key) {
            entries_.push_back(Entry{std::move(item), std::nullopt});
            return;
        }
        if (!TryAdd(std::move(item), std::move(*key)))
            throw std::invalid_argument("This key is already associated with an element of this collection");
    }
    // Adds the item under the key unless the key is present already; true when it was added.
    bool TryAdd(T item, std::string key) {
        if ((keyed_ + 1) * 2 > slots_.size())
            Rebuild((keyed_ + 1) * 2);
        const std::uint64_t hash = Hash(key);
        const Probe probe = FindSlot(key, hash);
        if (probe.index)
            return false;
        entries_.push_back(Entry{std::move(item), std::move(key)});
        slots_[probe.slot] =
            Slot{static_cast<std::uint32_t>(entries_.size()), static_cast<std::uint32_t>(hash >> 32)};
        ++keyed_;
        return true;
    }

    // Room for `count` items (keyed ones included) without regrowing: a names line adds its
    // channels all at once.
    void Reserve(std::size_t count) {
        entries_.reserve(count);
        if (count * 2 > slots_.size())
            Rebuild(count * 2);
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

    void Remove(std::size_t position) { RemoveIndex(CheckedIndex(position)); }
    void Remove(std::string_view key) { RemoveIndex(RequireKey(key)); }
    void Clear() {
        entries_.clear();
        slots_.clear();
        keyed_ = 0;
    }

    // Iteration in order, over the items.
    class const_iterator {
    public:
        using base = typename std::vector<Entry, LargeBlockAllocator<Entry>>::const_iterator;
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
    // An open-addressing table with linear probing: a slot holds the entry's index + 1 (0: free)
    // and the high half of its key's hash, so that most probes compare no text.
    struct Slot {
        std::uint32_t index = 0;
        std::uint32_t hashHigh = 0;
    };
    struct Probe {
        std::size_t slot = 0;
        std::optional<std::size_t> index;
    };

    static constexpr char Fold(char c) { return AsciiText::Fold(c); }
    static constexpr bool SameKey(std::string_view a, std::string_view b) {
        return AsciiText::SameIgnoringCase(a, b);
    }
    // FNV-1a over the folded bytes, with a final mix so that the low bits (the slot) depend on
    // every byte.
    static std::uint64_t Hash(std::string_view key) {
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (const char c : key)
            h = (h ^ static_cast<unsigned char>(Fold(c))) * 0x100000001B3ull;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return h ^ (h >> 32);
    }

    Probe FindSlot(std::string_view key, std::uint64_t hash) const {
        Probe probe;
        if (slots_.empty())
            return probe;
        const std::size_t mask = slots_.size() - 1;
        const auto high = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t s = static_cast<std::size_t>(hash) & mask;; s = (s + 1) & mask) {
            const Slot& slot = slots_[s];
            if (slot.index == 0) {
                probe.slot = s;
                return probe;
            }
            if (slot.hashHigh == high && SameKey(*entries_[slot.index - 1].key, key)) {
                probe.slot = s;
                probe.index = slot.index - 1;
                return probe;
            }
        }
    }
    void Insert(std::size_t index, std::uint64_t hash) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t s = static_cast<std::size_t>(hash) & mask;
        while (slots_[s].index != 0)
            s = (s + 1) & mask;
        slots_[s] = Slot{static_cast<std::uint32_t>(index + 1), static_cast<std::uint32_t>(hash >> 32)};
        ++keyed_;
    }
    // A table of at least `wanted` slots (a power of two) holding every keyed entry.
    void Rebuild(std::size_t wanted) {
        if (entries_.size() >= 0xFFFFFFFFu)
            throw std::length_error("Too many items in one collection");
        std::size_t size = 16;
        while (size < wanted)
            size *= 2;
        slots_.assign(size, Slot{});
        keyed_ = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].key)
                Insert(i, Hash(*entries_[i].key));
    }
    void RemoveIndex(std::size_t index) {
        const bool last = index + 1 == entries_.size();
        if (last && entries_[index].key) {
            // Taking the last item (as cutting laps afresh does) moves no other item, and its slot
            // can simply be freed: the table is always filled in the order of the items, so no
            // other key's probe passed over the slot of the last one.
            slots_[FindSlot(*entries_[index].key, Hash(*entries_[index].key)).slot] = Slot{};
            --keyed_;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
        if (!last && keyed_ > 0)
            Rebuild(slots_.size()); // every later item moved down by one
    }

    std::optional<std::size_t> IndexOfKey(std::string_view key) const {
        return FindSlot(key, Hash(key)).index;
    }
    std::size_t RequireKey(std::string_view key) const {
        auto index = IndexOfKey(key);
        if (!index)
            throw std::out_of_range("Invalid procedure call or argument: no item with key " + Excerpt(key));
        return *index;
    }
    std::size_t CheckedIndex(std::size_t position) const {
        if (position < 1 || position > entries_.size())
            throw std::out_of_range("Subscript out of range");
        return position - 1;
    }

    std::vector<Entry, LargeBlockAllocator<Entry>> entries_;
    std::vector<Slot, LargeBlockAllocator<Slot>> slots_; // empty, or a power of two, at least twice the keys
    std::size_t keyed_ = 0;
};
