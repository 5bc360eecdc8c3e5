/*
 * Checks the shape helpers that stand in front of Box2D, which asserts on bad geometry instead of
 * returning an error. Each helper returns false and fills in a reason when it refuses its input.
 * The last test goes through PhysicsFactory::addFixture, where a sound shape can still be refused
 * because of its distance from the body's origin.
 */
#include "game/physics/physics_shapes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_world.hpp"

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

struct PolygonCase {
    const char* name;
    std::vector<b2Vec2> vertices;
    bool ok;
};

TEST(PhysicsShapesTest, PolygonsAreCheckedBeforeBox2D) {
    std::vector<b2Vec2> nine;
    // Steps of 0.7 rad reach 5.6 rad, less than a full turn, so the nine points are distinct and
    // convex. Only their number is wrong: Box2D takes at most eight.
    for (int i = 0; i < 9; ++i) nine.emplace_back(std::cos(i * 0.7f), std::sin(i * 0.7f));
    // The clockwise square passes because Box2D builds its own hull from the points. The sliver
    // has an area of 0.05, five times that of the 0.1 m boxes accepted further down, yet it is
    // only 1 mm thick.
    const PolygonCase cases[] = {
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, true},
        {"two vertices", {{0, 0}, {1, 0}}, false},
        {"nine vertices", nine, false},
        {"collinear", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"coincident", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, false},
        {"thin sliver", {{0, 0}, {100, 0}, {50, 0.001f}}, false},
        {"not a number", {{0, 0}, {1, NaN}, {0, 1}}, false},
        {"infinite", {{0, 0}, {INF, 0}, {0, 1}}, false},
    };
    for (const auto& c : cases) {
        b2PolygonShape shape;
        std::string reason;
        EXPECT_EQ(PhysicsShapes::makePolygon(shape, c.vertices, reason), c.ok) << c.name << ": " << reason;
        // The reason must be empty exactly when the polygon is accepted.
        EXPECT_EQ(reason.empty(), c.ok) << c.name;
    }
}

TEST(PhysicsShapesTest, BoxesCirclesAndEdgesNeedPositiveSizes) {
    b2PolygonShape box;
    b2CircleShape circle;
    b2EdgeShape edge;
    std::string reason;
    EXPECT_TRUE(PhysicsShapes::makeBox(box, {0.5f, 0.5f}, {1, 2}, reason));
    EXPECT_FLOAT_EQ(box.m_centroid.x, 1);
    // The last pair is positive but only 1 mm, too thin for Box2D's tolerances.
    for (b2Vec2 half : {b2Vec2(0, 1), b2Vec2(-0.5f, 1), b2Vec2(1, NaN), b2Vec2(0.001f, 1)})
        EXPECT_FALSE(PhysicsShapes::makeBox(box, half, {0, 0}, reason)) << half.x << "," << half.y;
    EXPECT_TRUE(PhysicsShapes::makeCircle(circle, {0, 0}, 0.1f, reason));
    for (float r : {0.0f, -1.0f, NaN, INF}) EXPECT_FALSE(PhysicsShapes::makeCircle(circle, {0, 0}, r, reason)) << r;
    EXPECT_FALSE(PhysicsShapes::makeEdge(edge, {1, 1}, {1, 1.001f}, reason));
}

TEST(PhysicsShapesTest, ChainPointsLoseNearDuplicatesAndNeedEnoughLeft) {
    std::string reason;
    // Tiled repeats the first point at the end of a closed polyline.
    std::vector<b2Vec2> loop = {{0, 0}, {4, 0}, {4, 0.001f}, {4, 2}, {0, 2}, {0, 0}};
    ASSERT_TRUE(PhysicsShapes::cleanChainPoints(loop, true, reason)) << reason;
    // Of six points, the one 1 mm from its neighbour and the repeated first one go, leaving four.
    EXPECT_EQ(loop.size(), 4u);

    std::vector<b2Vec2> open = {{0, 0}, {0.002f, 0}, {3, 0}};
    ASSERT_TRUE(PhysicsShapes::cleanChainPoints(open, false, reason));
    EXPECT_EQ(open.size(), 2u);

    std::vector<b2Vec2> onePoint = {{1, 1}, {1, 1.001f}};
    EXPECT_FALSE(PhysicsShapes::cleanChainPoints(onePoint, false, reason));
    // Without the repeated end only two points are left, and a loop needs three.
    std::vector<b2Vec2> twoPointLoop = {{0, 0}, {1, 0}, {0, 0}};
    EXPECT_FALSE(PhysicsShapes::cleanChainPoints(twoPointLoop, true, reason));
    std::vector<b2Vec2> nan = {{0, 0}, {NaN, 1}};
    EXPECT_FALSE(PhysicsShapes::cleanChainPoints(nan, false, reason));
}

TEST(PhysicsShapesTest, SmallShapeFarFromADynamicBodyOriginIsRejected) {
    auto world = PhysicsWorld::create();
    b2BodyDef def;
    def.type = b2_dynamicBody;
    b2Body* body = world->getWorld().CreateBody(&def);
    b2PolygonShape far, near;
    std::string reason;
    // The box weighs 0.01 kg, and its own inertia is about 0.000017. At 1000 m the distance adds
    // 0.01 x 1000², or 10000, where neighbouring floats lie about 0.001 apart, so the box's own
    // share is lost. At 1 m the distance adds only 0.01 and the share survives.
    ASSERT_TRUE(PhysicsShapes::makeBox(far, {0.05f, 0.05f}, {1000, 0}, reason));
    ASSERT_TRUE(PhysicsShapes::makeBox(near, {0.05f, 0.05f}, {1, 0}, reason));
    FixtureSettings dense;
    dense.density = 1;
    EXPECT_EQ(PhysicsFactory::addFixture(body, far, dense, reason), nullptr);
    EXPECT_FALSE(reason.empty());
    reason.clear();
    EXPECT_NE(PhysicsFactory::addFixture(body, near, dense, reason), nullptr) << reason;
    // Without density the shape adds no inertia and is harmless.
    EXPECT_NE(PhysicsFactory::addFixture(body, far, FixtureSettings(), reason), nullptr);
}

}  // namespace
