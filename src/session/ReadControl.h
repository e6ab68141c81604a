#pragma once

#include <atomic>
#include <cstdint>

// What a caller that reads a file on another thread shares with the reader: a flag that asks the
// read to stop, and the bytes read so far out of the file's size. Every member may be absent.
struct ReadControl {
    const std::atomic<bool>* cancel = nullptr;
    std::atomic<std::uint64_t>* bytesRead = nullptr;
    std::atomic<std::uint64_t>* bytesTotal = nullptr;

    bool Cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    void Total(std::uint64_t bytes) const {
        if (bytesTotal)
            bytesTotal->store(bytes, std::memory_order_relaxed);
    }
    void Read(std::uint64_t bytes) const {
        if (bytesRead)
            bytesRead->store(bytes, std::memory_order_relaxed);
    }
};
