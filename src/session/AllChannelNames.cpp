/*
 * Keeps the run-wide name list as segments, each of which is a shared channel map with runs of the
 * name numbers taken from it. Register adds runs, Item and ForEach walk them in order, and
 * LetGoOfUnused swaps a map held only here for a small map of its taken names.
 */
#include "session/AllChannelNames.h"

#include "common/SharedTextList.h"

#include <stdexcept>
#include <string>

void AllChannelNames::Register(std::shared_ptr<const ChannelMap> map) {
    if (!map || map->Empty())
        return;
    Segment segment{map, {}, false};
    map->ForEachName([&](std::uint32_t number, std::string_view name) {
        if (!map->IsFirstPlace(number, name) || Contains(name))
            return; // a name met before stays where it is
        // Consecutive numbers join one run: taking 0, 1, 2 and 4 gives [0,3) and [4,5).
        if (!segment.runs.empty() && segment.runs.back().second == number)
            ++segment.runs.back().second;
        else
            segment.runs.emplace_back(number, number + 1);
        ++count_;
    });
    // A map that added nothing is not kept, so the list does not hold on to it.
    if (!segment.runs.empty())
        segments_.push_back(std::move(segment));
}

void AllChannelNames::LetGoOfUnused() {
    for (Segment& segment : segments_) {
        if (segment.ownBytes || segment.map.use_count() > 1)
            continue;
        std::vector<std::string_view> names;
        // The names are gathered before the old map is replaced, since they view its bytes.
        ForEachTaken(segment, [&names](std::string_view name) { names.push_back(name); });
        auto own = std::make_shared<ChannelMap>();
        own->AddNames(SharedTextList::Joined(names));
        segment.map = std::move(own);
        segment.runs = {Run(0, static_cast<std::uint32_t>(names.size()))};
        segment.ownBytes = true;
    }
}

bool AllChannelNames::Contains(std::string_view name) const {
    for (const Segment& segment : segments_)
        if (segment.map->Contains(name))
            return true; // every channel of a map is in this list, taken from it or from one before
    return false;
}

std::string_view AllChannelNames::Item(std::size_t position) const {
    if (position < 1 || position > count_)
        throw std::out_of_range("Subscript out of range");
    // Position 4 over runs [0,3) and [4,5) leaves index 0 in the second run, which names number 4.
    std::size_t index = position - 1;
    for (const Segment& segment : segments_)
        for (const Run& run : segment.runs) {
            const std::size_t length = run.second - run.first;
            if (index < length)
                return segment.map->Name(run.first + static_cast<std::uint32_t>(index));
            index -= length;
        }
    throw std::out_of_range("Subscript out of range");
}

void AllChannelNames::Clear() {
    segments_.clear();
    count_ = 0;
}
