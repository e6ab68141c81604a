#include "common/PagePopulator.h"

#include <algorithm>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// A step: large enough that a call costs little, small enough to stay ahead of the reader soon.
constexpr std::size_t Step = std::size_t(4) << 20;
// Below this the pages are not worth a thread.
constexpr std::size_t From = std::size_t(16) << 20;

} // namespace

PagePopulator::PagePopulator(char* buffer, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(buffer);
    if (!buffer || bytes < From || page == 0 || address % page != 0)
        return;
    thread_ = std::thread([this, buffer, bytes] {
        for (std::size_t at = 0; at < bytes && !stopping_.load(std::memory_order_relaxed); at += Step)
            if (madvise(buffer + at, std::min(Step, bytes - at), MADV_POPULATE_WRITE) != 0)
                return; // not offered here, or no memory: the reader's own writes fault the pages in
    });
#else
    (void)buffer, (void)bytes;
#endif
}

PagePopulator::~PagePopulator() {
    stopping_.store(true, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
}
