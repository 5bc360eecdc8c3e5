// Timed effects on the real driver: the timing system's place in the frame and the effects that need a level.
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "game/components/data/data_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/timing/effect_timings.hpp"
#include "game/timing/explosion_timing.hpp"
#include "game/timing/grinder_timing.hpp"
#include "game/timing/timing_component.hpp"
#include "tests/game/encounters/encounter_fixture.hpp"

namespace {

using engine::RefPtr;
using TimingSystemTest = encounter_test::EncounterFixture;

// The width of the hero's body fixture (its octagon).
float bodyWidth(b2Body* body) {
    // Other fixtures on the body are passed over, since their shapes would give a different width.
    // A body without the tagged fixture gives 0.
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (getFixtureTag(f) != static_cast<int>(PhysicsTag::CharacterBody)) continue;
        b2AABB box;
        // The identity transform measures the shape in the body's own frame, so the hero's place
        // and rotation do not affect the width.
        f->GetShape()->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
        return box.upperBound.x - box.lowerBound.x;
    }
    return 0;
}

TEST_F(TimingSystemTest, AnExplosionFuseEndsTwoSecondsAfterTheFrameItBegan) {
    RefPtr<Quenda::Entity> mine = entity(R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "circle",
        "radius": 0.4, "sensor": true, "tag": "Hazard", "catBits": "Pickup", "maskBits": "Bullet"}]}},
        "hazard": {"class": "Mine", "tags": "Bullet"}, "init": {"physics": {}}})",
                                         b2Vec2(25, 2));
    TimingComponent::obtain(mine.get())->createProtocol<ExplosionTiming>(2);
    director.step();  // begins
    // The two advances bracket the fuse: 1.95 s after the beginning is still short of 2, and
    // another 0.1 s makes 2.05.
    director.advance(1.95f);
    EXPECT_FALSE(mine->isDeleted());
    director.advance(0.1f);
    EXPECT_TRUE(mine->isDeleted()) << "the explosion rule took it";
}

TEST_F(TimingSystemTest, GiantRefitsTheHerosBodyBetweenStepsAndBackAndInvisibleFadesHim) {
    b2Body* hero = d->getHeroBody();
    // Taken before the effect begins, as the measure for both the growth to 1.5 times and the
    // return.
    const float normal = bodyWidth(hero);
    TimingComponent* t = TimingComponent::obtain(d->getHero());
    t->createProtocol<GiantTiming>(0.5f);
    t->createProtocol<InvisibleTiming>(0.5f);
    // The first step begins both effects. They are then far from their half second, so the checks
    // see them in force.
    director.step();
    director.step();
    EXPECT_TRUE(d->isHeroGiant());
    EXPECT_NEAR(bodyWidth(hero), normal * 1.5f, 0.01f);
    for (b2Fixture* f = hero->GetFixtureList(); f; f = f->GetNext()) EXPECT_EQ(f->GetFilterData().maskBits, 13);
    EXPECT_TRUE(d->isHeroInvisible());
    // Outlasts the 0.5 s of both effects, so the flags and the width must be back.
    director.advance(0.6f);
    EXPECT_FALSE(d->isHeroGiant());
    EXPECT_FALSE(d->isHeroInvisible());
    EXPECT_NEAR(bodyWidth(hero), normal, 0.01f);
    // Growing and shrinking must not have thrown the driver out of its normal state.
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
}

TEST_F(TimingSystemTest, AGrinderPullsMonstersInReachTowardsItAtItsForce) {
    RefPtr<Quenda::Entity> vacuum =
        entity(R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "circle", "radius": 0.3,
        "sensor": true, "tag": "Grinder", "catBits": "Pickup", "maskBits": "Monster"}]}},
        "data": {"data": {"vacuum.force": 4}}, "init": {"physics": {}}})",
               b2Vec2(12, 1.5f));
    // With the grinder at x = 12, these stand 4 m and 13 m away, one on each side of the 10 m
    // reach. Both are to its right, so a pull shows as a negative x velocity.
    RefPtr<Quenda::Entity> near = monster(10, true, 16), far = monster(10, true, 25);
    TimingComponent::obtain(vacuum.get())->createProtocol<GrinderTiming>(5);
    // The force comes from the entity's "vacuum.force" data and is known before the first step.
    EXPECT_FLOAT_EQ(vacuum->getComponent<TimingComponent>()->getProtocol<GrinderTiming>()->getForce(), 4);
    // Pulls come every quarter second, so 0.3 s holds the first and stops short of a second at 0.5
    // s.
    director.advance(0.3f);  // one quarter-second pull
    EXPECT_LT(bodyOf(near.get())->GetLinearVelocity().x, -2.0f) << "towards the grinder";
    EXPECT_NEAR(bodyOf(far.get())->GetLinearVelocity().x, 0, 0.1f) << "beyond 10 m";
}

}  // namespace
