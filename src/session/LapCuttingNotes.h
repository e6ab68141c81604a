#pragma once

#include "session/SessionLinks.h"
#include "session/TextLines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the laps list says about laps that lap cutting made or could not make, as sentences for
// the user: why a walk over the time stamps ended before lap 1 was complete, and lap times that
// no lap can take.
namespace LapCuttingNotes {

// Why no lap was cut from `startRow` on with these lap times; empty when lap 1 ends within the
// lines (or there are no lap times to cut with). `stampField` is the time stamp channel's field,
// none when the file does not name `stampChannel`. Lines are named as an editor counts them, from 1.
std::string WhyNoLap(const TextLines& lines, std::optional<int> stampField, std::string_view stampChannel,
                     std::size_t startRow, const LapTimesList& lapTimes);

// Why a lap cut with `lapTime` is not a lap: a time that is not above 0 s once cut down to
// tenths of a second ends the lap at once. Empty for a usable lap time.
std::string LapTimeNote(std::string_view lapTime);

} // namespace LapCuttingNotes
