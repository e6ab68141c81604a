#pragma once

#include <QMetaType>

#include <compare>
#include <cstdint>
#include <string>

// The lap an entry of the laps lists stands for: the number of its session (which is the
// session's position among the loaded sessions) and the lap's key in that session's laps.
struct LapRef {
    std::int16_t session = 0;
    std::string lapKey;

    auto operator<=>(const LapRef&) const = default;
};

Q_DECLARE_METATYPE(LapRef)
