#pragma once

#include <string>
#include <string_view>

// A lap time as the session file keeps it and lap cutting reads it: a plain decimal number of
// seconds with two decimals and "." (14.63), above 0 and at most an hour. Every lap time that goes
// into the lap times list, typed or found in the signal, is made here, so what is written is what
// the next load reads.
namespace StoredLapTime {

// A lap time is at most an hour: anything longer is a slip, not a lap.
constexpr double LongestSeconds = 3600.0;

// One typed entry: only digits and at most one "." or "," (either before the decimals), rounded
// on the digits as typed (14.625 gives 14.63). "" when the entry is no lap time.
std::string FromText(std::string_view entry);

// A measured duration, rounded as the same number typed would be; "" for one that is no lap time
// (not a number, not above 0, or longer than an hour once rounded).
std::string FromSeconds(double seconds);

} // namespace StoredLapTime
