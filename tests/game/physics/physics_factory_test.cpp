/*
 * Checks the bodies that PhysicsFactory builds, first by reading back fixtures, filters and tags,
 * and then by letting a hero collide with them. Every test makes its own PhysicsWorld, so nothing
 * carries over between them. Bad geometry must leave neither a body nor a half-built one. Creation
 * inside a contact callback is refused, and the same call succeeds once it goes through
 * whenUnlocked and runDeferredActions.
 */
#include "game/physics/physics_factory.hpp"

#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <limits>

#include "game/physics/collision_filters.hpp"
#include "game/physics/physics_world.hpp"
#include "tests/support/log_capture.hpp"

namespace {

int countFixtures(b2Body* body) {
    int n = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

// Box2D keeps the filter on each fixture and not on the body, so all of them are checked. Group
// index 0 leaves the decision to the category and mask bits.
void expectFilter(b2Body* body, uint16_t category, uint16_t mask) {
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_EQ(f->GetFilterData().categoryBits, category);
        EXPECT_EQ(f->GetFilterData().maskBits, mask);
        EXPECT_EQ(f->GetFilterData().groupIndex, 0);
    }
}

// The step count is cut down to a whole number, and work queued during a step is not run here.
void stepSeconds(PhysicsWorld& world, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world.step(1.0f / 60);
}

// For a hero of 1 by 1.25 m the parts follow from the half sizes, 0.5 and 0.625. The solid octagon
// carries the weight, while the foot and arms are sensors that report touches without pushing.
TEST(PhysicsFactoryTest, HeroHasOctagonFootAndArmsWithTheCharacterFilter) {
    auto world = PhysicsWorld::create();
    b2Body* hero = PhysicsFactory::createCharacterBox(world->getWorld(), {1, 1.25f});
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->GetType(), b2_dynamicBody);
    EXPECT_TRUE(hero->IsFixedRotation());
    EXPECT_FLOAT_EQ(hero->GetGravityScale(), 4.5f);
    // The mask 13 is 1 + 4 + 8. It holds the platforms' category 1 but not the hero's own 2, so
    // two heroes pass through each other.
    expectFilter(hero, 2, 13);
    int octagons = 0, feet = 0, arms = 0;
    for (b2Fixture* f = hero->GetFixtureList(); f; f = f->GetNext()) {
        auto* poly = static_cast<b2PolygonShape*>(f->GetShape());
        switch (getFixtureTag(f)) {
            case PhysicsFactory::TAG_CHARACTER_BODY:
                ++octagons;
                EXPECT_EQ(poly->m_count, 8);
                EXPECT_FALSE(f->IsSensor());
                EXPECT_FLOAT_EQ(f->GetDensity(), 1);
                EXPECT_FLOAT_EQ(f->GetFriction(), 0.1f);
                EXPECT_FLOAT_EQ(f->GetRestitution(), 0.1f);
                break;
            case PhysicsFactory::TAG_CHARACTER_FOOT:
                ++feet;
                EXPECT_TRUE(f->IsSensor());
                EXPECT_NEAR(poly->m_centroid.y, -0.625f, 1e-5);
                // The half width is 0.4 m, narrower than the body's 0.5. The tolerance makes room
                // for the thin skin that Box2D adds around a polygon's bounds.
                EXPECT_NEAR(f->GetAABB(0).GetExtents().x, 0.4f, 0.02f);
                break;
            case PhysicsFactory::TAG_CHARACTER_ARM:
                ++arms;
                EXPECT_TRUE(f->IsSensor());
                // The arms are centred 0.05 m outside the half width of 0.5, one on each side,
                // hence the absolute value.
                EXPECT_NEAR(std::fabs(poly->m_centroid.x), 0.55f, 1e-5);
                break;
        }
    }
    EXPECT_EQ(octagons, 1);
    EXPECT_EQ(feet, 1);
    EXPECT_EQ(arms, 2);
}

TEST(PhysicsFactoryTest, PlatformsAndBoxesCarryTheirFiltersAndUserData) {
    auto world = PhysicsWorld::create();
    b2World& w = world->getWorld();
    b2Body* edgePlatform = PhysicsFactory::createPlatform(w, {4, 1}, {10, 2}, 999, false);
    ASSERT_NE(edgePlatform, nullptr);
    // One fixture for each side of the box.
    EXPECT_EQ(countFixtures(edgePlatform), 4);
    EXPECT_EQ(edgePlatform->GetPosition(), b2Vec2(10, 2));
    // The mask 22 is 2 + 4 + 16 and holds the hero's category 2. The hero's mask 13 holds category
    // 1 in return, and Box2D needs both sides to agree before two fixtures collide.
    expectFilter(edgePlatform, 1, 22);
    EXPECT_EQ(BodyUserData::of(edgePlatform), BodyUserData::fromTag(999));
    for (b2Fixture* f = edgePlatform->GetFixtureList(); f; f = f->GetNext()) EXPECT_EQ(getFixtureTag(f), 999);

    b2Body* chain = PhysicsFactory::createPlatform(w, {1, 1}, {{0, 0}, {5, 0}, {5, 3}}, false, 1350, true);
    ASSERT_NE(chain, nullptr);
    expectFilter(chain, 1, 22);
    EXPECT_TRUE(chain->GetFixtureList()->IsSensor());
    EXPECT_EQ(BodyUserData::of(chain).getTag(), 1350);

    b2Body* solid = PhysicsFactory::createSolidBox(w, {1, 1}, b2_kinematicBody, BodyUserData::none(), true);
    ASSERT_NE(solid, nullptr);
    EXPECT_EQ(solid->GetType(), b2_kinematicBody);
    // Category 1 with a full mask is Box2D's own default filter.
    expectFilter(solid, 1, 0xFFFF);
    EXPECT_EQ(BodyUserData::of(solid).getKind(), BodyUserData::Kind::NONE);

    b2Body* edges = PhysicsFactory::createEdgeBox(w, {2, 2}, b2_staticBody, BodyUserData::fromTag(7), false);
    ASSERT_NE(edges, nullptr);
    EXPECT_EQ(countFixtures(edges), 4);
    expectFilter(edges, 1, 0xFFFF);

    ASSERT_TRUE(PhysicsFactory::createEdgeFixture(solid, {2, 1}, {0, 3}, 0, 0.5f, 0.25f, 2000, true,
                                                  CollisionFilters::make(8, 2)));
    // Box2D puts a new fixture at the head of the list, so this is the one just added and not the
    // box's polygon.
    b2Fixture* added = solid->GetFixtureList();
    EXPECT_EQ(added->GetType(), b2Shape::e_chain);
    EXPECT_EQ(getFixtureTag(added), 2000);
    EXPECT_FLOAT_EQ(added->GetFriction(), 0.5f);
    EXPECT_EQ(added->GetFilterData().categoryBits, 8);
}

// Each of the seven calls must log one error and return null. The body count at the end shows that
// no empty body was created before the shape was refused.
TEST(PhysicsFactoryTest, BadGeometryGivesAnErrorAndNoBody) {
    auto world = PhysicsWorld::create();
    b2World& w = world->getWorld();
    testing_support::LogCapture log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(PhysicsFactory::createCharacterBox(w, {0, 1.25f}), nullptr);
    EXPECT_EQ(PhysicsFactory::createSolidBox(w, {-1, 1}, b2_dynamicBody, {}, false), nullptr);
    EXPECT_EQ(PhysicsFactory::createEdgeBox(w, {nan, 1}, b2_staticBody, {}, false), nullptr);
    EXPECT_EQ(PhysicsFactory::createPlatform(w, {0, 1}, {0, 0}, 999, false), nullptr);
    // Equal points collapse into one, too few for a line.
    EXPECT_EQ(PhysicsFactory::createPlatform(w, {0, 0}, {{1, 1}, {1, 1}}, false, 999, false), nullptr);
    // The last point repeats the first, which leaves two, and a closed loop needs three.
    EXPECT_EQ(PhysicsFactory::createPlatform(w, {0, 0}, {{0, 0}, {1, 0}, {0, 0}}, true, 999, false), nullptr);
    EXPECT_EQ(PhysicsFactory::createPlatform(w, {nan, 0}, {{0, 0}, {1, 0}}, false, 999, false), nullptr);
    EXPECT_EQ(w.GetBodyCount(), 0);
    EXPECT_EQ(log.count("physics data error"), 7);
}

// A platform drawn either way stops the hero from above and from below.
struct Ground {
    const char* name;
    std::vector<b2Vec2> points;
    bool closed;
    // Heights of the upper and lower surface. A line has no thickness, so both are 0; the loops
    // are 1 m high, from -1 to 0.
    float top, bottom;
};
// GoogleTest finds this by its name and prints the ground's name in messages instead of the raw
// bytes.
void PrintTo(const Ground& g, std::ostream* os) { *os << g.name; }

class GroundTest : public testing::TestWithParam<Ground> {};

// Each direction gets its own world, so the hero that lands cannot disturb the one that jumps.
TEST_P(GroundTest, StopsTheHeroFromAboveAndBelow) {
    const Ground& g = GetParam();
    {
        auto world = PhysicsWorld::create();
        ASSERT_NE(PhysicsFactory::createPlatform(world->getWorld(), {0, 0}, g.points, g.closed, 999, false), nullptr);
        b2Body* hero = PhysicsFactory::createCharacterBox(world->getWorld(), {1, 1.25f});
        // At x = 0.3 the 1 m wide hero spans -0.2 to 0.8, so on the line grounds it comes down
        // across the point at x = 0 where two segments meet.
        hero->SetTransform({0.3f, g.top + 3}, 0);
        stepSeconds(*world, 2);
        // At rest the centre is half the hero's height of 1.25 above the surface.
        EXPECT_NEAR(hero->GetPosition().y, g.top + 0.625f, 0.05f) << "landing on " << g.name;
    }
    {
        auto world = PhysicsWorld::create();
        ASSERT_NE(PhysicsFactory::createPlatform(world->getWorld(), {0, 0}, g.points, g.closed, 999, false), nullptr);
        b2Body* hero = PhysicsFactory::createCharacterBox(world->getWorld(), {1, 1.25f});
        hero->SetTransform({0.3f, g.bottom - 3}, 0);
        // At 25 m/s the hero first climbs about 0.42 m per step, so it meets the underside long
        // before the 90 steps are over.
        hero->SetLinearVelocity({0, 25});
        float highest = hero->GetPosition().y;
        for (int i = 0; i < 90; ++i) {
            world->step(1.0f / 60);
            // The hero drops again after the hit, so its last position proves nothing; only the
            // highest point shows whether it got through.
            highest = std::max(highest, hero->GetPosition().y);
        }
        // With its head at the underside the centre is 0.625 below it. The limit of 0.6 leaves
        // 0.025 m for the slight overlap that the solver allows.
        EXPECT_LT(highest, g.bottom - 0.6f) << "jumping into " << g.name;
    }
}

// Box2D chains collide on one side only, and the order of the points decides which. Each shape is
// therefore listed in both directions, and the result must be the same.
INSTANTIATE_TEST_SUITE_P(
    DrawnEitherWay, GroundTest,
    testing::Values(
        Ground{"line drawn left to right", {{-5, 0}, {0, 0}, {5, 0}}, false, 0, 0},
        Ground{"line drawn right to left", {{5, 0}, {0, 0}, {-5, 0}}, false, 0, 0},
        Ground{"loop drawn counter-clockwise", {{-5, -1}, {5, -1}, {5, 0}, {-5, 0}}, true, 0, -1},
        Ground{"loop drawn clockwise", {{-5, -1}, {-5, 0}, {5, 0}, {5, -1}}, true, 0, -1},
        Ground{"loop with the first point repeated", {{-5, -1}, {-5, 0}, {5, 0}, {5, -1}, {-5, -1}}, true, 0, -1}),
    [](const auto& info) {
        // GoogleTest allows no spaces or hyphens in test names, so "loop drawn counter-clockwise"
        // becomes "loop_drawn_counter_clockwise". The names must stay distinct after this change.
        std::string n = info.param.name;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// The platform reaches from y = -1 to 0. The upper hero rests at 0.625, and the lower one cannot
// rise past about -1.625.
TEST(PhysicsFactoryTest, EdgeBoxPlatformStopsTheHeroFromBothSides) {
    auto world = PhysicsWorld::create();
    PhysicsFactory::createPlatform(world->getWorld(), {10, 1}, {0, -0.5f}, 999, false);
    b2Body* above = PhysicsFactory::createCharacterBox(world->getWorld(), {1, 1.25f});
    above->SetTransform({0, 3}, 0);
    b2Body* below = PhysicsFactory::createCharacterBox(world->getWorld(), {1, 1.25f});
    below->SetTransform({0, -4}, 0);
    below->SetLinearVelocity({0, 25});
    stepSeconds(*world, 1);
    EXPECT_NEAR(above->GetPosition().y, 0.625f, 0.05f);
    EXPECT_LT(below->GetPosition().y, -1.6f);
}

// Creates a box from inside a contact callback.
class SpawnOnContact : public b2ContactListener {
public:
    explicit SpawnOnContact(PhysicsWorld& world) : _world(world) {}
    void BeginContact(b2Contact*) override {
        // The world is locked during the callback, so this direct call must return null and log
        // the reason.
        createdWhileLocked = PhysicsFactory::createSolidBox(_world.getWorld(), {1, 1}, b2_staticBody, {}, false);
        // The action captures this listener, so the listener must still exist when the queue runs.
        _world.whenUnlocked([this] {
            deferred = PhysicsFactory::createSolidBox(_world.getWorld(), {1, 1}, b2_staticBody, {}, false);
        });
    }
    b2Body* createdWhileLocked = nullptr;
    b2Body* deferred = nullptr;

private:
    // Not owned; the world must outlive the listener.
    PhysicsWorld& _world;
};

TEST(PhysicsFactoryTest, CreationDuringAContactWaitsForTheDeferredQueue) {
    auto world = PhysicsWorld::create();
    SpawnOnContact listener(*world);
    world->getWorld().SetContactListener(&listener);
    PhysicsFactory::createPlatform(world->getWorld(), {0, 0}, {{-5, 0}, {5, 0}}, false, 999, false);
    b2Body* hero = PhysicsFactory::createCharacterBox(world->getWorld(), {1, 1.25f});
    hero->SetTransform({0, 1}, 0);
    testing_support::LogCapture log;
    // Stops at the first queued action, with a limit of one second so that a contact that never
    // comes cannot hang the test.
    for (int i = 0; i < 60 && world->getDeferredCount() == 0; ++i) world->step(1.0f / 60);
    EXPECT_EQ(listener.createdWhileLocked, nullptr);
    EXPECT_TRUE(log.contains("locked"));
    // The hero's body and foot sensor can each begin a contact in the same step, and every contact
    // queues another box.
    ASSERT_GE(world->getDeferredCount(), 1u);
    EXPECT_EQ(listener.deferred, nullptr);
    world->getWorld().SetContactListener(nullptr);
    world->runDeferredActions();
    EXPECT_NE(listener.deferred, nullptr);
}

}  // namespace
