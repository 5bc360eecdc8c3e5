#include "engine/base/small_block_pool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

using engine::SmallBlockPool;

namespace {

struct Block {
    unsigned char* p;
    size_t size;
    unsigned char fill;
};

void expectIntact(const Block& b) {
    for (size_t i = 0; i < b.size; ++i) ASSERT_EQ(b.p[i], b.fill) << "block of " << b.size << " at byte " << i;
}

}  // namespace

// Live blocks never overlap and keep their bytes while others of every size come and go, including
// past a chunk and beyond the pooled sizes.
TEST(SmallBlockPool, LiveBlocksStayDistinctAndIntactThroughReuse) {
    std::vector<Block> live;
    unsigned char fill = 1;
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < 3000; ++i) {
            const size_t size = 1 + (i * 37) % (SmallBlockPool::MAX_BLOCK + 64);
            auto* p = static_cast<unsigned char*>(SmallBlockPool::allocate(size));
            ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
            std::memset(p, fill, size);
            live.push_back({p, size, fill});
            fill = static_cast<unsigned char>(fill % 250 + 1);
        }
        // Free every other block, so the next round reuses them among live neighbours.
        std::vector<Block> kept;
        for (size_t i = 0; i < live.size(); ++i) {
            expectIntact(live[i]);
            if (i % 2)
                SmallBlockPool::deallocate(live[i].p, live[i].size);
            else
                kept.push_back(live[i]);
        }
        live.swap(kept);
    }
    std::set<unsigned char*> starts;
    for (const Block& b : live) {
        expectIntact(b);
        EXPECT_TRUE(starts.insert(b.p).second);
    }
    for (const Block& b : live) SmallBlockPool::deallocate(b.p, b.size);
}

// Blocks wait in the order they were freed; a freed block comes back for any size of its class.
TEST(SmallBlockPool, FreedBlockIsReusedForItsSizeClass) {
    void* a = SmallBlockPool::allocate(40);
    SmallBlockPool::deallocate(a, 40);
    std::vector<void*> taken;
    bool found = false;
    while (!found && taken.size() < (1u << 20)) {
        taken.push_back(SmallBlockPool::allocate(48));  // same 16-byte class
        found = taken.back() == a;
    }
    EXPECT_TRUE(found);
    for (void* p : taken) SmallBlockPool::deallocate(p, 48);
}

// A block made on one thread may be freed on another and serves that thread afterwards.
TEST(SmallBlockPool, BlocksMayBeFreedOnAnotherThread) {
    std::vector<void*> made;
    std::thread maker([&made] {
        for (int i = 0; i < 2000; ++i) {
            void* p = SmallBlockPool::allocate(64);
            std::memset(p, 0xab, 64);
            made.push_back(p);
        }
    });
    maker.join();
    for (void* p : made) SmallBlockPool::deallocate(p, 64);
    std::set<void*> again;
    for (int i = 0; i < 2000; ++i) {
        void* p = SmallBlockPool::allocate(64);
        std::memset(p, 0xcd, 64);
        EXPECT_TRUE(again.insert(p).second);
    }
    for (void* p : again) SmallBlockPool::deallocate(p, 64);
}

TEST(SmallBlockAllocator, BacksStandardContainers) {
    std::vector<std::string, engine::SmallBlockAllocator<std::string>> words;
    for (int i = 0; i < 500; ++i) words.push_back("word number " + std::to_string(i) + " with a long tail");
    for (int i = 0; i < 500; ++i) EXPECT_EQ(words[i], "word number " + std::to_string(i) + " with a long tail");
}
