#pragma once

#include <cstddef>
#include <new>

// A large byte buffer taken straight from the system, for a file read whole. Unlike a std::string
// or std::vector it is not filled with zeros before the file's bytes go in (fresh pages read as
// zero anyway), and from 2 MB on it sits on transparent huge pages: one page fault per 2 MB
// instead of per 4 KB. Bytes past Size() up to Size() + Padding are readable (zero until written),
// so a scan may load a whole block across the end.
class PageBuffer {
public:
    static constexpr std::size_t Padding = 64;

    PageBuffer() = default;
    // Throws std::bad_alloc when the system has no room.
    explicit PageBuffer(std::size_t size);
    ~PageBuffer();
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;

    char* Data() { return data_; }
    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    // Ends the buffer at `size` (a file that got shorter while it was read); the memory stays.
    void Shrink(std::size_t size);

private:
    void Release();

    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0; // bytes asked of MapLargeBlock; 0: from the heap (small buffers)
};

// Memory straight from the system on transparent huge pages, for the large
// tables of a wide file (a collection of a hundred thousand channels): a fresh 4 KB page costs a
// fault each, a 2 MB page one for all of them. Throws std::bad_alloc.
void* MapLargeBlock(std::size_t bytes);
void UnmapLargeBlock(void* block, std::size_t bytes);

// A standard allocator that takes blocks of 2 MB and more through MapLargeBlock.
template <typename T> struct LargeBlockAllocator {
    using value_type = T;
    static constexpr std::size_t Threshold = std::size_t(2) << 20;

    LargeBlockAllocator() = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        return static_cast<T*>(bytes >= Threshold ? MapLargeBlock(bytes) : ::operator new(bytes));
    }
    void deallocate(T* block, std::size_t count) noexcept {
        const std::size_t bytes = count * sizeof(T);
        if (bytes >= Threshold)
            UnmapLargeBlock(block, bytes);
        else
            ::operator delete(block);
    }
    template <typename U> bool operator==(const LargeBlockAllocator<U>&) const noexcept { return true; }
};
