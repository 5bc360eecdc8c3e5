/*
 * Turns JSON records into Box2D bodies through the builder and checks the bodies that come out.
 * The build helper passes the record, an optional instance record with overrides, and the world of
 * the fixture. Some tests read settings and shapes straight from the body, others step the world
 * to see how it behaves. A recurring rule is that a bad fixture is left out and reported while the
 * body and its good fixtures are still made.
 */
#include "game/physics/physics_body_builder.hpp"

#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_factory.hpp"
#include "tests/game/physics/physics_test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using physics_test::fixtureCount;
using physics_test::record;

class PhysicsBodyBuilderTest : public physics_test::PhysicsFixture {
protected:
    // Returns null when the record has no body. Otherwise the world owns the result, so the tests
    // do not delete it.
    b2Body* build(const std::string& json, const DataMap* instance = nullptr) {
        return PhysicsBodyBuilder::build(b2(), record(json), instance, "test");
    }
};

// Counts begin-contacts of any kind.
struct ContactCounter : b2ContactListener {
    void BeginContact(b2Contact*) override { ++begins; }
    int begins = 0;
};

TEST_F(PhysicsBodyBuilderTest, FixturesWithoutCategoryOrMaskCollideWithNothing) {
    // The platform is 1 m high with its centre at -0.5, so its surface is at y = 0.
    PhysicsFactory::createPlatform(b2(), {20, 1}, {0, -0.5f}, 999, false);
    ContactCounter contacts;
    // Box2D reports begin-contacts for sensors too, so the ghost's sensor fixture would be counted
    // if its filter let it touch anything.
    b2().SetContactListener(&contacts);
    b2Body* ghost = build(R"({"body": {"type": "dynamic", "fixtures": [{"density": 1}, {"sensor": true}]}})");
    b2Body* solid = build(R"({"body": {"type": "dynamic", "fixtures": [
        {"density": 1, "catBits": "Monster", "maskBits": "Platform|Character"}]}})");
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(solid, nullptr);
    ghost->SetTransform({-3, 2}, 0);
    solid->SetTransform({3, 2}, 0);
    EXPECT_EQ(ghost->GetFixtureList()->GetFilterData().categoryBits, 0);
    EXPECT_EQ(solid->GetFixtureList()->GetFilterData().categoryBits, 4);
    // Category 4 is Monster, and 3 joins the bits of Platform and Character. Box2D needs a match
    // in both directions, so a category of 0 rules out contact whatever the other side's mask
    // says.
    EXPECT_EQ(solid->GetFixtureList()->GetFilterData().maskBits, 3);
    physics_test::stepSeconds(*world, 2);
    EXPECT_LT(ghost->GetPosition().y, -5) << "fell through the platform";
    // A centre at 0.05 above the surface fits a box 0.1 m high, the size used when the record
    // gives none.
    EXPECT_NEAR(solid->GetPosition().y, 0.05f, 0.02f) << "rests on the platform";
    EXPECT_EQ(contacts.begins, 1) << "only the solid box touched anything";
    // The counter is a local variable and the world lives longer, so the pointer has to be taken
    // back before the test ends.
    b2().SetContactListener(nullptr);
}

TEST_F(PhysicsBodyBuilderTest, BodySettingsWithInstanceOverrides) {
    b2Body* body = build(R"({"body": {"type": "kinematic", "gravityScale": 0.5, "fixedRotation": true,
                                     "linearDamping": 0.25, "fixtures": []}})");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetType(), b2_kinematicBody);
    EXPECT_EQ(body->GetGravityScale(), 0) << "gravity scale is read as an integer";
    EXPECT_TRUE(body->IsFixedRotation());
    EXPECT_FLOAT_EQ(body->GetLinearDamping(), 0.25f);

    // Instance values arrive as text, so "3" and "false" also have to be converted. They win over
    // the values in the body record.
    DataMap instance = record(R"({"physics_body_type": "dynamic", "physics_body_gravityScale": "3",
                                  "physics_body_fixedRotation": "false"})");
    b2Body* overridden = build(R"({"body": {"type": "kinematic", "fixedRotation": true}})", &instance);
    EXPECT_EQ(overridden->GetType(), b2_dynamicBody);
    EXPECT_EQ(overridden->GetGravityScale(), 3);
    EXPECT_FALSE(overridden->IsFixedRotation());

    // An unknown type falls back to a static body, while a record without a body gives null and a
    // log line.
    EXPECT_EQ(build(R"({"body": {"type": "wobbly"}})")->GetType(), b2_staticBody);
    testing_support::LogCapture log;
    EXPECT_EQ(build(R"({"nobody": {}})"), nullptr);
    EXPECT_TRUE(log.contains("physics.body"));
    // Negative damping would add speed instead of removing it, so it is raised to 0.
    EXPECT_FLOAT_EQ(build(R"({"body": {"linearDamping": -2}})")->GetLinearDamping(), 0);
}

TEST_F(PhysicsBodyBuilderTest, NegativeSizesTakeTheInstanceSize) {
    const std::string json = R"({"body": {"fixtures": [
        {"kind": "solidbox", "width": -1, "width_add": 0.2, "height": 1, "x_anchor": 0.5}]}})";
    DataMap instance = record(R"({"width": 96, "height": 48})");
    b2Body* body = build(json, &instance);
    ASSERT_EQ(fixtureCount(body), 1);
    b2AABB box = body->GetFixtureList()->GetAABB(0);
    // Width -1 asks for the instance width: 96 / 48 = 2 m, plus width_add gives 2.2. The bounds
    // also include the polygon margin on both sides. The positive height of 1 is kept as it is.
    EXPECT_NEAR(box.upperBound.x - box.lowerBound.x, 2.2f + 2 * b2_polygonRadius, 1e-4);
    // The anchor is applied to the instance width without width_add: 0.5 * 2 = 1.0, not 1.1.
    EXPECT_NEAR(box.GetCenter().x, 1.0f, 1e-4) << "x_anchor 0.5 of a 2 m wide instance";

    testing_support::LogCapture log;
    b2Body* noInstance = build(json);
    ASSERT_NE(noInstance, nullptr);
    EXPECT_EQ(fixtureCount(noInstance), 0) << "width -1 stays -1 and builds nothing";
    EXPECT_TRUE(log.contains("box size not positive"));
}

TEST_F(PhysicsBodyBuilderTest, EveryKindWithTagsAndSettings) {
    // The unreadable vertex is dropped from the polygon and the repeated point from the chain. The
    // unknown kind and the plain string add no fixture and do not stop the others.
    b2Body* body = build(R"({"body": {"type": "dynamic", "fixtures": [
        {"kind": "polygon", "vertices": [[0, 0], [1, 0], "junk", [0, 1]], "x": 2, "density": 2.7, "tag": "Monster"},
        {"kind": "chain", "vertices": [[0, 0], [3, 0], [3, 0]], "tag": 3010, "friction": 0.6},
        {"kind": "circle", "radius": 0.5, "y": 1, "restitution": 0.5, "sensor": true, "group": -2},
        {"kind": "edgebox", "width": 2, "height": 1, "density": 5},
        {"kind": "teapot"},
        "not a record"]}})");
    ASSERT_NE(body, nullptr);
    int polygons = 0, chains = 0, circles = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        switch (f->GetType()) {
            case b2Shape::e_polygon:
                ++polygons;
                EXPECT_EQ(getFixtureTag(f), 1200);
                EXPECT_FLOAT_EQ(f->GetDensity(), 2) << "density is a whole number";
                // The remaining triangle (0, 0), (1, 0), (0, 1) has its centroid at x = 1/3, and
                // the offset of 2 moves it to 2.333.
                EXPECT_NEAR(static_cast<b2PolygonShape*>(f->GetShape())->m_centroid.x, 2.333f, 1e-3);
                break;
            case b2Shape::e_chain:
                ++chains;
                // The edge box asks for density 5 but still reads 0, as chains have no area and so
                // no mass.
                EXPECT_FLOAT_EQ(f->GetDensity(), 0);
                break;
            case b2Shape::e_circle:
                ++circles;
                EXPECT_TRUE(f->IsSensor());
                EXPECT_FLOAT_EQ(f->GetRestitution(), 0.5f);
                EXPECT_EQ(f->GetFilterData().groupIndex, -2);
                break;
            default: ADD_FAILURE();
        }
    }
    EXPECT_EQ(polygons, 1);
    // A Box2D chain collides on one side only, so the second copy in reverse order makes it solid
    // from both sides.
    EXPECT_EQ(chains, 4) << "the chain and the edge box, each in both windings";
    EXPECT_EQ(circles, 1);
}

TEST_F(PhysicsBodyBuilderTest, UnsafeGeometryIsSkippedAndReported) {
    // Box2D answers many of these with an assertion, so they must be caught before they reach it.
    // The first polygon has too few points, the second has nine where Box2D allows eight, the
    // third lies on one line, and the fourth has sides shorter than Box2D's tolerance. The looped
    // chain has just two distinct points once its repeated end is removed.
    const char* bad[] = {
        R"({"kind": "polygon", "vertices": [[0, 0], [1, 0]]})",
        R"({"kind": "polygon", "vertices": [[0,0],[1,0],[2,1],[2,2],[1,3],[0,3],[-1,2],[-1,1],[-0.5,0.2]]})",
        R"({"kind": "polygon", "vertices": [[0, 0], [1, 1], [2, 2]]})",
        R"({"kind": "polygon", "vertices": [[0, 0], [0.001, 0], [0, 0.001]]})",
        R"({"kind": "chain", "vertices": [[1, 1], [1, 1.001]]})",
        R"({"kind": "chain", "looped": true, "vertices": [[0, 0], [1, 0], [0, 0]]})",
        R"({"kind": "circle", "radius": 0})",
        R"({"kind": "circle", "radius": -1})",
        R"({"kind": "solidbox", "width": 0})",
        R"({"kind": "edgebox", "height": -3})",
        R"({"kind": "solidbox", "x": 1e30})",
        R"({"kind": "solidbox", "density": 1, "x": 5000, "width": 0.05, "height": 0.05})",
        R"({"kind": "solidbox", "density": -1})",
        R"({"kind": "solidbox", "friction": -0.5})",
        R"({"kind": "polygon", "vertices": [[0, 0], [1, 0], [0, 1]], "restitution": 1e30})",
    };
    // Each bad fixture is followed by a good circle in the same body, which shows that the builder
    // carries on after the skip. The log capture is new in each round, so exactly one error
    // belongs to this fixture.
    for (const char* fixture : bad) {
        testing_support::LogCapture log;
        // The box at x = 5000 fails through rounding: its mass is 0.0025, so its inertia about the
        // body origin is about 62500, where neighbouring floats are about 0.004 apart. Its own
        // inertia of about 0.000001 is lost when the offset part is subtracted, and Box2D requires
        // the rest to be above zero.
        DataMap r = record(std::string(R"({"body": {"type": "dynamic", "fixtures": [)") + fixture +
                           R"(, {"kind": "circle"}]}})");
        b2Body* body = PhysicsBodyBuilder::build(b2(), r, nullptr, "test");
        ASSERT_NE(body, nullptr) << fixture;
        EXPECT_EQ(fixtureCount(body), 1) << fixture << ": only the good circle is built";
        EXPECT_EQ(log.count("data error"), 1) << fixture;
    }
    // Steps the world with the bodies from all rounds in it, so that a bad value that slipped
    // through would show up in the simulation.
    physics_test::stepSeconds(*world, 0.5f);
}

}  // namespace
