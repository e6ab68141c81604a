#pragma once

#include <cstdint>

namespace MWait {

// Blocks the caller for `seconds` whole seconds while the user interface goes on handling its
// events, so windows repaint and commands run meanwhile. Zero or fewer seconds handle the events
// already pending and return. A quitting application ends the wait early. Without an application
// object it simply sleeps.
void Wait(std::int32_t seconds);

} // namespace MWait
