/*
 * Exercises the Quenda containers through their public calls, one small scenario per test. The bag
 * and set tests check ownership as well as content: a reference count, or a weak reference that
 * has expired, shows when the container lets go. The bit set and identifier pool tests work on
 * plain numbers. Each test builds its own containers, so no state passes from one to another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quenda/bag.hpp"
#include "quenda/bit_set.hpp"
#include "quenda/identifier_pool.hpp"
#include "quenda/map.hpp"
#include "quenda/pool.hpp"
#include "quenda/set.hpp"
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
    // The capacity is the smallest power of two strictly above the index: 7 fits in 8, but 8 needs
    // 16. Index 0 is the exception, since 1 would do and 2 is expected.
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
    // Only the local reference still counts, because the bag dropped its own when the second item
    // took slot 3.
    EXPECT_EQ(first->getReferenceCount(), 1) << "the replaced element is let go";
    EXPECT_EQ(bag.getObject(3)->value, 2);

    bag.removeObject(3);
    // Removing from a slot that is already empty must not lower the count again: it goes from 2 to
    // 1, not to 0.
    bag.removeObject(3);
    EXPECT_EQ(bag.getCount(), 1u);
    EXPECT_EQ(bag.getObject(3), nullptr);
    bag.clearObjects();
    EXPECT_EQ(bag.getCount(), 0u);
    EXPECT_EQ(bag.getObject(5), nullptr);
}

struct Member : engine::Ref {
    explicit Member(unsigned i) : id(i) {}
    unsigned getId() const { return id; }
    unsigned id;
};

// Collects the ids in the order forEach visits them, so one comparison covers both order and
// content.
std::vector<unsigned> walk(const Quenda::Set<Member>& set) {
    std::vector<unsigned> ids;
    set.forEach([&](Member* m) { ids.push_back(m->getId()); });
    return ids;
}

TEST(Set, VisitsMembersInIdOrderWhateverTheOrderOfChanges) {
    Quenda::Set<Member> set;
    std::vector<RefPtr<Member>> members;
    for (unsigned id : {70u, 3u, 64u, 5u, 200u}) {
        members.push_back(engine::makeRef<Member>(id));
        EXPECT_TRUE(set.add(members.back()));
    }
    EXPECT_FALSE(set.add(members[0])) << "already present";
    EXPECT_FALSE(set.add(engine::makeRef<Member>(3))) << "the id belongs to another member";
    EXPECT_FALSE(set.contains(engine::makeRef<Member>(64).get())) << "identity, not just the id";
    // members[2] has id 64, so 3, 5, 70 and 200 remain and the size falls from five to four.
    EXPECT_TRUE(set.remove(members[2].get()));
    EXPECT_FALSE(set.remove(members[2].get()));
    EXPECT_EQ(walk(set), (std::vector<unsigned>{3, 5, 70, 200}));
    std::vector<unsigned> iterated;
    for (Member* m : set) iterated.push_back(m->getId());
    EXPECT_EQ(iterated, walk(set));
    EXPECT_EQ(set.size(), 4u);
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(members[0]->getReferenceCount(), 1) << "cleared members are let go";
    EXPECT_TRUE(walk(set).empty());
}

TEST(Set, AWalkSkipsMembersRemovedMeanwhileAndReleasesThemWhenItEnds) {
    Quenda::Set<Member> set;
    for (unsigned id = 0; id < 4; ++id) set.add(engine::makeRef<Member>(id));
    // Weak, so it can watch member 2 without keeping it alive. The members are made in place,
    // which leaves the set as their only lasting owner.
    engine::WeakRef<Member> third;
    std::vector<unsigned> visited;
    bool thirdHeldDuringWalk = false;
    set.forEach([&](Member* m) {
        visited.push_back(m->getId());
        if (m->getId() == 0) {
            for (Member* other : set)
                if (other->getId() == 2) third = engine::WeakRef<Member>(other);
            set.remove(third.get());
            set.clear();  // as when the world ends during a walk
        }
        // Runs on each visit, but only member 0 is visited, so the value is the one seen right
        // after the removals.
        thirdHeldDuringWalk = !third.expired();
    });
    EXPECT_EQ(visited, std::vector<unsigned>{0});
    EXPECT_TRUE(thirdHeldDuringWalk) << "the walk keeps removed members alive";
    EXPECT_TRUE(third.expired()) << "and lets them go when it ends";
    EXPECT_TRUE(set.empty());
}

TEST(Vector, StartsAtSixteenAndDoubles) {
    Quenda::Vector<Item> v;
    EXPECT_EQ(v.capacity(), 16u);
    // The seventeenth element is the first that does not fit into 16 slots and causes one
    // doubling.
    for (int i = 0; i < 17; ++i) v.pushBack(engine::makeRef<Item>(i));
    EXPECT_EQ(v.capacity(), 32u);
    // The vector holds 0 to 16, so taking out value 2 moves value 3 to index 2 and leaves 16
    // elements.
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
    // The callbacks are, in order, for giving back, for taking out, and for items still pooled at
    // clear. They write to calls, which is declared first and so outlives the pool.
    auto pool = Quenda::Pool<Item>::create([&](Item* i) { calls.push_back("give " + std::to_string(i->value)); },
                                           [&](Item* i) { calls.push_back("take " + std::to_string(i->value)); },
                                           [&](Item* i) { calls.push_back("destroy " + std::to_string(i->value)); });
    for (int i = 1; i <= 3; ++i) pool->giveBack(engine::makeRef<Item>(i));
    EXPECT_EQ(pool->takeOut()->value, 3);
    EXPECT_EQ(pool->takeOut()->value, 2);
    pool->clear();
    EXPECT_EQ(pool->takeOut(), nullptr);
    // The last takeOut leaves no entry, because an empty pool answers null without a callback.
    EXPECT_EQ(calls, (std::vector<std::string>{"give 1", "give 2", "give 3", "take 3", "take 2", "destroy 1"}));
}

TEST(BitSet, ExtendsOnWriteAndReadsZeroBeyond) {
    Quenda::BitSet bits;
    // Reading must not grow the set. Had it done so, bit 1000 would have left 32 words, not the 2
    // counted after set(33).
    EXPECT_FALSE(bits.check(1000));
    EXPECT_TRUE(bits.none());
    bits.set(33);
    EXPECT_EQ(bits.wordCount(), 2u);
    EXPECT_TRUE(bits.check(33));
    // Words have 32 bits, so bit 33 is bit 1 of word 1, which has the value 2.
    EXPECT_EQ(bits.word(1), 2u);
    // Clearing counts as a write too: bit 100 lies in word 3, so the set grows to 4 words although
    // no bit is set there.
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

TEST(BitSet, CopiesAndMovesBetweenInlineAndHeapWords) {
    Quenda::BitSet wide, narrow;
    wide.set(5);
    wide.set(200);  // beyond the inline words
    narrow.set(7);
    Quenda::BitSet target = narrow;
    target = wide;
    EXPECT_TRUE(target.check(200));
    EXPECT_FALSE(target.check(7));
    target = narrow;  // a shorter set leaves no stale words
    EXPECT_FALSE(target.check(200));
    EXPECT_TRUE(target.check(7));
    Quenda::BitSet moved = std::move(wide);
    EXPECT_TRUE(moved.check(5));
    EXPECT_TRUE(moved.check(200));
    moved = Quenda::BitSet(narrow);
    EXPECT_EQ(moved.nextSetBit(0), 7);
    EXPECT_EQ(moved.nextSetBit(8), -1);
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
    // Bit 70 lies above the highest bit of a, so the sets now have no bit in common and also
    // differ in reach.
    b.set(70);
    EXPECT_FALSE(a.intersects(b));
    EXPECT_EQ(a.nextSetBit(0), 1);
    // Searching again from one past the last find steps through the set: 0 finds 1, 2 finds 40,
    // and 41 finds nothing, which is told by -1.
    EXPECT_EQ(a.nextSetBit(2), 40);
    EXPECT_EQ(a.nextSetBit(41), -1);
}

TEST(IdentifierPool, ReturnsTheMostRecentlyCheckedInFirst) {
    Quenda::IdentifierPool ids;
    EXPECT_EQ(ids.checkOut(), 0u);
    EXPECT_EQ(ids.checkOut(), 1u);
    EXPECT_EQ(ids.checkOut(), 2u);
    // Free ids behave as a stack: 0 and then 2 go in, so 2 and then 0 come out. A new number, 3,
    // is used only once the stack is empty.
    ids.checkIn(0);
    ids.checkIn(2);
    EXPECT_EQ(ids.checkOut(), 2u);
    EXPECT_EQ(ids.checkOut(), 0u);
    EXPECT_EQ(ids.checkOut(), 3u);
    ids.checkIn(1);
    // Forgets both the free ids and the counter. With only the counter reset, the waiting id 1
    // could come out instead of 0.
    ids.reset();
    EXPECT_EQ(ids.checkOut(), 0u);
}

}  // namespace
