#pragma once

#include <cstddef>

namespace Quenda {

// Blocks of one size and alignment carved from 64 KiB chunks, one slab per class, so the objects a
// system walks sit next to each other instead of spread over the general heap. Freed blocks are
// reused in the order they were freed: objects made like the ones just freed then lay out like
// them. Single-threaded like the world. Memory stays with the slab; under AddressSanitizer idle
// blocks are poisoned, so a use after free still reports.
class Slab {
public:
    static constexpr size_t CHUNK_BYTES = 64 * 1024;
    static constexpr size_t MAX_BLOCK = CHUNK_BYTES / 16;
    static constexpr size_t MAX_ALIGNMENT = 4096;

    Slab(size_t size, size_t alignment);
    Slab(const Slab&) = delete;
    Slab& operator=(const Slab&) = delete;

    // The slab of class T. Never destroyed: objects may be freed during static destruction.
    template <typename T>
    static Slab& of() {
        static_assert(sizeof(T) <= MAX_BLOCK, "too large for a slab block");
        static_assert(alignof(T) <= MAX_ALIGNMENT, "too strictly aligned for a slab block");
        static Slab* const slab = new Slab(sizeof(T), alignof(T));
        return *slab;
    }

    void* allocate();
    // Gives a block back to the slab it came from (found through its chunk); null is ignored.
    static void deallocate(void* block) noexcept;
    static Slab* owner(const void* block);

    size_t blockSize() const { return _blockSize; }
    // Freed blocks waiting for reuse.
    size_t idleCount() const { return _idleCount; }
    // Blocks handed out and not given back, over every slab: the leak check LeakSanitizer cannot
    // make inside slab memory, which stays reachable.
    static size_t liveBlocks();

private:
    void release(void* block) noexcept;
    bool growIdle() noexcept;

    size_t _blockSize;
    size_t _firstOffset;  // of the first block in a chunk, after the chunk's header
    char* _bump = nullptr;
    char* _end = nullptr;
    void** _idle = nullptr;  // ring of freed blocks, oldest at _idleHead
    size_t _idleHead = 0, _idleCount = 0, _idleCapacity = 0;
};

}  // namespace Quenda
