/*
 * Splits the lines from `begin` on into stretches of `Lines` lines and hands them out in index
 * order. The constructor starts a worker thread when there are at least two stretches. The worker
 * reads the odd-indexed stretches into `handed_`, never more than `Ahead` of them waiting, while
 * `Next` reads the even ones itself and takes the odd ones from the queue. An incomplete stretch
 * or an exception ends the worker, and `Next` returns only empty stretches after it. The
 * destructor sets `stopping_` and joins.
 */
#include "session/StampStretches.h"

#include "session/StampReader.h"

#include <algorithm>

namespace {

// How far the second thread may run ahead: stretches read and not yet taken.
constexpr std::size_t Ahead = 2;

} // namespace

// `begin` is clamped so that `size - begin_` cannot wrap, and the count rounds up: 100000 lines
// make (100000 + 65535) / 65536 = 2 stretches.
StampStretches::StampStretches(const TextLines& lines, int stampField, std::size_t begin)
    : lines_(lines), stampField_(stampField), begin_(std::min(begin, lines.size())),
      stretches_((lines.size() - begin_ + Lines - 1) / Lines) {
    // One stretch or none has no odd stretch, so `Next` reads everything on the caller's thread.
    if (stretches_ >= 2)
        worker_ = std::thread([this] { ReadOddStretches(); });
}

StampStretches::~StampStretches() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker's wait predicate cannot miss it between its check and
        // its sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

std::size_t StampStretches::Count(std::size_t index) const {
    const std::size_t from = begin_ + index * Lines;
    // Only the last stretch is short: 100000 lines give 65536, then 34464.
    return std::min(Lines, lines_.size() - from);
}

StampStretches::Stretch StampStretches::Read(std::size_t index) const {
    const StampReader::Reader readStamps = StampReader::Best();
    constexpr std::size_t Batch = 512;
    const std::size_t count = Count(index);
    Stretch stretch;
    stretch.stamps.resize(count);
    auto line = lines_.IteratorAt(begin_ + index * Lines);
    std::size_t read = 0;
    while (read < count) {
        const std::size_t wanted = std::min(Batch, count - read);
        const std::size_t got = readStamps(line, wanted, stampField_, stretch.stamps.data() + read);
        read += got;
        // A short batch means the reader stopped at a line without a stamp, so the stretch is
        // trimmed and left incomplete.
        if (got != wanted) {
            stretch.stamps.resize(read);
            return stretch;
        }
    }
    stretch.complete = true;
    return stretch;
}

void StampStretches::ReadOddStretches() {
    for (std::size_t index = 1; index < stretches_; index += 2) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Queued stretches stay below `Ahead`, which bounds the memory held.
            changed_.wait(lock, [this] { return stopping_ || handed_.size() < Ahead; });
            if (stopping_)
                return;
        }
        Handed handed;
        try {
            handed.stretch = Read(index);
        } catch (...) {
            handed.failure = std::current_exception();
        }
        // The caller stops at an incomplete or failed stretch, so later stretches are not read.
        const bool last = handed.failure || !handed.stretch.complete;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            handed_.push_back(std::move(handed));
        }
        changed_.notify_all();
        if (last)
            return;
    }
}

StampStretches::Stretch StampStretches::Next() {
    if (ended_ || next_ >= stretches_)
        return {};
    const std::size_t index = next_++;
    Stretch stretch;
    if (index % 2 == 0 || !worker_.joinable()) {
        stretch = Read(index);
    } else {
        Handed handed;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The queue holds odd stretches in index order, and `Next` takes them in that order,
            // so the front is this index.
            changed_.wait(lock, [this] { return !handed_.empty(); });
            handed = std::move(handed_.front());
            handed_.pop_front();
        }
        // Wakes the worker, which may be waiting for room.
        changed_.notify_all();
        if (handed.failure) {
            ended_ = true;
            std::rethrow_exception(handed.failure);
        }
        stretch = std::move(handed.stretch);
    }
    ended_ = !stretch.complete;
    return stretch;
}
