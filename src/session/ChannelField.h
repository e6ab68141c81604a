#pragma once

#include "common/FoldedKey.h"
#include "common/SharedTextList.h"
#include "session/ChannelMap.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// The data field that holds a channel's values, for fields a 16-bit field number reaches (the
// data rows' field numbers are 16-bit). None when the map does not hold the name: a lookup never
// falls back to another field.
inline std::optional<int> ChannelField(const ChannelMap& map, std::string_view name) {
    const auto field = map.Field(name);
    if (!field || *field > static_cast<std::uint32_t>(std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<int>(*field);
}

// The same for the channel added last (the logger writes the time stamp last).
inline std::optional<int> LastChannelField(const ChannelMap& map) {
    const auto field = map.LastField();
    if (!field || *field > static_cast<std::uint32_t>(std::numeric_limits<std::int16_t>::max()))
        return std::nullopt;
    return static_cast<int>(*field);
}

// The same found in one names line by reading it from the start (the first place of the name in
// any letter case), for a line not indexed yet: one lookup costs the line, and no index.
inline std::optional<int> FirstChannelField(const SharedTextList& names, std::string_view name) {
    const std::size_t reach =
        std::min<std::size_t>(names.size(), std::size_t(std::numeric_limits<std::int16_t>::max()) + 1);
    for (auto it = names.begin(); it.Index() < reach; ++it)
        if (FoldedKey::Same(*it, name))
            return static_cast<int>(it.Index());
    return std::nullopt;
}
