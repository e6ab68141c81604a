#include "common/PageBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;
// Below this a heap block is cheaper than a mapping of its own.
constexpr std::size_t MapFrom = std::size_t(256) << 10;

// Whole small pages: the huge pages cover the 2 MB stretches that fit, the system's small pages
// the rest, so a block costs no more than its size (a 2.1 MB file is not read into 4 MB).
std::size_t MappedLength(std::size_t bytes) {
    constexpr std::size_t SmallPage = 4096;
    const std::size_t length = (bytes + SmallPage - 1) / SmallPage * SmallPage;
    if (length < bytes || length + HugePage < length)
        throw std::bad_alloc();
    return length;
}

} // namespace

void* MapLargeBlock(std::size_t bytes) {
#if defined(__linux__)
    // Map 2 MB more than needed and trim both ends, so the block starts on a huge page.
    const std::size_t length = MappedLength(bytes);
    void* raw = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    char* const start = static_cast<char*>(raw);
    const std::size_t skip = (HugePage - reinterpret_cast<std::uintptr_t>(raw) % HugePage) % HugePage;
    char* const aligned = start + skip;
    if (skip > 0)
        munmap(start, skip);
    const std::size_t tail = HugePage - skip; // what is mapped past aligned + length
    if (tail > 0)
        munmap(aligned + length, tail);
#if defined(MADV_HUGEPAGE)
    madvise(aligned, length, MADV_HUGEPAGE);
#endif
    return aligned;
#else
    return ::operator new(bytes);
#endif
}

void UnmapLargeBlock(void* block, std::size_t bytes) {
#if defined(__linux__)
    munmap(block, MappedLength(bytes));
#else
    (void)bytes;
    ::operator delete(block);
#endif
}

PageBuffer::PageBuffer(std::size_t size) : size_(size) {
    const std::size_t wanted = size + Padding;
    if (wanted < size)
        throw std::bad_alloc();
#if defined(__linux__)
    if (wanted >= MapFrom) {
        data_ = static_cast<char*>(MapLargeBlock(wanted));
        mapped_ = wanted;
        return;
    }
#endif
    data_ = static_cast<char*>(std::calloc(wanted, 1));
    if (!data_)
        throw std::bad_alloc();
}

PageBuffer::~PageBuffer() {
    Release();
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void PageBuffer::Shrink(std::size_t size) {
    if (size >= size_)
        return;
    // The padding after the new end must read as zero again.
    std::memset(data_ + size, 0, std::min(size_ - size, Padding));
    size_ = size;
}

void PageBuffer::Release() {
    if (mapped_)
        UnmapLargeBlock(data_, mapped_);
    else
        std::free(data_);
    data_ = nullptr;
    mapped_ = 0;
}
