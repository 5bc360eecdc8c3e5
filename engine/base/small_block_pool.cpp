#include "engine/base/small_block_pool.hpp"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ENGINE_POOL_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENGINE_POOL_POISON 1
#endif
#endif

#ifdef ENGINE_POOL_POISON
#include <sanitizer/asan_interface.h>
// Idle and not yet handed out memory is poisoned, so a use after free still reports.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace {

constexpr size_t GRANULE = 16;
constexpr size_t CLASSES = SmallBlockPool::MAX_BLOCK / GRANULE;
constexpr size_t CHUNK_BYTES = 64 * 1024;
// Chunks are cut from 2 MiB regions the kernel may back with huge pages: a tree of many megabytes then
// costs a few TLB entries instead of thousands.
constexpr size_t REGION_BYTES = 2 * 1024 * 1024;
constexpr size_t PREFETCH_AHEAD = 4;

struct FreeBlock {
    FreeBlock* next;
};

// Idle blocks wait on an array rather than a list threaded through them: taking one then reads no
// cold memory (a freed tree is megabytes of it), and the blocks a few takes ahead can be prefetched.
// They are taken in the order they were freed: a tree built like the one just freed then lays out
// like it, instead of each rebuild reversing and scattering the memory order.
struct SizeClass {
    void** idle = nullptr;
    size_t idleHead = 0;  // the next block to take
    size_t idleCount = 0;
    size_t idleCapacity = 0;
    FreeBlock* overflow = nullptr;  // when the array could not grow
    char* bump = nullptr;
    char* end = nullptr;
};

// Trivially destructible, so nothing runs at thread exit and blocks freed during static destruction
// still find their lists; a finished thread's idle blocks stay with their chunks.
thread_local SizeClass t_classes[CLASSES];
thread_local char* t_region = nullptr;
thread_local char* t_regionEnd = nullptr;

// Regions stay reachable for the process lifetime (the registry is never destroyed, for the same reason).
void registerRegion(void* region) {
    static std::mutex* mutex = new std::mutex;
    static std::vector<void*>* regions = new std::vector<void*>;
    std::lock_guard<std::mutex> lock(*mutex);
    regions->push_back(region);
}

bool growIdle(SizeClass& c) noexcept {
    if (c.idleHead >= c.idleCapacity / 2 && c.idleHead > 0) {
        // Half the array is already taken: slide the waiting blocks down instead of growing.
        const size_t waiting = c.idleCount - c.idleHead;
        for (size_t i = 0; i < waiting; ++i) c.idle[i] = c.idle[c.idleHead + i];
        c.idleHead = 0;
        c.idleCount = waiting;
        return true;
    }
    const size_t capacity = c.idleCapacity ? c.idleCapacity * 2 : 1024;
    auto* grown = static_cast<void**>(::operator new(capacity * sizeof(void*), std::nothrow));
    if (!grown) return false;
    for (size_t i = c.idleHead; i < c.idleCount; ++i) grown[i - c.idleHead] = c.idle[i];
    c.idleCount -= c.idleHead;
    c.idleHead = 0;
    ::operator delete(c.idle);
    c.idle = grown;
    c.idleCapacity = capacity;
    return true;
}

char* newChunk() {
    if (static_cast<size_t>(t_regionEnd - t_region) < CHUNK_BYTES) {
        t_region = static_cast<char*>(::operator new (REGION_BYTES, std::align_val_t{REGION_BYTES}));
#ifdef MADV_HUGEPAGE
        ::madvise(t_region, REGION_BYTES, MADV_HUGEPAGE);
#endif
        registerRegion(t_region);
        POOL_POISON(t_region, REGION_BYTES);
        t_regionEnd = t_region + REGION_BYTES;
    }
    char* chunk = t_region;
    t_region += CHUNK_BYTES;
    return chunk;
}

size_t classOf(size_t bytes) { return (bytes + GRANULE - 1) / GRANULE - 1; }

}  // namespace

void* SmallBlockPool::allocate(size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes > MAX_BLOCK) return ::operator new(bytes);
    const size_t index = classOf(bytes);
    const size_t size = (index + 1) * GRANULE;
    SizeClass& c = t_classes[index];
    if (c.idleHead < c.idleCount) {
        // Recycled blocks are cold: fetch one a few takes ahead while this one is filled.
        if (c.idleHead + PREFETCH_AHEAD < c.idleCount) __builtin_prefetch(c.idle[c.idleHead + PREFETCH_AHEAD], 1);
        void* p = c.idle[c.idleHead++];
        if (c.idleHead == c.idleCount) c.idleHead = c.idleCount = 0;
        POOL_UNPOISON(p, size);
        return p;
    }
    if (FreeBlock* block = c.overflow) {
        POOL_UNPOISON(block, size);
        c.overflow = block->next;
        return block;
    }
    if (static_cast<size_t>(c.end - c.bump) < size) {
        char* chunk = newChunk();
        c.bump = chunk;
        c.end = chunk + CHUNK_BYTES;
    }
    void* p = c.bump;
    c.bump += size;
    POOL_UNPOISON(p, size);
    return p;
}

void SmallBlockPool::deallocate(void* p, size_t bytes) noexcept {
    if (!p) return;
    if (bytes == 0) bytes = 1;
    if (bytes > MAX_BLOCK) {
        ::operator delete(p);
        return;
    }
    const size_t index = classOf(bytes);
    const size_t size = (index + 1) * GRANULE;
    SizeClass& c = t_classes[index];
    if (c.idleCount == c.idleCapacity && !growIdle(c)) {
        auto* block = static_cast<FreeBlock*>(p);
        block->next = c.overflow;
        c.overflow = block;
    } else {
        c.idle[c.idleCount++] = p;
    }
    POOL_POISON(p, size);
}

}  // namespace engine
