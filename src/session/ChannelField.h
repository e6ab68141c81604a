#pragma once

#include "common/NumberConversion.h"
#include "session/SessionLinks.h"

#include <optional>
#include <string_view>

// The data field that holds a channel's values: the channel map's item for the name (any letter
// case), read as a whole number from 0. None when the map does not hold the name or its item is
// not such a number: a lookup never falls back to another field.
inline std::optional<int> ChannelField(const ChannelMap& map, std::string_view name) {
    const CompactText* item = map.Find(name);
    if (!item)
        return std::nullopt;
    const auto index = NumberConversion::ToInt16(*item);
    if (!index || *index < 0)
        return std::nullopt;
    return *index;
}
