#include "session/ChannelMap.h"

#include "common/FoldedKey.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace {

std::size_t SlotsFor(std::size_t keys) {
    return keys + keys / 3 + 1;
}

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
    if (SlotsFor(count_ + names.size()) > slots_.size() ||
        static_cast<unsigned>(std::bit_width(numbers)) > numberBits_)
        Rebuild(SlotsFor(count_ + names.size()), numbers);
    names_ = numbers;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::uint64_t hash = i == 0 ? firstHash : FoldedKey::Hash(names[i]);
        const Probe probe = ProbeFor(names[i], hash);
        if (probe.number)
            continue; // a name met again keeps its first field
        slots_[probe.slot] = Tag(hash) | (first + static_cast<std::uint32_t>(i) + 1);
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
    if (slots_.empty())
        return std::nullopt;
    return ProbeFor(name, hash).number;
}

ChannelMap::Probe ChannelMap::ProbeFor(std::string_view name, std::uint64_t hash) const {
    const std::uint32_t tag = Tag(hash);
    const std::uint32_t mask = NumberMask();
    std::size_t s = Home(hash);
    for (; slots_[s] != 0; s = NextSlot(s)) {
        const std::uint32_t number = (slots_[s] & mask) - 1;
        if ((slots_[s] & ~mask) == tag && FoldedKey::Same(Name(number), name))
            return Probe{s, number};
    }
    return Probe{s, std::nullopt};
}

bool ChannelMap::IsFirstPlace(std::uint32_t number) const {
    return Find(Name(number)) == number;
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

std::uint32_t ChannelMap::NumberMask() const {
    return numberBits_ >= 32 ? ~0u : (1u << numberBits_) - 1;
}

std::uint32_t ChannelMap::Tag(std::uint64_t hash) const {
    if (numberBits_ >= 32)
        return 0;
    return static_cast<std::uint32_t>(hash >> (32 + numberBits_)) << numberBits_;
}

std::size_t ChannelMap::Home(std::uint64_t hash) const {
    return static_cast<std::size_t>((hash & 0xFFFFFFFFull) * slots_.size() >> 32);
}

void ChannelMap::Rebuild(std::size_t wanted, std::uint64_t numbers) {
    const auto old = std::move(slots_);
    const std::uint32_t oldMask = NumberMask();
    // Room for every number + 1 up to `numbers`; the bits above are the hash's tag.
    numberBits_ = std::max(1u, static_cast<unsigned>(std::bit_width(numbers)));
    slots_.assign(std::max<std::size_t>(wanted, 16), 0);
    for (const std::uint32_t slot : old)
        if (slot != 0) {
            const std::uint32_t number = (slot & oldMask) - 1;
            Place(number, FoldedKey::Hash(Name(number)));
        }
}

void ChannelMap::Place(std::uint32_t number, std::uint64_t hash) {
    std::size_t s = Home(hash);
    while (slots_[s] != 0)
        s = NextSlot(s);
    slots_[s] = Tag(hash) | (number + 1);
}
