#pragma once

#include "platform/WorkerThread.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLap;

// Reads the channels a window is about to show before it shows them. A few laps are read at once
// on the window's thread; when the rows to read would hold the window for longer than a moment
// (hundreds of laps of a long session), copies of the laps read them on a thread of their own, the
// laps take the readings over when they arrive, and `arrived` is called to show them then. The
// cursor shows that the program is busy meanwhile.
class LapReadAhead {
public:
    // About a tenth of a second of reading on one core.
    static constexpr std::size_t DefaultBackgroundRows = 600'000;

    explicit LapReadAhead(std::function<void()> arrived);
    ~LapReadAhead();
    LapReadAhead(const LapReadAhead&) = delete;
    LapReadAhead& operator=(const LapReadAhead&) = delete;

    // True when every lap has the named channels read (read here when that is quick). Otherwise
    // the reading goes on elsewhere and `arrived` follows; while one is under way, a second call
    // starts none and `arrived` follows the one under way (the window asks again then).
    bool Ready(const std::vector<std::shared_ptr<CLap>>& laps, const std::vector<std::string>& names);
    bool Busy() const { return busy_; }

    // From how many rows on the reading goes to another thread.
    void BackgroundRows(std::size_t rows) { backgroundRows_ = rows; }

private:
    void Arrived(const std::vector<std::weak_ptr<const CLap>>& laps,
                 const std::vector<std::shared_ptr<CLap>>& read);

    std::function<void()> arrived_;
    std::size_t backgroundRows_ = DefaultBackgroundRows;
    bool busy_ = false;
    WorkerThread thread_;
};
