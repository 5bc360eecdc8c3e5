// The behaviour runtime on the real driver: which classes get a behaviour, the once and repeated
// timelines with locks and freezing, event tasks raised from contacts, and what is left after removals.
#include <box2d/b2_fixture.h>

#include <vector>

#include "behaviour/ai_system.hpp"
#include "behaviour/ai_task_protocol.hpp"
#include "game/encounters/encounter_rules.hpp"
#include "quenda/world.hpp"
#include "tests/behaviour/behaviour_fixture.hpp"

namespace {

using behaviour_test::BehaviourFixture;
using engine::RefPtr;

// Counts its runs in the body's x velocity: a kinematic body keeps it, and nothing else changes it.
const char* const COUNT = R"({"task": "ModifyVelocity", "addX": 1)";

// COUNT leaves its brace open so that further fields can be added. The addition has to begin with
// a comma: with a delay of 2 the result is {"task": "ModifyVelocity", "addX": 1, "delay": 2}.
std::string counter(const std::string& more = "") { return std::string(COUNT) + more + "}"; }

class AiRuntimeTest : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        play();
    }
    // Adding 0.5 before the cast rounds to the nearest whole number, so a velocity slightly below
    // 3 still counts as 3 runs.
    int runs(Quenda::Entity* e) const { return static_cast<int>(bodyOf(e)->GetLinearVelocity().x + 0.5f); }
    // The updates (from 1) after which the count went up, over `updates` updates of 0.25 s.
    std::vector<int> timeline(Quenda::Entity* e, int updates) const {
        std::vector<int> at;
        for (int i = 1; i <= updates; ++i) {
            // Compares the count before and after each update, so an entity that has already run
            // its counter can be measured from any point on.
            const int before = runs(e);
            update(e);
            if (runs(e) > before) at.push_back(i);
        }
        return at;
    }
    std::vector<int> timeline(const std::string& ai, int updates) {
        // The local reference holds the entity for the whole run, since the other overload takes
        // only a plain pointer.
        RefPtr<Quenda::Entity> e = spawn(monster(ai, "kinematic"));
        return timeline(e.get(), updates);
    }
};

TEST_F(AiRuntimeTest, OnlyAScriptClassGetsABehaviourAndOnlyMapsNamingATaskBecomeTasks) {
    // Of the "once" entries only Flip becomes a task: the others are a number, an unknown name, a
    // map without a task and a task name that is not a string. Of the "repeated" entries the two
    // maps remain and the bare string is dropped. That gives the counts 1 and 2 below.
    const std::string script = R"("once": [{"task": "Flip"}, 3, {"task": "Nope"}, {"delay": 1}, {"task": 7}],
                                  "repeated": [{"task": "Move"}, {"task": "Jump", "taskName": "j"}, "Move"],
                                  "onStomped": {"task": "Flip"}, "onShot": "Flip")";
    struct Case {
        const char* label;
        // Ends with a comma unless it is empty, because the script's first key follows directly.
        std::string classPart;
        bool built;
    } cases[] = {
        {"no class", "", false},
        {"None", R"("class": "None",)", false},
        {"unknown", R"("class": "Robot",)", false},
        {"coded", R"("class": "Robodog",)", true},
        {"Empty", R"("class": "Empty",)", true},
        {"WalkingDoll", R"("class": "WalkingDoll",)", true},
        {"JumpingDevil", R"("class": "JumpingDevil",)", true},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> e = spawn(monster(c.classPart + script));
        AiProtocol* p = protocolOf(e.get());
        ASSERT_EQ(p != nullptr, c.built) << c.label;
        // Without a behaviour there are no task lists to look at; the assertion above has already
        // checked that this was expected.
        if (!p) continue;
        EXPECT_EQ(p->getOnceTasks().size(), 1u) << c.label;
        EXPECT_EQ(p->getRepeatedTasks().size(), 2u) << c.label;
        EXPECT_TRUE(p->getNamedTask("j")) << c.label;
        // Flip and Move have no taskName, and an empty name must not find them.
        EXPECT_FALSE(p->getNamedTask("")) << c.label;
    }
}

// An update is 0.25 s, so a delay of 2 s is reached at update 8, and a repeat every 1.5 s falls on
// updates 6, 12 and 18. Tasks from "once" act before the repeated ones in the same update: an
// unlock at update 8 lets the waiting counter run in update 8 itself.
TEST_F(AiRuntimeTest, OnceAndRepeatedTasksRunOnTheirTimelinesAndLocksHoldThemBack) {
    struct Case {
        const char* label;
        std::string ai;
        int updates;
        std::vector<int> runs;  // updates of 0.25 s after which the counter ran
    } cases[] = {
        {"once, no delay: the first update", R"("class": "Empty", "once": [)" + counter() + "]", 8, {1}},
        {"once after 2 s, once only", R"("class": "Empty", "once": [)" + counter(R"(, "delay": 2)") + "]", 16, {8}},
        {"repeated every 1.5 s",
         R"("class": "Empty", "repeated": [)" + counter(R"(, "delay": 1.5)") + "]",
         18,
         {6, 12, 18}},
        {"locked at once, unlocked at 2 s: runs then, having waited",
         R"("class": "Empty", "once": [{"task": "Lock", "targetTask": "c"},
             {"task": "Lock", "targetTask": "c", "unlock": true, "delay": 2}],
            "repeated": [)" +
             counter(R"(, "delay": 1.5, "taskName": "c")") + "]",
         18,
         {8, 14}},
        {"two locks need two unlocks",
         R"("class": "Empty", "once": [{"task": "Lock", "targetTask": "c"}, {"task": "Lock", "targetTask": "c"},
             {"task": "Lock", "targetTask": "c", "unlock": true, "delay": 2},
             {"task": "Lock", "targetTask": "c", "unlock": true, "delay": 3}],
            "repeated": [)" +
             counter(R"(, "delay": 1.5, "taskName": "c")") + "]",
         18,
         {12, 18}},
        {"an unlock below 0 is not kept for later",
         R"("class": "Empty", "once": [{"task": "Lock", "targetTask": "c", "unlock": true},
             {"task": "Lock", "targetTask": "c", "delay": 0.5}],
            "repeated": [)" +
             counter(R"(, "delay": 0.25, "taskName": "c")") + "]",
         8,
         {1}},
        {"a lock of a name nobody has does nothing",
         R"("class": "Empty", "once": [{"task": "Lock", "targetTask": "x"}], "repeated": [)" +
             counter(R"(, "taskName": "c")") + "]",
         3,
         {1, 2, 3}},
    };
    // A locked task keeps its due run and starts its next interval from the actual run: due at 6,
    // released at 8, then 8 + 6 = 14. With two locks, the unlock at update 8 is not enough and the
    // one at 12 releases it, giving 12 and 18. In the row with the early unlock, the counter runs
    // at update 1 and the lock at update 2 then stops it for good.
    for (const Case& c : cases) EXPECT_EQ(timeline(c.ai, c.updates), c.runs) << c.label;
}

TEST_F(AiRuntimeTest, AFrozenMonsterKeepsItsTimersButNoTaskActs) {
    RefPtr<Quenda::Entity> e =
        spawn(monster(R"("class": "Empty", "repeated": [)" + counter(R"(, "delay": 1.5)") + "]", "kinematic"));
    AiComponent* ai = e->getComponent<AiComponent>();
    ai->freeze();
    ai->freeze();
    ai->unfreeze();
    // Freezing is counted: two calls of freeze and one of unfreeze leave the monster frozen.
    ASSERT_EQ(ai->getFreezeCount(), 1);
    // Six updates make 1.5 s, exactly the counter's delay, so an unfrozen monster would have run
    // it at the last of them.
    EXPECT_TRUE(timeline(e.get(), 6).empty());
    ai->unfreeze();
    ai->unfreeze();  // never below 0
    EXPECT_EQ(ai->getFreezeCount(), 0);
    // A run held over from the frozen time would show up at update 1. Instead the counter goes up
    // at the sixth update counted here, the twelfth in all, unlike a locked task, which catches up
    // as soon as it is released.
    EXPECT_EQ(timeline(e.get(), 6), std::vector<int>{6}) << "the timer went on while frozen";
}

TEST_F(AiRuntimeTest, DelayedRunsOverlapEachOnItsOwnClockThroughTheSystem) {
    // Runs at 0 s and 0.5 s; each inner run comes 1 s after its own.
    RefPtr<Quenda::Entity> e =
        spawn(monster(R"("class": "Empty", "once": [{"task": "Delayed", "time": 1, "innerTask": )" + counter() +
                          R"(}, {"task": "Delayed", "time": 1, "delay": 0.5, "innerTask": )" + counter() + "}]",
                      "kinematic"));
    // The entity world's update reaches the behaviour through this system, so without it the loop
    // below would measure nothing.
    ASSERT_TRUE(d->getEntityWorld()->getSystem<AiSystem>());
    std::vector<int> at;
    for (int i = 1; i <= 12; ++i) {
        const int before = runs(e.get());
        d->getEntityWorld()->update(0.25f);  // the entity world's step alone: no physics
        if (runs(e.get()) > before) at.push_back(i);
    }
    // The runs at updates 1 and 2 come due 4 updates (1 s) later each.
    EXPECT_EQ(at, (std::vector<int>{5, 6}));
    // A delayed run is dropped once its inner task has run; otherwise the list would grow with
    // each repeat.
    EXPECT_EQ(protocolOf(e.get())->getDelayedRunCount(), 0u);
}

TEST_F(AiRuntimeTest, NoTaskActsOnceTheEntityIsTakenAway) {
    struct Case {
        const char* label;
        std::string once;
        bool deleted;
        uint64_t made;  // entities built by the script
    } cases[] = {
        {"removed: the update stops", R"([{"task": "RemoveSelf"}, )" + counter() + "]", true, 0},
        {"removed in a list: the rest of the list does nothing",
         R"([{"task": "List", "list": [{"task": "RemoveSelf"}, {"task": "RemoveSelf"}, )" + counter() + "]}]", true, 0},
        {"replaced: the update stops", R"([{"task": "ReplaceSelf", "with": "corpse"}, )" + counter() + "]", true, 1},
        {"replaced by an unknown prototype: kept", R"([{"task": "ReplaceSelf", "with": "nobody"}, )" + counter() + "]",
         false, 0},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> e = spawn(monster(R"("class": "Empty", "once": )" + c.once, "kinematic"));
        // Taken after the spawn, so the difference below counts only what the script itself
        // builds.
        const uint64_t before = d->getEntityWorld()->getEntityManager()->getTotalCreated();
        // The counter has no delay and runs once, so three updates give it every chance to act
        // after the removal and still leave a kept entity at exactly 1.
        update(e.get(), 3);
        EXPECT_EQ(e->isDeleted(), c.deleted) << c.label;
        // The count is read from the body, so this has to come before the director steps on and
        // the removal is completed.
        EXPECT_EQ(runs(e.get()), c.deleted ? 0 : 1) << c.label;
        EXPECT_EQ(d->getEntityWorld()->getEntityManager()->getTotalCreated() - before, c.made) << c.label;
        director.step(2);
    }
}

TEST_F(AiRuntimeTest, ReplaceSelfInARepeatedListReplacesOnceAtTheSamePlace) {
    RefPtr<Quenda::Entity> e =
        spawn(monster(R"("class": "Empty", "repeated": [{"task": "ReplaceSelf", "with": "corpse"}])", "kinematic"),
              b2Vec2(9, 4));
    // Keeps the behaviour alive on its own, so that update can still be called on it after its
    // entity was taken away.
    RefPtr<AiProtocol> p(protocolOf(e.get()));
    const uint64_t before = d->getEntityWorld()->getEntityManager()->getTotalCreated();
    for (int i = 0; i < 4; ++i) p->update(0.25f);  // held past the removal, as a deferred run might be
    EXPECT_TRUE(e->isDeleted());
    // A repeated task without a delay is due in each of the four updates, so a single new entity
    // shows that the last three did nothing.
    EXPECT_EQ(d->getEntityWorld()->getEntityManager()->getTotalCreated() - before, 1u);
}

class AiEventTest : public AiRuntimeTest {
protected:
    // A tough monster whose onStomped task flips it.
    RefPtr<Quenda::Entity> tough(bool stompable = true) {
        // With 3 hit points the monster survives one stomp, so its task is not cut short by its
        // death.
        return spawn(
            monster(R"("class": "Empty", "onStomped": {"task": "Flip", "flippingX": true})", "dynamic",
                    std::string(R"(, "monster": {"hp": 3, "stompable": )") + (stompable ? "true" : "false") + "}"));
    }
};

TEST_F(AiEventTest, AStompTheMonsterLivesThroughRunsItsTaskBeforeTheNextStepIfItStillHasItsBehaviour) {
    struct Case {
        const char* label;
        bool stompable;
        // Happens between the stomp and the deferred run, when the task is already queued but has
        // not acted.
        int meanwhile;  // 0 nothing, 1 the monster is removed, 2 it loses its behaviour
        bool flipped;
    } cases[] = {
        {"hurt", true, 0, true},
        {"not stompable", false, 0, true},
        {"removed meanwhile", true, 1, false},
        {"behaviour gone meanwhile", true, 2, false},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> m = tough(c.stompable);
        // 0 and -1 tell an accepted stomp from a refused one; the task is queued in both cases, as
        // the "not stompable" row expects.
        EXPECT_EQ(EncounterRules::onStompingMonster(*d, m.get()), c.stompable ? 0 : -1) << c.label;
        EXPECT_FALSE(flipped(m.get())) << c.label << ": it waits for the step's end";
        if (c.meanwhile == 1) d->removeEntity(m.get());
        if (c.meanwhile == 2) m->removeComponentByClass(AiComponent::classId());
        // Runs the queued actions by hand instead of stepping the director, so nothing but the
        // queued task can have flipped the monster.
        d->getPhysicsWorld()->runDeferredActions();
        EXPECT_EQ(flipped(m.get()), c.flipped) << c.label;
        d->removeEntity(m.get());
    }
}

TEST_F(AiEventTest, ABodyTouchingACatcherRunsItsOnCaughtTask) {
    RefPtr<Quenda::Entity> m =
        spawn(monster(R"("class": "Empty", "onCaught": {"task": "Flip", "flippingX": true})"), b2Vec2(12, 4));
    // The catcher is a static sensor below the monster, which reports the contact without stopping
    // the body. Its category and mask bits have to match the monster's, or no contact would arise.
    spawn(R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "solidbox", "width": 2, "height": 1,
              "sensor": true, "tag": "Catcher", "catBits": "Platform", "maskBits": "Monster"}]}},
              "init": {"physics": {}}})",
          b2Vec2(12, 2));
    // Stops at the first flip and gives up after 60 frames if no contact comes.
    for (int i = 0; i < 60 && !flipped(m.get()); ++i) director.step();
    EXPECT_TRUE(flipped(m.get()));
}

TEST_F(AiRuntimeTest, APooledComponentComesBackCleanAndItsBehaviourIsGone) {
    RefPtr<Quenda::Entity> e = spawn(monster(R"("class": "Empty", "repeated": [{"task": "Delayed",
        "innerTask": {"task": "If", "condition": "SeeCharacter", "then": {"task": "Flip"}}}])"));
    // This pointer is kept past the removal only to compare addresses with the component that the
    // pool hands out.
    AiComponent* ai = e->getComponent<AiComponent>();
    // Leaves the freeze count at 1, so the 0 expected from the reused component proves a reset.
    ai->freeze();
    director.step(3);
    // Weak references do not keep their targets alive, so they show whether the behaviour and its
    // tasks were really released, nested ones included in what the task holds.
    engine::WeakRef<AiProtocol> protocol(protocolOf(e.get()));
    engine::WeakRef<AiTaskProtocol> task(protocolOf(e.get())->getRepeatedTasks().front().get());
    d->removeEntity(e.get());
    director.step(2);
    // The test still holds the entity here, so the behaviour must go when the component is given
    // back and not only when the entity itself is destroyed.
    EXPECT_TRUE(protocol.expired());
    EXPECT_TRUE(task.expired());
    RefPtr<AiComponent> again = AiComponent::create();
    EXPECT_EQ(again.get(), ai) << "the pool hands back the same component";
    EXPECT_FALSE(again->getProtocol());
    EXPECT_EQ(again->getFreezeCount(), 0);
}

TEST_F(AiRuntimeTest, AFinishedLevelLeavesNoBehaviourAlive) {
    // Holds weak references only; the strong reference to each entity ends with its loop pass,
    // which leaves the level as the owner.
    std::vector<engine::WeakRef<AiProtocol>> protocols;
    for (int i = 0; i < 3; ++i) {
        RefPtr<Quenda::Entity> e = spawn(monster(R"("class": "WalkingDoll",
            "repeated": [{"task": "AvoidObstacles", "delay": 0.05},
                         {"task": "Delayed", "time": 5, "innerTask": {"task": "Flip"}}],
            "onStomped": {"task": "If", "condition": "And", "parameters": {"first": {"condition": "Probable"},
                          "second": {"condition": "SeeCharacter"}}, "then": {"task": "Jump"}})"),
                                         b2Vec2(6.0f + 2 * i, 1.5f));
        protocols.emplace_back(protocolOf(e.get()));
    }
    // Gets the tasks going. Thirty frames are far less than the 5 s of the Delayed task, so its
    // inner runs are still waiting when the level ends, and they must not keep the behaviour
    // alive.
    director.step(30);
    // Keeps the level object past freeInstance, so that clean can be called on it and the checks
    // see the effect of cleaning, not of the object's destruction.
    RefPtr<GameDriver> level(d);
    GameDriver::freeInstance();
    level->clean();
    for (const auto& p : protocols) EXPECT_TRUE(p.expired());
}

}  // namespace
