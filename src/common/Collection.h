#pragma once

#include "common/Excerpt.h"
#include "common/FoldedKey.h"
#include "common/PageBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The ordered collection that sessions, laps, displayed channel names and graphs live in.
// Positions count from 1; an item may carry a text key, matched regardless of letter case;
// adding under a key already present fails; removing an item moves the later ones down by one.
// Objects are held as shared references (T = std::shared_ptr<X>); texts are held as values.
//
// Keys are found through a hash index that hashes and compares them as case-folded bytes on the
// fly (no folded copy is kept), so a settings value of a hundred thousand names builds in linear
// time. Letter case is folded for ASCII only, as the profile functions fold it: the texts are bytes
// in no known code page.
template <typename T> class Collection {
    using StoredKey = std::optional<std::string>;

public:
    struct Entry {
        T item;
        StoredKey key;
    };

    std::size_t Count() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

    // Throws std::invalid_argument when the key is already present.
    void Add(T item, std::optional<std::string> key = std::nullopt) {
        if (!key) {
            entries_.push_back(Entry{std::move(item), StoredKey{}});
            return;
        }
        if (!TryAdd(std::move(item), std::move(*key)))
            throw std::invalid_argument("This key is already associated with an element of this collection");
    }
    // Adds the item under the key unless the key is present already; true when it was added.
    bool TryAdd(T item, std::string key) {
        const std::string_view view = key;
        return Insert(std::move(item), view, [&] { return StoredKey(std::move(key)); });
    }

    // Room for `count` items (keyed ones included) without regrowing: a names line adds its
    // channels all at once.
    void Reserve(std::size_t count) {
        entries_.reserve(count);
        if (SlotsFor(count) > slots_.size())
            Rebuild(SlotsFor(count));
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

    // The key as given.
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
    // An open-addressing table with linear probing, at most three quarters full: a slot holds the
    // entry's index + 1 (0: free) and the high half of its key's hash, so that most probes compare
    // no text. Its size need not be a power of two: the hash's low half is scaled to the size.
    struct Slot {
        std::uint32_t index = 0;
        std::uint32_t hashHigh = 0;
    };
    struct Probe {
        std::size_t slot = 0;
        std::optional<std::size_t> index;
    };

    static bool HasKey(const StoredKey& key) { return key.has_value(); }
    static std::string_view KeyText(const StoredKey& key) { return *key; }
    static std::size_t SlotsFor(std::size_t keys) { return keys + keys / 3 + 1; }
    std::size_t Home(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash & 0xFFFFFFFFull) * slots_.size() >> 32);
    }
    std::size_t NextSlot(std::size_t s) const { return s + 1 == slots_.size() ? 0 : s + 1; }

    template <typename Store> bool Insert(T&& item, std::string_view key, Store&& store) {
        if (key.size() >= 0xFFFFFFFFu)
            throw std::length_error("A key holds less than 4 GiB");
        if (SlotsFor(keyed_ + 1) > slots_.size())
            Rebuild(SlotsFor((keyed_ + 1) * 2));
        const std::uint64_t hash = FoldedKey::Hash(key);
        const Probe probe = FindSlot(key, hash);
        if (probe.index)
            return false;
        entries_.push_back(Entry{std::move(item), store()});
        slots_[probe.slot] =
            Slot{static_cast<std::uint32_t>(entries_.size()), static_cast<std::uint32_t>(hash >> 32)};
        ++keyed_;
        return true;
    }

    Probe FindSlot(std::string_view key, std::uint64_t hash) const {
        Probe probe;
        if (slots_.empty())
            return probe;
        const auto high = static_cast<std::uint32_t>(hash >> 32);
        for (std::size_t s = Home(hash);; s = NextSlot(s)) {
            const Slot& slot = slots_[s];
            if (slot.index == 0) {
                probe.slot = s;
                return probe;
            }
            if (slot.hashHigh == high && FoldedKey::Same(KeyText(entries_[slot.index - 1].key), key)) {
                probe.slot = s;
                probe.index = slot.index - 1;
                return probe;
            }
        }
    }
    void Place(std::size_t index, std::uint64_t hash) {
        std::size_t s = Home(hash);
        while (slots_[s].index != 0)
            s = NextSlot(s);
        slots_[s] = Slot{static_cast<std::uint32_t>(index + 1), static_cast<std::uint32_t>(hash >> 32)};
        ++keyed_;
    }
    // A table of at least `wanted` slots holding every keyed entry.
    void Rebuild(std::size_t wanted) {
        if (entries_.size() >= 0xFFFFFFFFu || wanted >= 0xFFFFFFFFu)
            throw std::length_error("Too many items in one collection");
        slots_.assign(std::max<std::size_t>(wanted, 16), Slot{});
        keyed_ = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (HasKey(entries_[i].key))
                Place(i, FoldedKey::Hash(KeyText(entries_[i].key)));
    }
    void RemoveIndex(std::size_t index) {
        const bool last = index + 1 == entries_.size();
        if (last && HasKey(entries_[index].key)) {
            // Taking the last item (as cutting laps afresh does) moves no other item, and its slot
            // can simply be freed: the table is always filled in the order of the items, so no
            // other key's probe passed over the slot of the last one.
            const std::string_view key = KeyText(entries_[index].key);
            slots_[FindSlot(key, FoldedKey::Hash(key)).slot] = Slot{};
            --keyed_;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
        if (!last && keyed_ > 0)
            Rebuild(slots_.size()); // every later item moved down by one
    }

    std::optional<std::size_t> IndexOfKey(std::string_view key) const {
        return FindSlot(key, FoldedKey::Hash(key)).index;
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
    std::vector<Slot, LargeBlockAllocator<Slot>> slots_; // empty, or more than 4/3 of the keys
    std::size_t keyed_ = 0;
};
