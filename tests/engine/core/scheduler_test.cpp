/*
 * Checks the order, timing and lifetime of what the scheduler runs. Time is fed by hand: each call
 * to update is one tick, so the tests count ticks instead of waiting. A target is known only by
 * its address, and plain local integers can stand in for objects. An optional guard object tells
 * the scheduler when a target is dead, which matters since a new object may take over an old
 * address. Functions posted for the main thread go through a separate queue that is drained by its
 * own call.
 */
#include "engine/core/scheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/node.hpp"
#include "tests/support/manual_director.hpp"

using namespace engine;
using testing_support::ManualDirector;

namespace {

TEST(Scheduler, UpdatesRunByPriorityThenSubscriptionOrder) {
    // The target is an index into the array below and also the digit that its callback adds to the
    // order string.
    struct Sub {
        int target;
        int priority;
    };
    // In the mixed row target 4 has the lowest priority, -1, then 2 and 5 share 0, then 1 and 3
    // share 1, which gives 42513. Subscribing again replaces the entry and does not add one, so no
    // digit appears twice.
    const struct {
        const char* name;
        std::vector<Sub> subs;
        std::string expected;
    } cases[] = {
        {"priorities", {{1, 5}, {2, -3}, {3, 0}}, "231"},
        {"equal keep subscription order", {{1, 0}, {2, 0}, {3, 0}}, "123"},
        {"mixed", {{1, 1}, {2, 0}, {3, 1}, {4, -1}, {5, 0}}, "42513"},
        {"subscribing twice changes nothing", {{1, 0}, {2, 0}, {1, 0}}, "12"},
        {"another priority moves it", {{1, 0}, {2, 0}, {1, 1}}, "21"},
    };
    int targets[6];
    for (const auto& c : cases) {
        Scheduler s;
        std::string order;
        for (const Sub& sub : c.subs) {
            int id = sub.target;
            // The id is copied, because it is gone by the time the callback runs; the order string
            // outlives the scheduler's use of it.
            s.scheduleUpdate(&targets[id], sub.priority, false, [&order, id](float) { order += std::to_string(id); });
        }
        s.update(0.1f);
        EXPECT_EQ(order, c.expected) << c.name;
    }
}

TEST(Scheduler, KeyedTimersWithIntervalRepeatAndDelay) {
    struct Case {
        const char* name;
        float interval;
        unsigned repeat;
        float delay;
        int frames;  // of 0.1 s
        int expectedRuns;
    };
    // The repeat count is the number of runs after the first, so 2 means three and 0 means one. An
    // interval of 0 runs at each tick, and a delay of 0.5 s is not reached after four ticks of 0.1
    // s.
    const Case cases[] = {
        {"every 0.3 s", 0.3f, Scheduler::REPEAT_FOREVER, 0, 10, 3},
        {"every tick", 0, Scheduler::REPEAT_FOREVER, 0, 5, 5},
        {"repeat 2 means three runs", 0.1f, 2, 0, 10, 3},
        {"once after a delay, not before", 0, 0, 0.5f, 4, 0},
        {"once after a delay", 0, 0, 0.5f, 10, 1},
        {"delay then interval", 0.2f, Scheduler::REPEAT_FOREVER, 0.5f, 10, 3},  // 0.5, 0.7, 0.9
    };
    int target;
    for (const Case& c : cases) {
        Scheduler s;
        int runs = 0;
        s.schedule([&](float) { ++runs; }, &target, c.interval, c.repeat, c.delay, false, "k");
        for (int i = 0; i < c.frames; ++i) s.update(0.1f);
        EXPECT_EQ(runs, c.expectedRuns) << c.name;
    }
}

TEST(Scheduler, TimersPassTheTimeSinceTheirLastRun) {
    Scheduler s;
    int target;
    std::vector<float> seen;
    s.schedule([&](float dt) { seen.push_back(dt); }, &target, 0.25f, Scheduler::REPEAT_FOREVER, 0, false, "k");
    for (int i = 0; i < 6; ++i) s.update(0.1f);
    ASSERT_EQ(seen.size(), 2u);
    // The timer is due at 0.25 s but can fire only at the third tick. It is told the 0.3 s that
    // really passed, not its interval and not the length of one tick.
    EXPECT_NEAR(seen[0], 0.3f, 1e-5f);
}

// The callbacks change the list that is being walked. The first tick gives a and t: b is removed
// before its turn, and c has to wait although it is added during the tick. The second gives c and
// u, the third only c, which makes atcuc.
TEST(Scheduler, UnschedulingDuringATickIsSafe) {
    Scheduler s;
    int a, b, c;
    std::string order;
    s.scheduleUpdate(&a, 0, false, [&](float) {
        order += "a";
        s.unscheduleUpdate(&a);                                         // itself
        s.unscheduleUpdate(&b);                                         // one not yet run this tick
        s.scheduleUpdate(&c, -1, false, [&](float) { order += "c"; });  // from the next tick
    });
    s.scheduleUpdate(&b, 1, false, [&](float) { order += "b"; });
    s.schedule(
        [&](float) {
            order += "t";
            s.unschedule("t", &a);
            // Interval 0 and repeat 0 make a single run at the next tick, after which the key is
            // free again.
            s.schedule([&](float) { order += "u"; }, &a, 0, 0, 0, false, "t");  // the same key, replaced
        },
        &a, 0, Scheduler::REPEAT_FOREVER, 0, false, "t");
    s.update(0.1f);
    s.update(0.1f);
    s.update(0.1f);
    EXPECT_EQ(order, "atcuc");
    EXPECT_FALSE(s.isScheduled("t", &a));
}

TEST(Scheduler, PauseAndResumePerTarget) {
    Scheduler s;
    int a, b;
    int runsA = 0, runsB = 0;
    s.scheduleUpdate(&a, 0, false, [&](float) { ++runsA; });
    s.schedule([&](float) { ++runsA; }, &a, 0, Scheduler::REPEAT_FOREVER, 0, false, "k");
    s.scheduleUpdate(&b, 0, false, [&](float) { ++runsB; });
    // One call holds back both the update and the keyed timer of the target and leaves the other
    // target alone.
    s.pauseTarget(&a);
    s.update(0.1f);
    EXPECT_EQ(runsA, 0);
    EXPECT_EQ(runsB, 1);
    EXPECT_TRUE(s.isTargetPaused(&a));
    s.resumeTarget(&a);
    s.update(0.1f);
    // One run from the update and one from the timer; the tick missed during the pause is not made
    // up.
    EXPECT_EQ(runsA, 2);
    // A new subscription of a target starting paused waits.
    int c, runsC = 0;
    s.scheduleUpdate(&c, 0, true, [&](float) { ++runsC; });
    s.update(0.1f);
    EXPECT_EQ(runsC, 0);
}

TEST(Scheduler, MainThreadQueueTakesPostsFromOtherThreads) {
    Scheduler s;
    std::atomic<int> posted{0};
    int ran = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                // The counter needs no lock, because the posted functions run on the thread that
                // drains the queue, not on the one that posts.
                s.performFunctionInMainThread([&] { ++ran; });
                ++posted;
            }
        });
    }
    // All posts must be in before the drain, or the count of 4 x 250 = 1000 would depend on
    // timing.
    for (auto& th : threads) th.join();
    // The outer function runs in the first drain and only posts the inner one, which adds its 1000
    // in the second.
    s.performFunctionInMainThread([&] { s.performFunctionInMainThread([&] { ran += 1000; }); });
    s.runFunctionsQueuedForMainThread();
    EXPECT_EQ(ran, 1000);  // what the queue posts waits for the next drain
    s.runFunctionsQueuedForMainThread();
    EXPECT_EQ(ran, 2000);
}

TEST(Scheduler, NodeCallbacksFollowItsLifeAndStopWhenItDies) {
    ManualDirector md;
    int runs = 0;
    WeakRef<Node> watch;
    {
        auto n = Node::create();
        watch = WeakRef<Node>(n);
        n->schedule([&](float) { ++runs; }, 0, "tick");
        md.step(2);
        EXPECT_EQ(runs, 0);  // not running yet
        md.scene()->addChild(n);
        md.step(2);
        EXPECT_EQ(runs, 2);
        EXPECT_TRUE(n->isScheduled("tick"));
        // Without cleanup the timer is kept but held while the node is out of the scene, so adding
        // the node again resumes it without a new call to schedule.
        n->removeFromParentAndCleanup(false);
        md.step();
        EXPECT_EQ(runs, 2);
        md.scene()->addChild(n);
        md.step();
        EXPECT_EQ(runs, 3);
        // Skipping the cleanup leaves the timer in the scheduler when the last reference goes at
        // the end of this block.
        n->removeFromParentAndCleanup(false);
    }
    EXPECT_TRUE(watch.expired());
    md.step(2);  // the dead node's timer is dropped, not called
    EXPECT_EQ(runs, 3);
}

TEST(Scheduler, ANodeMayRemoveItselfFromItsOwnUpdate) {
    ManualDirector md;
    struct SelfRemover : Node {
        static RefPtr<SelfRemover> create() { return RefPtr<SelfRemover>(new SelfRemover()); }
        void update(float) override {
            ++updates;
            // The scene holds the only reference the test leaves, so this may be the node's last
            // owner letting go. The counter is raised before it, and no member is used after it.
            removeFromParent();
        }
        int updates = 0;
    };
    WeakRef<Node> watch;
    {
        auto n = SelfRemover::create();
        watch = WeakRef<Node>(n);
        md.scene()->addChild(n);
        n->scheduleUpdate();
    }
    md.step(3);
    EXPECT_TRUE(watch.expired());
}

// Allocators reuse addresses; the entries a dead, paused target left must not capture the next object there.
TEST(Scheduler, ANewObjectAtADeadTargetsAddressStartsClean) {
    Scheduler scheduler;
    int address = 0;  // stands for the memory both objects occupy in turn
    int oldRuns = 0, newUpdates = 0, newTimers = 0;
    {
        auto old = makeRef<Ref>();
        // Subscribed as paused and tied to the guard passed last. When the guard dies at the end
        // of the block, both entries are left behind under the address.
        scheduler.scheduleUpdate(
            &address, 0, true, [&](float) { ++oldRuns; }, old.get());
        scheduler.schedule([&](float) { ++oldRuns; }, &address, 0, Scheduler::REPEAT_FOREVER, 0, true, "tick",
                           old.get());
    }
    auto fresh = makeRef<Ref>();
    // No tick has run since the guard died, so the queries themselves have to recognise dead
    // entries.
    EXPECT_FALSE(scheduler.isUpdateScheduled(&address));
    EXPECT_FALSE(scheduler.isScheduled("tick", &address));
    scheduler.scheduleUpdate(
        &address, 0, false, [&](float) { ++newUpdates; }, fresh.get());
    scheduler.schedule([&](float) { ++newTimers; }, &address, 0, Scheduler::REPEAT_FOREVER, 0, false, "other",
                       fresh.get());
    // The pause belonged to the dead target and must not pass to the new one, or neither of its
    // callbacks would run.
    EXPECT_FALSE(scheduler.isTargetPaused(&address));
    scheduler.update(0.1f);
    EXPECT_EQ(oldRuns, 0);
    EXPECT_EQ(newUpdates, 1);
    EXPECT_EQ(newTimers, 1);
}

// A paused target that dies is swept by the next tick instead of lingering.
TEST(Scheduler, APausedTargetThatDiesIsSwept) {
    Scheduler scheduler;
    int address = 0;
    {
        auto guard = makeRef<Ref>();
        // A paused timer never comes due, so the tick has to look at the guard even for entries it
        // would not run.
        scheduler.schedule([](float) {}, &address, 1, 0, 0, true, "once", guard.get());
    }
    scheduler.update(0.1f);
    int runs = 0;
    // The same address without a guard and not paused: one run at the next tick shows that nothing
    // was left there.
    scheduler.schedule([&](float) { ++runs; }, &address, 0, 0, 0, false, "next");
    scheduler.update(0.1f);
    EXPECT_EQ(runs, 1);  // not held back by the pause the dead target left
}

}  // namespace
