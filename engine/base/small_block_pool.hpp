#pragma once

#include <cstddef>
#include <new>

namespace engine {

// A per-thread pool of small fixed-size blocks (up to MAX_BLOCK bytes, in 16-byte classes) carved
// from 64 KiB chunks. Data trees are built and freed node by node; taking nodes from a free list
// keeps that off the general heap, whose consolidation after a large free dominated loading.
// Blocks freed on another thread join that thread's lists. Memory stays with the pool for reuse.
// Under AddressSanitizer idle blocks are poisoned, so a use after free still reports.
class SmallBlockPool {
public:
    static constexpr size_t MAX_BLOCK = 256;

    static void* allocate(size_t bytes);
    static void deallocate(void* p, size_t bytes) noexcept;
};

// Standard allocator over SmallBlockPool; larger requests (bucket arrays, long lists) go to the heap.
template <typename T>
class SmallBlockAllocator {
public:
    using value_type = T;

    SmallBlockAllocator() noexcept = default;
    template <typename U>
    SmallBlockAllocator(const SmallBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        static_assert(alignof(T) <= 16, "blocks are 16-byte aligned");
        if (n > MAX_COUNT) throw std::bad_array_new_length();
        return static_cast<T*>(SmallBlockPool::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { SmallBlockPool::deallocate(p, n * sizeof(T)); }

    friend bool operator==(const SmallBlockAllocator&, const SmallBlockAllocator&) noexcept { return true; }
    friend bool operator!=(const SmallBlockAllocator&, const SmallBlockAllocator&) noexcept { return false; }

private:
    static constexpr size_t MAX_COUNT = static_cast<size_t>(-1) / sizeof(T);
};

}  // namespace engine
