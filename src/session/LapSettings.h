#pragma once

#include <cstdint>
#include <string>
#include <vector>

using LapTimesList = std::vector<std::string>; // element 0 holds lap 1's time

// What a session file's "[Korvane]" section stores: the lap times and the row lap 1 begins at,
// each with whether it is set. A flag is separate from its value because "not set" makes the
// load ask for it, while an empty or zero value may be a real choice.
//
// The reader (CDataSource) keeps the row as the file stores it, relative to the data start row;
// the session (CSession) keeps it as a line index of its own lines.
struct LapSettings {
    LapTimesList lapTimes;
    std::int32_t lapsStartRow = 0;
    bool lapTimesSet = false;
    bool lapsStartRowSet = false;
};
