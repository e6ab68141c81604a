#include "session/FileTailReader.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <unistd.h>

namespace {

// Split right after each block arrived, while it is still in the cache.
constexpr std::size_t Block = std::size_t(256) << 10;

} // namespace

FileTailReader::FileTailReader(int fd, TextLines::Builder::Tail tail, std::size_t end)
    : tail_(std::move(tail)), thread_([this, fd, end] { Read(fd, end); }) {}

FileTailReader::~FileTailReader() {
    stopping_.store(true, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
}

void FileTailReader::Read(int fd, std::size_t end) {
    const std::size_t start = tail_.Filled();
    while (tail_.Filled() < end && !stopping_.load(std::memory_order_relaxed)) {
        const std::size_t at = tail_.Filled();
        const ssize_t got = ::pread(fd, tail_.Data() + at, std::min(Block, end - at), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error_ = errno;
        if (got <= 0)
            break; // failed, or the file got shorter since its size was taken
        try {
            tail_.Append(static_cast<std::size_t>(got));
        } catch (const std::exception&) {
            error_ = ENOMEM; // no room for the line table: the load fails as on the loading thread
            break;
        }
        state_.store(tail_.Filled() - start, std::memory_order_release);
        state_.notify_all();
    }
    state_.store((tail_.Filled() - start) | DoneBit, std::memory_order_release);
    state_.notify_all();
}

FileTailReader::Progress FileTailReader::Wait(std::size_t known) const {
    for (;;) {
        const std::uint64_t state = state_.load(std::memory_order_acquire);
        const auto read = static_cast<std::size_t>(state & ~DoneBit);
        if ((state & DoneBit) != 0)
            return Progress{read, true, error_};
        if (read > known)
            return Progress{read, false, 0};
        state_.wait(state, std::memory_order_acquire);
    }
}

TextLines::Builder::Tail FileTailReader::Take() {
    if (thread_.joinable())
        thread_.join();
    return std::move(tail_);
}
