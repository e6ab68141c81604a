#pragma once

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
// A names line may hold a million channels, and a file may be little more than its names line, so
// a channel costs less than its name: the names stay in the file's bytes (the lines are shared,
// a bit over two bits a name), and the index is a table of slots just wide enough for a name's
// number and five bits of its hash (25 bits for a million names), filled to at most 85 %, so that
// most probes compare no text.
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
    // Whether the name of this number, `name`, holds its channel (it is not a repeat).
    bool IsFirstPlace(std::uint32_t number, std::string_view name) const;
    // `visit(number, name)` for every name in order, repeats included: a walk that reads each name
    // once, where Name(number) may pass up to fifteen names before it.
    template <typename Visit> void ForEachName(Visit&& visit) const {
        std::uint32_t number = 0;
        for (const SharedTextList& line : lines_)
            for (const std::string_view name : line)
                visit(number++, name);
    }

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
    std::uint64_t NumberMask() const;
    std::size_t LineOf(std::uint32_t number) const;
    std::uint64_t Tag(std::uint64_t hash) const;
    std::size_t Home(std::uint64_t hash) const;
    std::size_t NextSlot(std::size_t s) const { return s + 1 == slotCount_ ? 0 : s + 1; }
    std::uint64_t Slot(std::size_t s) const;
    void SetSlot(std::size_t s, std::uint64_t value);
    // A table of at least `wanted` slots for names numbered below `numbers`, holding every channel.
    void Rebuild(std::size_t wanted, std::uint64_t numbers);
    void Place(std::uint32_t number, std::uint64_t hash);
    void NoteRepeat(std::uint32_t number);

    std::vector<SharedTextList> lines_;
    std::vector<std::uint32_t> firstNumbers_; // the number of each line's first name
    std::uint64_t names_ = 0;                 // over all lines
    // Slots of `slotBits_` bits packed one after the other: 0 is free, else the low `numberBits_`
    // bits hold the name's number + 1 and the bits above the top bits of its hash.
    std::vector<unsigned char> slots_;
    std::size_t slotCount_ = 0;
    unsigned slotBits_ = 0;
    unsigned numberBits_ = 0;
    std::size_t count_ = 0;
    std::optional<std::uint32_t> lastField_;
    // The numbers of the names met again, in order, while there are few of them.
    std::vector<std::uint32_t> repeats_;
    bool repeatsKnown_ = true;
};
