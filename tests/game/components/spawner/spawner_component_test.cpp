/*
 * Checks when and where a spawner makes an entity, inside a level built from map objects. start
 * has to run first: it writes the prototypes, builds and enters the level and fetches the driver
 * that the lookups go through. An object's spawner_ properties replace the values in its
 * prototype. Time passes in two ways: a test calls update on one spawner with a chosen number of
 * seconds, or it advances the director and lets the whole level run. Results are read from the
 * spawn count, the bodies added since a snapshot and the list of complaints.
 */
#include "game/components/spawner/spawner_component.hpp"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_world_callbacks.h>

#include <cmath>
#include <limits>

#include "game/components/command_dispatch.hpp"
#include "game/components/render/render_component.hpp"
#include "game/decor/decor_component.hpp"
#include "quenda/entity.hpp"
#include "tests/game/components/spawner/spawner_fixture.hpp"

namespace {

using engine::RefPtr;
using spawner_test::object;

// A static body without a tag (no rule sees it), so a spawned one stays exactly where it was put.
const char* const DROP = R"({"render": {"image": "coin0.png"},
    "physics": {"body": {"type": "static", "fixtures": [{"kind": "circle", "radius": 0.2, "sensor": true}]}},
    "init": {"physics": {}}})";
// The delay of 100 seconds keeps the running level from spawning by itself while a test calls
// update by hand. Tests that need another rhythm override it with spawner_delay.
const char* const SPAWNER = R"({"render": {"image": "coin0.png"},
    "physics": {"body": {"type": "static", "fixtures": [{"kind": "solidbox", "width": 1, "height": 1, "sensor": true}]}},
    "spawner": {"prototype": "t-drop", "delay": 100, "face": "Right"},
    "init": {"physics": {}, "spawner": {}}})";
// Spawns on every touch of the hero.
const char* const LAMP = R"({"render": {"image": "coin0.png"},
    "physics": {"body": {"type": "static", "fixtures": [{"kind": "solidbox", "width": 1, "height": 1, "sensor": true,
                "tag": "CheckPoint", "catBits": "Pickup", "maskBits": "Character"}]}},
    "spawner": {"prototype": "t-drop", "passive": true},
    "checkpoint": {"class": "Execute", "once": false,
                   "command": {"cmd": "Call", "component": "spawner", "function": "spawn", "parameters": {"x": 1}}},
    "init": {"physics": {}, "spawner": {}}})";
// A spawner whose Progress bar of ten cells shows how far the next spawn is.
const char* const HIVE = R"({"render": {"image": "coin0.png"},
    "physics": {"body": {"type": "static", "fixtures": [{"kind": "solidbox", "width": 1, "height": 1, "sensor": true}]}},
    "spawner": {"prototype": "t-drop", "delay": 4, "face": "Right"}, "decor": {},
    "init": {"physics": {}, "decor": {"list": [{"decor": "Progress", "maxValue": 10}]}, "spawner": {}}})";
// With no physics part there is no body to measure a spawn position from, so this one can only
// complain.
const char* const NO_BODY = R"({"render": {"image": "coin0.png"}, "spawner": {"prototype": "t-drop"}})";

class SpawnerTest : public level_test::LevelFixture {
protected:
    // The prototypes have to be on disk before build, because the objects refer to them by name.
    void start(const std::string& objects) {
        spawner_test::writeIndexWith(
            dir, {{"t-drop", DROP}, {"t-spawner", SPAWNER}, {"t-lamp", LAMP}, {"t-hive", HIVE}, {"t-nobody", NO_BODY}},
            {});
        ASSERT_TRUE(build(spawner_test::level(objects)));
        enter();
        d = driver();
    }
    // Gives null when the entity is missing or has no spawner, so callers assert the result before
    // using it.
    SpawnerComponent* spawner(const std::string& name) const {
        Quenda::Entity* e = d->getEntityByName(name);
        return e ? e->getComponent<SpawnerComponent>() : nullptr;
    }
    // In metres. The entity must exist and have a body; neither is checked here.
    b2Vec2 positionOf(const std::string& name) const {
        return d->getEntityByName(name)->getComponent<PhysicsComponent>()->getBody()->GetPosition();
    }
    // Set by start and not owned; null until then.
    GameDriver* d = nullptr;
};

TEST_F(SpawnerTest, TheFaceAndTheSizeDecideWhereAnEntityAppears) {
    // Sizes are in pixels, offsets in metres, 48 pixels to the metre. Right adds half a metre to
    // half the width: 48 gives 0.5 + 0.5 = 1 and 96 gives 1 + 0.5 = 1.5. Left takes half a metre
    // off instead: 144 gives 1.5 - 0.5 = 1. Top and Bottom do the same with the height.
    struct Case {
        const char* name;
        const char* face;
        int width, height;
        b2Vec2 offset;
    };
    // Left and Bottom sit inside the spawner, half a metre short of the far side.
    const Case cases[] = {
        {"right48", "Right", 48, 48, {1, 0}}, {"left48", "Left", 48, 48, {0, 0}},
        {"top48", "Top", 48, 48, {0, 1}},     {"bottom48", "Bottom", 48, 48, {0, 0}},
        {"none48", "", 48, 48, {0, 0}},       {"right96", "Right", 96, 48, {1.5f, 0}},
        {"left144", "Left", 144, 48, {1, 0}}, {"top96", "Top", 48, 96, {0, 1.5f}},
    };
    std::string objects;
    int id = 10;
    for (const Case& c : cases) {
        // The first id is 10, so the spawners stand at x 288, 432 and so on, three metres apart.
        objects += object(id, 144 * (id - 8), 96, c.width, c.height,
                          {{"prototype", "t-spawner"}, {"ename", c.name}, {"spawner_face", c.face}});
        ++id;
    }
    start(objects);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpawnerComponent* s = spawner(c.name);
        ASSERT_TRUE(s);
        const std::set<b2Body*> before = spawner_test::bodiesOf(d);
        // Covers the whole delay in one call, whatever has elapsed since the level was entered,
        // and must still give exactly one spawn.
        s->update(100);
        std::vector<b2Body*> made = spawner_test::bodiesAddedSince(d, before);
        ASSERT_EQ(made.size(), 1u);
        const b2Vec2 expected = positionOf(c.name) + c.offset;
        EXPECT_NEAR(made[0]->GetPosition().x, expected.x, 1e-4);
        EXPECT_NEAR(made[0]->GetPosition().y, expected.y, 1e-4);
        EXPECT_EQ(s->getSpawnCount(), 1);
    }
    // Spawned nodes join the spawner's parent at z-order 5.
    int spawnedNodes = 0;
    for (const auto& child : layer->getChildren()) spawnedNodes += child->getLocalZOrder() == 5;
    EXPECT_EQ(spawnedNodes, int(std::size(cases)));
}

TEST_F(SpawnerTest, ASpawnerCountsItsDelayAndShowsHowFarTheNextSpawnIs) {
    start(object(10, 480, 96, 48, 48, {{"prototype", "t-spawner"}, {"ename", "s"}, {"spawner_delay", "4"}}));
    SpawnerComponent* s = spawner("s");
    ASSERT_TRUE(s);
    const int before = s->getSpawnCount();
    // Entering the level may already have used up some of the delay, so the elapsed time is read
    // rather than taken as 0.
    const float elapsed = s->getElapsed();
    // Brings the elapsed time to exactly 2 of 4 seconds, hence a progress of 0.5.
    s->update(2 - elapsed);
    EXPECT_NEAR(s->getProgress(), 0.5f, 1e-4);
    EXPECT_EQ(s->getSpawnCount(), before);
    s->update(-1);  // a negative wait counts as none
    s->update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(s->getElapsed(), 2, 1e-4);
    // 2 + 2 reaches the delay of 4: the spawn happens and the count starts again from 0.
    s->update(2);
    EXPECT_EQ(s->getSpawnCount(), before + 1);
    EXPECT_EQ(s->getElapsed(), 0);
}

TEST_F(SpawnerTest, TheProgressBarFillsTowardsTheNextSpawn) {
    start(object(10, 480, 96, 48, 48, {{"prototype", "t-hive"}, {"ename", "hive"}}) +
          object(11, 720, 96, 48, 48, {{"prototype", "t-hive"}, {"ename", "fast"}, {"spawner_delay", "0"}}));
    SpawnerComponent* s = spawner("hive");
    ASSERT_TRUE(s);
    auto* bar = dynamic_cast<ProgressDecor*>(s->getProgressDecor());
    ASSERT_NE(bar, nullptr) << "found by the spawner's own set-up";
    EXPECT_EQ(bar, d->getEntityByName("hive")->getComponent<DecorComponent>()->getDecor<ProgressDecor>());
    s->update(2 - s->getElapsed());
    EXPECT_EQ(bar->getFilledCount(), 5) << "0.5 at 2 s of 4";
    // 3.5 of 4 seconds is 0.875, or 8.75 of ten cells. A cell counts only when it is full, so 8
    // are shown.
    s->update(1.5f);
    EXPECT_EQ(bar->getFilledCount(), 8);
    // No delay: elapsed / 0 is infinite after a step (full) and NaN without one (empty).
    auto* fast = dynamic_cast<ProgressDecor*>(spawner("fast")->getProgressDecor());
    ASSERT_NE(fast, nullptr);
    spawner("fast")->update(1.0f / 60);
    EXPECT_EQ(fast->getFilledCount(), 10);
    spawner("fast")->update(0);
    EXPECT_EQ(fast->getFilledCount(), 0);
}

TEST_F(SpawnerTest, TheTimingSystemSpawnsOnceEveryDelay) {
    start(object(10, 480, 96, 48, 48, {{"prototype", "t-spawner"}, {"ename", "s"}, {"spawner_delay", "2"}}));
    SpawnerComponent* s = spawner("s");
    ASSERT_TRUE(s);
    const int before = s->getSpawnCount();
    // Half a frame short of a whole number of delays after a spawn, so no spawn sits on the boundary.
    director.step(int(std::lround((2 - s->getElapsed()) * 60)) + 60);
    // The steps above run up to the next spawn and then 60 frames more, so the count is read about
    // a second into a delay of two.
    const int at = s->getSpawnCount();
    EXPECT_EQ(at, before + 1);
    // Six seconds hold three delays of two. Starting and ending in the middle of a delay, a frame
    // of rounding cannot add or lose a spawn.
    director.advance(6.0f);
    EXPECT_EQ(s->getSpawnCount(), at + 3);
}

TEST_F(SpawnerTest, APassiveSpawnerSpawnsOnlyOnCommand) {
    // With a delay of 0, a spawner that was not passive would spawn during the three seconds
    // below, so a count of 0 shows that the timer is really ignored.
    start(object(10, 480, 96, 48, 48,
                 {{"prototype", "t-spawner"}, {"ename", "s"}, {"spawner_passive", "true"}, {"spawner_delay", "0"}}));
    SpawnerComponent* s = spawner("s");
    ASSERT_TRUE(s);
    director.advance(3.0f);
    EXPECT_EQ(s->getSpawnCount(), 0);
    const std::set<b2Body*> before = spawner_test::bodiesOf(d);
    // x and y are metres from the spawner's own position. No prototype is given, so its own is
    // used.
    EXPECT_TRUE(dispatchCommand(d->getEntityByName("s"), "spawner", "spawn",
                                DataMap{{"x", DataValue(1)}, {"y", DataValue(0)}}));
    std::vector<b2Body*> made = spawner_test::bodiesAddedSince(d, before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0]->GetPosition().x, positionOf("s").x + 1, 1e-4);
    EXPECT_NEAR(made[0]->GetPosition().y, positionOf("s").y, 1e-4);
    // Another prototype by name.
    dispatchCommand(d->getEntityByName("s"), "spawner", "spawn", DataMap{{"prototype", DataValue("t-spawner")}});
    EXPECT_EQ(s->getSpawnCount(), 2);
}

// Calls the command from inside the step, as a contact rule would.
class CommandInStep : public b2ContactListener {
public:
    explicit CommandInStep(Quenda::Entity* spawner) : _spawner(spawner) {}
    // Box2d reports contacts while the world is locked, and no body can be created then. The
    // command has to be accepted here and carried out after the step.
    void BeginContact(b2Contact*) override {
        ++calls;
        // Recorded so that the test can prove the command really came under the lock.
        lockedAtCall = PhysicsWorld::getCurrent()->isLocked();
        dispatchCommand(_spawner, "spawner", "spawn", DataMap{{"x", DataValue(2)}});
    }
    int calls = 0;
    bool lockedAtCall = false;

private:
    // Not owned; the level keeps the entity.
    Quenda::Entity* _spawner;
};

TEST_F(SpawnerTest, ASpawnCommandedInsideTheStepIsMadeOnceAfterIt) {
    start(object(10, 480, 96, 48, 48, {{"prototype", "t-spawner"}, {"ename", "s"}, {"spawner_passive", "true"}}));
    SpawnerComponent* s = spawner("s");
    CommandInStep listener(d->getEntityByName("s"));
    b2World& world = d->getPhysicsWorld()->getWorld();
    // A b2World has one contact listener, so this takes the driver's place. The driver is put back
    // below, before the local listener goes out of scope.
    world.SetContactListener(&listener);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(20, 8);
    // Without gravity the circles stay in place and do not fall onto anything that would add
    // contacts.
    def.gravityScale = 0;
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    // Two circles at the same point overlap at once and give a single BeginContact. Box2d copies
    // the definition and the shape, so both can be reused.
    for (int i = 0; i < 2; ++i) world.CreateBody(&def)->CreateFixture(&circle, 1);
    // The later frames give the delayed spawn time to happen, and would also reveal one that was
    // repeated.
    director.step(3);
    world.SetContactListener(d);
    ASSERT_EQ(listener.calls, 1);
    EXPECT_TRUE(listener.lockedAtCall);
    EXPECT_EQ(s->getSpawnCount(), 1);
    // front() must not be called on an empty list; gtest evaluates the message only when the check
    // fails.
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(SpawnerTest, AnExecuteCheckpointSpawnsOncePerTouch) {
    start(object(10, 480, 432, 48, 48, {{"prototype", "t-lamp"}, {"ename", "lamp"}}));
    director.advance(2.0f);  // past the entrance
    SpawnerComponent* s = spawner("lamp");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getSpawnCount(), 0);
    for (int touch = 1; touch <= 2; ++touch) {
        d->adjustPosition(d->getHero(), positionOf("lamp"));
        // A contact is updated only if one of its bodies is awake, and the lamp's is static, so a
        // sleeping hero would touch it unnoticed.
        d->getHeroBody()->SetAwake(true);
        director.advance(0.5f);
        EXPECT_EQ(s->getSpawnCount(), touch) << "one per touch, however long it lasts";
        // Moving away ends the contact; without that, the second round would continue the first
        // touch and spawn nothing.
        d->adjustPosition(d->getHero(), b2Vec2(20, 1.7f));
        d->getHeroBody()->SetAwake(true);
        director.advance(0.5f);
    }
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(SpawnerTest, SpawnersThatCannotSpawnSaySoOnceAndBuildNothing) {
    struct Case {
        const char* name;
        spawner_test::Records properties;
        // A piece of text that exactly one complaint must contain.
        const char* complaint;
    };
    const Case cases[] = {
        {"empty", {{"prototype", "t-spawner"}, {"spawner_prototype", ""}}, "empty"},
        {"unknown", {{"prototype", "t-spawner"}, {"spawner_prototype", "t-missing"}}, "t-missing"},
        {"nobody", {{"prototype", "t-nobody"}}, "never spawns"},
    };
    std::string objects;
    int id = 10;
    for (const Case& c : cases) {
        // A copy, because the cases are const and are read again after the level has run.
        spawner_test::Records properties = c.properties;
        properties.emplace_back("ename", c.name);
        properties.emplace_back("spawner_delay", "0");  // tries every frame
        objects += object(id, 96 * (id - 6), 96, 48, 48, properties);
        ++id;
    }
    start(objects);
    const std::set<b2Body*> before = spawner_test::bodiesOf(d);
    const size_t nodes = layer->getChildrenCount();
    // With no delay this is about thirty tries for each spawner, so a single complaint apiece
    // shows that repeats are held back.
    director.advance(0.5f);
    EXPECT_TRUE(spawner_test::bodiesAddedSince(d, before).empty());
    EXPECT_EQ(layer->getChildrenCount(), nodes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(complaintsMentioning(c.complaint), 1u);
        ASSERT_TRUE(spawner(c.name));
        EXPECT_EQ(spawner(c.name)->getSpawnCount(), 0);
    }
}

TEST_F(SpawnerTest, ADelayBelowZeroOrNotANumberReadsZeroAndAPooledOneComesBackClean) {
    // An empty level is enough: only its entity world and the driver are needed.
    start("");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(SpawnerComponent::create("a", -3, PortalFace::Left, false)->getDelay(), 0);
    EXPECT_EQ(SpawnerComponent::create("a", nan, PortalFace::Left, false)->getDelay(), 0);
    // Its prototype, delay, face and passive flag all differ from those of the second one below,
    // so a leftover value would show.
    RefPtr<SpawnerComponent> first = SpawnerComponent::create("t-drop", 2, PortalFace::Top, true);
    // Kept only to compare addresses; it is not followed after the component has been released.
    SpawnerComponent* address = first.get();
    {
        RefPtr<Quenda::Entity> e = d->getEntityWorld()->createEntity();
        e->addComponent(first);
        e->addToWorld();
        director.step();
        first->spawn("t-drop", 0, 0);  // no body: nothing, said once
        d->removeEntity(e.get());
        director.step();
    }
    // The entity has been removed and the block has ended its own hold on it, so this drops the
    // last reference and the component goes back to the pool.
    first = nullptr;
    RefPtr<SpawnerComponent> again = SpawnerComponent::create("b", 3, PortalFace::None, false);
    ASSERT_EQ(again.get(), address) << "taken from the pool";
    EXPECT_EQ(again->getPrototype(), "b");
    EXPECT_EQ(again->getElapsed(), 0);
    EXPECT_EQ(again->getSpawnCount(), 0);
    EXPECT_FALSE(again->isPassive());
    EXPECT_EQ(again->getWidth(), 0);
    // This has to be present, not reset: without the handler a reused spawner would not answer the
    // spawn command.
    EXPECT_TRUE(again->hasCommandHandler("spawn"));
    EXPECT_EQ(again->getProgressDecor(), nullptr);
}

}  // namespace
