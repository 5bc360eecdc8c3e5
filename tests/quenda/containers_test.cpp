#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quenda/bag.hpp"
#include "quenda/bit_set.hpp"
#include "quenda/identifier_pool.hpp"
#include "quenda/map.hpp"
#include "quenda/pool.hpp"
#include "quenda/vector.hpp"

namespace {

using engine::RefPtr;

struct Item : engine::Ref {
    explicit Item(int v = 0) : value(v) {}
    int value;
};

TEST(Bag, GrowsToThePowerOfTwoAboveTheIndex) {
    struct Case {
        size_t index;
        size_t capacity;
    };
    for (const Case& c : std::vector<Case>{{0, 2}, {1, 2}, {2, 4}, {7, 8}, {8, 16}, {100, 128}}) {
        Quenda::Bag<Item> bag;
        bag.addObject(c.index, engine::makeRef<Item>(1));
        EXPECT_EQ(bag.getCapacity(), c.capacity) << "index " << c.index;
        EXPECT_EQ(bag.getObject(c.index)->value, 1);
        EXPECT_EQ(bag.getObject(c.capacity), nullptr) << "beyond the capacity reads as empty";
    }
}

TEST(Bag, CountsOccupiedSlotsAndHoldsWhatItStores) {
    Quenda::Bag<Item> bag;
    RefPtr<Item> first = engine::makeRef<Item>(1);
    bag.addObject(3, first);
    bag.addObject(3, engine::makeRef<Item>(2));  // replacing keeps the count
    bag.addObject(5, engine::makeRef<Item>(3));
    EXPECT_EQ(bag.getCount(), 2u);
    EXPECT_EQ(first->getReferenceCount(), 1) << "the replaced element is let go";
    EXPECT_EQ(bag.getObject(3)->value, 2);

    bag.removeObject(3);
    bag.removeObject(3);
    EXPECT_EQ(bag.getCount(), 1u);
    EXPECT_EQ(bag.getObject(3), nullptr);
    bag.clearObjects();
    EXPECT_EQ(bag.getCount(), 0u);
    EXPECT_EQ(bag.getObject(5), nullptr);
}

TEST(Vector, StartsAtSixteenAndDoubles) {
    Quenda::Vector<Item> v;
    EXPECT_EQ(v.capacity(), 16u);
    for (int i = 0; i < 17; ++i) v.pushBack(engine::makeRef<Item>(i));
    EXPECT_EQ(v.capacity(), 32u);
    RefPtr<Item> third(v.at(2));
    EXPECT_TRUE(v.removeObject(third.get()));
    EXPECT_EQ(v.size(), 16u);
    EXPECT_EQ(v.at(2)->value, 3) << "later elements move up";
}

TEST(Map, SetObjectReplaces) {
    Quenda::Map<unsigned, Item> map;
    map.setObject(4, engine::makeRef<Item>(1));
    map.setObject(4, engine::makeRef<Item>(2));
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.getObject(4)->value, 2);
    EXPECT_EQ(map.getObject(5), nullptr);
}

TEST(Pool, TakesBackLastInFirstOutWithItsCallbacks) {
    std::vector<std::string> calls;
    auto pool = Quenda::Pool<Item>::create([&](Item* i) { calls.push_back("give " + std::to_string(i->value)); },
                                           [&](Item* i) { calls.push_back("take " + std::to_string(i->value)); },
                                           [&](Item* i) { calls.push_back("destroy " + std::to_string(i->value)); });
    for (int i = 1; i <= 3; ++i) pool->giveBack(engine::makeRef<Item>(i));
    EXPECT_EQ(pool->takeOut()->value, 3);
    EXPECT_EQ(pool->takeOut()->value, 2);
    pool->clear();
    EXPECT_EQ(pool->takeOut(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"give 1", "give 2", "give 3", "take 3", "take 2", "destroy 1"}));
}

TEST(BitSet, ExtendsOnWriteAndReadsZeroBeyond) {
    Quenda::BitSet bits;
    EXPECT_FALSE(bits.check(1000));
    EXPECT_TRUE(bits.none());
    bits.set(33);
    EXPECT_EQ(bits.wordCount(), 2u);
    EXPECT_TRUE(bits.check(33));
    EXPECT_EQ(bits.word(1), 2u);
    bits.clear(100);
    EXPECT_EQ(bits.wordCount(), 4u);
    EXPECT_TRUE(bits.any());

    Quenda::BitSet copy = bits;
    copy.set(0);
    EXPECT_FALSE(bits.check(0)) << "a copy is independent";

    Quenda::BitSet shortSet;
    shortSet.set(0);
    copy.intersectWith(shortSet);  // missing words count as zero
    EXPECT_TRUE(copy.check(0));
    EXPECT_FALSE(copy.check(33));
    copy.clearAll();
    EXPECT_TRUE(copy.none());
}

TEST(BitSet, ContainmentAndIntersection) {
    Quenda::BitSet a, b;
    a.set(1);
    a.set(40);
    b.set(40);
    EXPECT_TRUE(a.containsAll(b));
    EXPECT_FALSE(b.containsAll(a));
    EXPECT_TRUE(a.intersects(b));
    b.clear(40);
    b.set(70);
    EXPECT_FALSE(a.intersects(b));
    EXPECT_EQ(a.nextSetBit(0), 1);
    EXPECT_EQ(a.nextSetBit(2), 40);
    EXPECT_EQ(a.nextSetBit(41), -1);
}

TEST(IdentifierPool, ReturnsTheMostRecentlyCheckedInFirst) {
    Quenda::IdentifierPool ids;
    EXPECT_EQ(ids.checkOut(), 0u);
    EXPECT_EQ(ids.checkOut(), 1u);
    EXPECT_EQ(ids.checkOut(), 2u);
    ids.checkIn(0);
    ids.checkIn(2);
    EXPECT_EQ(ids.checkOut(), 2u);
    EXPECT_EQ(ids.checkOut(), 0u);
    EXPECT_EQ(ids.checkOut(), 3u);
    ids.checkIn(1);
    ids.reset();
    EXPECT_EQ(ids.checkOut(), 0u);
}

}  // namespace
