#include "quenda/slab.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QUENDA_SLAB_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUENDA_SLAB_POISON 1
#endif
#endif

#ifdef QUENDA_SLAB_POISON
#include <sanitizer/asan_interface.h>
#define SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SLAB_POISON(p, n) ((void)(p), (void)(n))
#define SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Quenda {

namespace {

// Chunks are cut from 2 MiB regions the kernel may back with huge pages: a walk over many
// megabytes of members then costs a few TLB entries.
constexpr size_t REGION_BYTES = 2 * 1024 * 1024;
constexpr size_t GRANULE = 8;  // the sanitizer's poisoning granule

struct ChunkHeader {
    Slab* slab;
};

char* g_region = nullptr;
char* g_regionEnd = nullptr;

// Regions stay reachable for the process lifetime (never destroyed, like the slabs).
void keepRegion(void* region) {
    static std::vector<void*>* regions = new std::vector<void*>;
    regions->push_back(region);
}

char* newChunk() {
    if (static_cast<size_t>(g_regionEnd - g_region) < Slab::CHUNK_BYTES) {
        g_region = static_cast<char*>(::operator new (REGION_BYTES, std::align_val_t{REGION_BYTES}));
#ifdef MADV_HUGEPAGE
        ::madvise(g_region, REGION_BYTES, MADV_HUGEPAGE);
#endif
        keepRegion(g_region);
        SLAB_POISON(g_region, REGION_BYTES);
        g_regionEnd = g_region + REGION_BYTES;
    }
    char* chunk = g_region;
    g_region += Slab::CHUNK_BYTES;
    return chunk;
}

size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

Slab::Slab(size_t size, size_t alignment) {
    alignment = std::max(alignment, GRANULE);
    _blockSize = roundUp(std::max<size_t>(size, 1), alignment);
    _firstOffset = roundUp(sizeof(ChunkHeader), alignment);
}

Slab* Slab::owner(const void* block) {
    const auto chunk = reinterpret_cast<uintptr_t>(block) & ~static_cast<uintptr_t>(CHUNK_BYTES - 1);
    return reinterpret_cast<const ChunkHeader*>(chunk)->slab;
}

namespace {
size_t g_liveBlocks = 0;
}  // namespace

size_t Slab::liveBlocks() { return g_liveBlocks; }

void* Slab::allocate() {
    ++g_liveBlocks;
    if (_idleCount > 0) {
        void* block = _idle[_idleHead];
        _idleHead = (_idleHead + 1) & (_idleCapacity - 1);
        --_idleCount;
        SLAB_UNPOISON(block, _blockSize);
        return block;
    }
    if (static_cast<size_t>(_end - _bump) < _blockSize) {
        char* chunk = newChunk();
        SLAB_UNPOISON(chunk, sizeof(ChunkHeader));
        reinterpret_cast<ChunkHeader*>(chunk)->slab = this;
        _bump = chunk + _firstOffset;
        _end = chunk + CHUNK_BYTES;
    }
    void* block = _bump;
    _bump += _blockSize;
    SLAB_UNPOISON(block, _blockSize);
    return block;
}

void Slab::deallocate(void* block) noexcept {
    if (block) owner(block)->release(block);
}

void Slab::release(void* block) noexcept {
    --g_liveBlocks;
    SLAB_POISON(block, _blockSize);
    // Without room to remember it the block stays idle for good: a leak, not a crash.
    if (_idleCount == _idleCapacity && !growIdle()) return;
    _idle[(_idleHead + _idleCount) & (_idleCapacity - 1)] = block;
    ++_idleCount;
}

bool Slab::growIdle() noexcept {
    // Powers of two, so the ring wraps with a mask.
    const size_t capacity = _idleCapacity ? _idleCapacity * 2 : 256;
    auto* grown = static_cast<void**>(::operator new(capacity * sizeof(void*), std::nothrow));
    if (!grown) return false;
    for (size_t i = 0; i < _idleCount; ++i) grown[i] = _idle[(_idleHead + i) & (_idleCapacity - 1)];
    ::operator delete(_idle);
    _idle = grown;
    _idleHead = 0;
    _idleCapacity = capacity;
    return true;
}

}  // namespace Quenda

// For the test programs' exit check, which must also link where the entity core is absent.
extern "C" size_t platformer_slab_live_blocks() { return Quenda::Slab::liveBlocks(); }
