#pragma once

#include "common/PageBuffer.h"
#include "common/SharedTextList.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The channels of a session: every name of its names lines, found in any letter case (ASCII, as
// the profile functions fold it), and the data field that holds that channel's values: a name's
// place in its names line. A name met again keeps the field of its first place.
//
// A names line may hold a million channels, so a channel costs little beyond the file: the names
// stay in the file's bytes (the lines are shared, four bytes a name), and the index is a table of
// four-byte slots, at most three quarters full, each holding a name's number and as many bits of
// its hash as the number leaves free, so that most probes compare no text.
class ChannelMap {
public:
    ChannelMap() = default;
    // A map of these names in this order (name i holds field i), with bytes of its own.
    static ChannelMap FromNames(const std::vector<std::string>& names);

    // Adds a names line: its name i holds field i, unless the name is present already. Adds
    // nothing and returns false when the line's first name is present already (a second names
    // line that repeats the channels). Throws std::length_error past 4 G names in all.
    bool AddNames(const SharedTextList& names);

    // The field of the channel with this name, if there is one.
    std::optional<std::uint32_t> Field(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name).has_value(); }
    // The number of channels (a name met again counts once).
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // The field of the channel added last.
    std::optional<std::uint32_t> LastField() const { return lastField_; }

    // The names of every line one after the other, numbered from 0, repeats included.
    std::uint64_t NameCount() const { return names_; }
    std::string_view Name(std::uint32_t number) const;
    // Whether the name of this number holds its channel (it is not a repeat).
    bool IsFirstPlace(std::uint32_t number) const;

private:
    std::optional<std::uint32_t> Find(std::string_view name) const; // the name's number
    std::optional<std::uint32_t> FindHashed(std::string_view name, std::uint64_t hash) const;
    // Where the name's probe ends in a table that is not empty: at its slot, or at the free slot
    // where it would go.
    struct Probe {
        std::size_t slot;
        std::optional<std::uint32_t> number;
    };
    Probe ProbeFor(std::string_view name, std::uint64_t hash) const;
    std::uint32_t NumberMask() const;
    std::size_t LineOf(std::uint32_t number) const;
    std::uint32_t Tag(std::uint64_t hash) const;
    std::size_t Home(std::uint64_t hash) const;
    std::size_t NextSlot(std::size_t s) const { return s + 1 == slots_.size() ? 0 : s + 1; }
    // A table of at least `wanted` slots for names numbered below `numbers`, holding every channel.
    void Rebuild(std::size_t wanted, std::uint64_t numbers);
    void Place(std::uint32_t number, std::uint64_t hash);

    std::vector<SharedTextList> lines_;
    std::vector<std::uint32_t> firstNumbers_; // the number of each line's first name
    std::uint64_t names_ = 0;                 // over all lines
    // A slot: 0 is free, else the low `numberBits_` bits hold the name's number + 1 and the rest
    // the top bits of its hash.
    std::vector<std::uint32_t, LargeBlockAllocator<std::uint32_t>> slots_;
    unsigned numberBits_ = 32;
    std::size_t count_ = 0;
    std::optional<std::uint32_t> lastField_;
};
