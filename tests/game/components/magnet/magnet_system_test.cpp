#include "game/components/magnet/magnet_system.hpp"

#include <cmath>

#include "data/data_enums.hpp"
#include "game/components/magnet/magnet_component.hpp"
#include "tests/game/components/system_world_fixture.hpp"

namespace {

using engine::RefPtr;

constexpr int PICKUP = static_cast<int>(PhysicsBit::Pickup);
constexpr int MONSTER = static_cast<int>(PhysicsBit::Monster);

class MagnetSystemTest : public system_test::SystemWorld<MagnetSystem> {
protected:
    void SetUp() override {
        SystemWorld::SetUp();
        physics->getWorld().SetGravity(b2Vec2(0, 0));
    }
    // A static magnet at the origin pulling pickups.
    RefPtr<MagnetComponent> magnet(float distance, float force = 5) {
        RefPtr<MagnetComponent> m = MagnetComponent::create(force, distance, PICKUP);
        entity(body(b2_staticBody, b2Vec2(0, 0), 1), m);
        return m;
    }
    // The ray of index i (every 30 degrees, starting towards -x), at that distance.
    static b2Vec2 onRay(int i, float distance) {
        const float angle = float(i) * b2_pi / 6;
        return b2Vec2(-std::cos(angle) * distance, std::sin(angle) * distance);
    }
};

TEST_F(MagnetSystemTest, PullsDynamicBodiesOfItsMaskOnItsRaysWithinReachAndNothingElse) {
    magnet(4);
    b2Body* pulled = body(b2_dynamicBody, onRay(0, 3), PICKUP);
    b2Body* diagonal = body(b2_dynamicBody, onRay(4, 2), PICKUP);
    b2Body* fixed = body(b2_staticBody, onRay(3, 3), PICKUP);
    b2Body* monster = body(b2_dynamicBody, onRay(6, 3), MONSTER);
    // Between rays 0 and 1 at 3 m the rays pass 0.78 m and more from its centre.
    b2Body* between = body(b2_dynamicBody, onRay(0, 3) + b2Vec2(0, 0.78f), PICKUP, 0.2f);
    // On a ray, which reaches its edge, but with its centre out of reach.
    b2Body* far = body(b2_dynamicBody, onRay(9, 4.3f), PICKUP, 0.5f);
    frame();
    EXPECT_NEAR(pulled->GetLinearVelocity().x, 5, 1e-4);
    EXPECT_NEAR(pulled->GetLinearVelocity().y, 0, 1e-4);
    const b2Vec2 towards = -1.0f / 2 * onRay(4, 2);
    EXPECT_NEAR(diagonal->GetLinearVelocity().x, 5 * towards.x, 1e-4);
    EXPECT_NEAR(diagonal->GetLinearVelocity().y, 5 * towards.y, 1e-4);
    for (b2Body* untouched : {fixed, monster, between, far})
        EXPECT_EQ(untouched->GetLinearVelocity(), b2Vec2(0, 0)) << untouched->GetPosition().x;

    // Pulled frame after frame: 2.5 m in half a second.
    for (int i = 0; i < 29; ++i) frame();
    EXPECT_NEAR(pulled->GetPosition().x, -0.5f, 1e-3);
    EXPECT_NEAR(pulled->GetPosition().y, 0, 1e-3);
}

TEST_F(MagnetSystemTest, AReachUnderOneMetreOrAnInactiveMagnetPullsNothing) {
    RefPtr<MagnetComponent> hero = magnet(0.01f, 30);
    RefPtr<MagnetComponent> short_ = magnet(0.5f);
    b2Body* close = body(b2_dynamicBody, onRay(0, 0.4f), PICKUP, 0.1f);
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(close->GetLinearVelocity(), b2Vec2(0, 0));

    // The hero's power lengthens the reach; switched off, the magnet rests.
    hero->setDistance(2);
    hero->setActive(false);
    frame();
    EXPECT_EQ(close->GetLinearVelocity(), b2Vec2(0, 0));
    hero->setActive(true);
    frame();
    EXPECT_NEAR(close->GetLinearVelocity().x, 30, 1e-3);
}

TEST_F(MagnetSystemTest, ForceAndReachFromCodeAreCutToWhatABodyCanTake) {
    RefPtr<MagnetComponent> m = magnet(1e30f, 1e30f);
    b2Body* pulled = body(b2_dynamicBody, onRay(2, 50), PICKUP);
    frame();
    // As the system left it (a step holds any body under 2 m a step).
    world->update(system_test::FRAME);
    EXPECT_NEAR(pulled->GetLinearVelocity().Length(), MagnetSystem::MAX_FORCE, 1e-2);
    m->setForce(std::nanf(""));
    world->update(system_test::FRAME);
    EXPECT_TRUE(pulled->GetLinearVelocity().IsValid());
}

}  // namespace
