#pragma once

#include "session/ChannelMap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// Every channel name met in any session file of this run, in the order met, each once (any letter
// case, as a channel map finds it). A session's names are not copied while the session keeps its
// channel map: the list views them there. Once nobody else holds a map, LetGoOfUnused copies the
// names the list took from it, so that a closed session's file bytes are freed.
class AllChannelNames {
public:
    // Adds the map's channels that the list does not hold yet, in the map's order.
    void Register(std::shared_ptr<const ChannelMap> map);
    // Copies the names taken from maps that only this list still holds, and lets those maps go.
    void LetGoOfUnused();

    bool Contains(std::string_view name) const;
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Position from 1. Throws std::out_of_range outside 1..Count().
    std::string_view Item(std::size_t position) const;
    void Clear();

    // `visit(name)` for every name, in order.
    template <typename Visit> void ForEach(Visit&& visit) const {
        for (const Segment& segment : segments_)
            ForEachTaken(segment, visit);
    }

private:
    using Run = std::pair<std::uint32_t, std::uint32_t>; // name numbers [first, second) of a map
    struct Segment {
        std::shared_ptr<const ChannelMap> map;
        std::vector<Run> runs; // the names this list took from the map
        bool ownBytes = false;
    };

    // `visit(name)` for the names the list took from the segment's map, in one walk over the map.
    template <typename Visit> static void ForEachTaken(const Segment& segment, Visit&& visit) {
        auto run = segment.runs.begin();
        segment.map->ForEachName([&](std::uint32_t number, std::string_view name) {
            while (run != segment.runs.end() && number >= run->second)
                ++run;
            if (run != segment.runs.end() && number >= run->first)
                visit(name);
        });
    }

    std::vector<Segment> segments_;
    std::size_t count_ = 0;
};
