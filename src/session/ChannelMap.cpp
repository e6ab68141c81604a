#include "session/ChannelMap.h"

#include "common/FoldedKey.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace {

// At most 85 % full: a free slot is met within a few probes.
std::size_t SlotsFor(std::size_t keys) {
    return keys + keys * 3 / 17 + 1;
}

// The bits of hash a slot keeps beside the number: a probe compares a name's text once in 32
// slots met.
constexpr unsigned TagBits = 5;

// Repeated names listed at least, however few names there are.
constexpr std::size_t MaximumRepeats = 64;

// Bytes after the last slot, so that a slot is read with one eight-byte load.
constexpr std::size_t SlotPadding = 8;

} // namespace

ChannelMap ChannelMap::FromNames(const std::vector<std::string>& names) {
    ChannelMap map;
    if (!names.empty())
        map.AddNames(SharedTextList::FromList(names));
    return map;
}

bool ChannelMap::AddNames(const SharedTextList& names) {
    if (names.empty())
        return true;
    // The first name's hash serves both the check and its place (a name may be megabytes long).
    const std::uint64_t firstHash = FoldedKey::Hash(names[0]);
    if (FindHashed(names[0], firstHash))
        return false;
    const std::uint64_t numbers = names_ + names.size();
    if (numbers >= 0xFFFFFFFFull)
        throw std::length_error("A session holds less than 4 G channel names");
    const auto first = static_cast<std::uint32_t>(names_);
    lines_.push_back(names);
    firstNumbers_.push_back(first);
    if (SlotsFor(count_ + names.size()) > slotCount_ ||
        static_cast<unsigned>(std::bit_width(numbers)) > numberBits_)
        Rebuild(SlotsFor(count_ + names.size()), numbers);
    names_ = numbers;
    for (auto it = names.begin(); it != names.end(); ++it) {
        const std::size_t i = it.Index();
        const std::uint64_t hash = i == 0 ? firstHash : FoldedKey::Hash(*it);
        const Probe probe = ProbeFor(*it, hash);
        if (probe.number) {
            NoteRepeat(first + static_cast<std::uint32_t>(i));
            continue; // a name met again keeps its first field
        }
        SetSlot(probe.slot, Tag(hash) | (std::uint64_t(first) + i + 1));
        ++count_;
        lastField_ = static_cast<std::uint32_t>(i);
    }
    return true;
}

std::optional<std::uint32_t> ChannelMap::Field(std::string_view name) const {
    const auto number = Find(name);
    if (!number)
        return std::nullopt;
    return *number - firstNumbers_[LineOf(*number)];
}

std::optional<std::uint32_t> ChannelMap::Find(std::string_view name) const {
    return FindHashed(name, FoldedKey::Hash(name));
}

std::optional<std::uint32_t> ChannelMap::FindHashed(std::string_view name, std::uint64_t hash) const {
    if (slotCount_ == 0)
        return std::nullopt;
    return ProbeFor(name, hash).number;
}

ChannelMap::Probe ChannelMap::ProbeFor(std::string_view name, std::uint64_t hash) const {
    const std::uint64_t tag = Tag(hash);
    const std::uint64_t mask = NumberMask();
    std::size_t s = Home(hash);
    for (std::uint64_t slot; (slot = Slot(s)) != 0; s = NextSlot(s)) {
        const auto number = static_cast<std::uint32_t>((slot & mask) - 1);
        if ((slot & ~mask) == tag && FoldedKey::Same(Name(number), name))
            return Probe{s, number};
    }
    return Probe{s, std::nullopt};
}

bool ChannelMap::IsFirstPlace(std::uint32_t number, std::string_view name) const {
    if (number >= names_)
        return false;
    if (repeatsKnown_)
        return !std::binary_search(repeats_.begin(), repeats_.end(), number);
    return Find(name) == number; // a line of many repeats: its name's slot tells
}

void ChannelMap::NoteRepeat(std::uint32_t number) {
    if (!repeatsKnown_)
        return;
    // A list of a few repeats spares a walk over the names a probe for each; a line of many
    // repeats is not worth four bytes each.
    if (repeats_.size() >= MaximumRepeats + names_ / 32) {
        repeatsKnown_ = false;
        repeats_ = {};
        return;
    }
    repeats_.push_back(number);
}

std::size_t ChannelMap::LineOf(std::uint32_t number) const {
    if (firstNumbers_.size() == 1)
        return 0;
    const auto after = std::upper_bound(firstNumbers_.begin(), firstNumbers_.end(), number);
    return static_cast<std::size_t>(after - firstNumbers_.begin()) - 1;
}

std::string_view ChannelMap::Name(std::uint32_t number) const {
    const std::size_t line = LineOf(number);
    return lines_[line][number - firstNumbers_[line]];
}

std::uint64_t ChannelMap::NumberMask() const {
    return (std::uint64_t(1) << numberBits_) - 1;
}

std::uint64_t ChannelMap::Tag(std::uint64_t hash) const {
    return (hash >> (64 - TagBits)) << numberBits_;
}

std::size_t ChannelMap::Home(std::uint64_t hash) const {
    return static_cast<std::size_t>((hash & 0xFFFFFFFFull) * slotCount_ >> 32);
}

// Slot s takes bits [s * slotBits_, (s + 1) * slotBits_) of the table, lowest bit first.
std::uint64_t ChannelMap::Slot(std::size_t s) const {
    const std::size_t bit = s * slotBits_;
    const unsigned char* at = slots_.data() + bit / 8;
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, at, sizeof word); // the table ends in padding: the last slot may read on
    } else {
        for (unsigned b = 0; b < sizeof word; ++b)
            word |= std::uint64_t(at[b]) << (8 * b);
    }
    return (word >> (bit % 8)) & ((std::uint64_t(1) << slotBits_) - 1);
}

void ChannelMap::SetSlot(std::size_t s, std::uint64_t value) {
    const std::size_t bit = s * slotBits_;
    unsigned char* at = slots_.data() + bit / 8;
    const unsigned shift = bit % 8;
    const std::uint64_t mask = ((std::uint64_t(1) << slotBits_) - 1) << shift;
    for (unsigned b = 0; b < 8; ++b) {
        const auto keep = static_cast<unsigned char>(~mask >> (8 * b));
        at[b] = static_cast<unsigned char>((at[b] & keep) | (((value << shift) & mask) >> (8 * b)));
    }
}

void ChannelMap::Rebuild(std::size_t wanted, std::uint64_t numbers) {
    // The numbers of the channels placed so far: every first place among the names before.
    std::vector<bool> placed(names_, false);
    const std::uint64_t oldMask = NumberMask();
    for (std::size_t s = 0; s < slotCount_; ++s)
        if (const std::uint64_t slot = Slot(s); slot != 0)
            placed[(slot & oldMask) - 1] = true;
    // Room for every number + 1 up to `numbers`; the bits above are the hash's tag.
    numberBits_ = std::max(1u, static_cast<unsigned>(std::bit_width(numbers)));
    slotBits_ = numberBits_ + TagBits;
    slotCount_ = std::max<std::size_t>(wanted, 16);
    const std::size_t tableBytes = (slotCount_ * slotBits_ + 7) / 8;
    slots_.assign(tableBytes + SlotPadding, 0);
    ForEachName([&](std::uint32_t number, std::string_view name) {
        if (number < placed.size() && placed[number])
            Place(number, FoldedKey::Hash(name));
    });
}

void ChannelMap::Place(std::uint32_t number, std::uint64_t hash) {
    std::size_t s = Home(hash);
    while (Slot(s) != 0)
        s = NextSlot(s);
    SetSlot(s, Tag(hash) | (std::uint64_t(number) + 1));
}
