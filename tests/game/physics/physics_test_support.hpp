/*
 * Shared base for the physics tests: a JSON reader for records, a fixture counter, a stepper and a
 * fixture that gives each test its own physics world.
 */
#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <gtest/gtest.h>

#include <string>

#include "data/json_utils.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/world.hpp"

namespace physics_test {

inline DataMap record(const std::string& json) {
    DataValue v = Lirana::JsonUtils::getValueFromJson(json);
    EXPECT_TRUE(v.isMap()) << json;
    return v.asValueMap();
}

inline int fixtureCount(b2Body* body) {
    int n = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

// Queued work runs before each step, so whatever the last step queues is still waiting on return.
inline void stepSeconds(PhysicsWorld& world, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        world.runDeferredActions();
        world.step(1.0f / 60);
    }
}

// A current physics world and a fresh entity world for each test.
class PhysicsFixture : public testing::Test {
protected:
    void SetUp() override {
        world = PhysicsWorld::create();
        world->makeCurrent();
    }
    void TearDown() override {
        // The entity world is cleared while the physics world still exists.
        Quenda::World::cleanInstance();
        world = nullptr;
    }
    b2World& b2() { return world->getWorld(); }

    engine::RefPtr<PhysicsWorld> world;
};

}  // namespace physics_test
