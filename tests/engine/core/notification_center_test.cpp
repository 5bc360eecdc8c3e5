/*
 * Checks a registry that calls observers by notification name, with an owner's address and the
 * name together identifying an entry. Callbacks add to local variables, and the result shows which
 * ones were called. The singleton is freed before each test to start empty and after it to drop
 * callbacks that refer to those locals.
 */
#include "engine/core/notification_center.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

TEST(NotificationCenter, PostReachesObserversOfTheNameUntilTheirOwnerLeaves) {
    NotificationCenter::freeInstance();
    auto& center = *NotificationCenter::getInstance();
    // The owners serve only as addresses; their values are never read.
    int ownerA, ownerB;
    std::vector<std::string> heard;
    center.addObserver(&ownerA, ":PAUSED:", [&](Ref*) { heard.push_back("a"); });
    center.addObserver(&ownerB, ":PAUSED:", [&](Ref*) {
        heard.push_back("b");
        // The first post calls a and then b, which removes a; the second calls b alone, giving a,
        // b, b.
        center.removeAllObservers(&ownerA);  // from inside a post: a is not called again
    });
    center.addObserver(&ownerA, "other", [&](Ref*) { heard.push_back("other"); });
    center.postNotification(":PAUSED:");
    center.postNotification(":PAUSED:");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "b"}));
    center.postNotification("other");
    EXPECT_EQ(heard.size(), 3u);  // a's other observer went too
    // Returns how many entries were removed, here the single one of ownerB.
    EXPECT_EQ(center.removeAllObservers(&ownerB), 1);
    EXPECT_EQ(center.getObserverCount(), 0u);
    NotificationCenter::freeInstance();
}

TEST(NotificationCenter, AddingAgainReplacesAndRemovingOneNameKeepsTheRest) {
    NotificationCenter::freeInstance();
    auto& center = *NotificationCenter::getInstance();
    int owner;
    int calls = 0;
    center.addObserver(&owner, "x", [&](Ref*) { calls += 1; });
    // Same owner and name, so this takes the place of the first: the post adds 10, not 11.
    center.addObserver(&owner, "x", [&](Ref*) { calls += 10; });
    center.addObserver(&owner, "y", [&](Ref*) { calls += 100; });
    center.postNotification("x");
    EXPECT_EQ(calls, 10);
    center.removeObserver(&owner, "x");
    center.postNotification("x");
    center.postNotification("y");
    // Only y is still there to add its 100 to the 10.
    EXPECT_EQ(calls, 110);
    NotificationCenter::freeInstance();
}

}  // namespace
