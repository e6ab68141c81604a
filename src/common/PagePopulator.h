#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

// Makes the pages of a fresh buffer resident on a thread of its own, from the start on, while the
// caller fills the buffer behind it: the system's zeroing of fresh pages, a good part of reading a
// large file, then overlaps with the copying. It never writes a byte of the buffer (the system
// maps the pages as if written, and leaves pages already there as they are), so it may run while
// the buffer is filled. Where the system cannot do this, it does nothing. The destructor stops it
// and waits for it.
class PagePopulator {
public:
    PagePopulator(char* buffer, std::size_t bytes);
    ~PagePopulator();
    PagePopulator(const PagePopulator&) = delete;
    PagePopulator& operator=(const PagePopulator&) = delete;

private:
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
