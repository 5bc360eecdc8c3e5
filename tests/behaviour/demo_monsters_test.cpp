// The demo pack's scripted monsters in a level of the real driver: each does what it is there to show.
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>

#include "data/data_enums.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/encounters/encounter_rules.hpp"
#include "game/physics/body_user_data.hpp"
#include "quenda/world.hpp"
#include "tests/behaviour/behaviour_fixture.hpp"

namespace {

using behaviour_test::BehaviourFixture;
using engine::RefPtr;

class DemoMonstersTest : public BehaviourFixture {
protected:
    // The pack's prototype, placed as the level places a map object.
    RefPtr<Quenda::Entity> place(const std::string& prototype, const b2Vec2& at, const std::string& instance = "") {
        // The factory gets a bare pointer into this record, so it has to live until the call
        // returns. Without instance text the pointer is null, not an empty map.
        DataValue record = behaviour_test::parameters(instance.empty() ? "{}" : instance);
        RefPtr<Quenda::Entity> e =
            EntityFactory::createFromPrototype(prototype, instance.empty() ? nullptr : &record.asValueMap());
        // An ASSERT can't be used in a function that returns a value, so a failure is recorded
        // here and the caller gets null.
        EXPECT_TRUE(e) << prototype;
        if (!e) return nullptr;
        layer->addChild(RefPtr<engine::Node>(e->getComponent<RenderComponent>()->getNode()), 4);
        d->adjustPosition(e.get(), at);
        return e;
    }
    // Bodies with a fixture of the tag, newest first.
    std::vector<b2Body*> bodiesTagged(PhysicsTag tag) const {
        std::vector<b2Body*> out;
        for (b2Body* b = d->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                if (getFixtureTag(f) == static_cast<int>(tag)) {
                    out.push_back(b);
                    // One matching fixture is enough: a body with several of them is listed once.
                    break;
                }
        return out;
    }
};

TEST_F(DemoMonstersTest, TheWalkerTurnsAtItsLedgeAndStaysOnItsFloor) {
    // The floor ends at 576 pixels, which is 12 m at 48 pixels a metre and the limit for the
    // walker below.
    play(R"(  <object id="1" x="0" y="528" width="576" height="48"/>
)");
    RefPtr<Quenda::Entity> w = place("walker-doll", b2Vec2(9, 1.5f));
    float high = 0;
    for (int i = 0; i < 60 * 4; ++i) {
        director.step();
        // The farthest point reached is kept, because the last position alone can't tell a walker
        // that turned from one that never got far.
        high = std::max(high, bodyOf(w.get())->GetPosition().x);
    }
    EXPECT_TRUE(flipped(w.get()));
    EXPECT_LT(bodyOf(w.get())->GetPosition().x, high - 1) << "on its way back";
    EXPECT_LT(high, 12.0f);
    EXPECT_NEAR(bodyOf(w.get())->GetPosition().y, 1.45f, 0.1f);
}

TEST_F(DemoMonstersTest, TheJumperHopsWithinTheRangeItsMapObjectGives) {
    play();
    // The range is relative to the place: -1 to 1 around x = 14 gives 13 to 15 m. The limits below
    // allow 0.3 m more on each side, 12.7 to 15.3.
    RefPtr<Quenda::Entity> j = place("jumper", b2Vec2(14, 1.5f), R"({"ai.range.minX": "-1", "ai.range.maxX": "1"})");
    float low = 14, high = 14, top = 0;
    for (int i = 0; i < 60 * 6; ++i) {
        director.step();
        const b2Vec2 p = bodyOf(j.get())->GetPosition();
        low = std::min(low, p.x);
        high = std::max(high, p.x);
        top = std::max(top, p.y);
    }
    EXPECT_GT(top, 2.5f) << "it left the ground";
    EXPECT_GT(low, 12.7f);
    EXPECT_LT(high, 15.3f);
    EXPECT_LT(high - low, 2.6f);
    EXPECT_GT(high - low, 1.5f) << "it patrols";
}

TEST_F(DemoMonstersTest, TheShooterTurnsToTheHeroAndSpitsAtIt) {
    play();
    RefPtr<Quenda::Entity> s = place("shooter", b2Vec2(10, 1.5f));
    size_t spits = 0;
    bool attacked = false;
    // Stops at the first spit, so that exactly one exists and its age can be counted from here.
    for (int i = 0; i < 60 * 3 && !spits; ++i) {
        director.step();
        spits = bodiesTagged(PhysicsTag::Hazard).size();
        AnimationState* state = s->getComponent<AnimationComponent>()->getCurrent();
        // Looked at in every step and remembered, since the attack state may be over by the time
        // the loop ends.
        attacked = attacked || (state && state->getName() == "attack");
    }
    EXPECT_TRUE(flipped(s.get())) << "facing the hero, behind it at first";
    // Fatal when it fails, because front() of an empty list below would be undefined.
    ASSERT_EQ(spits, 1u);
    EXPECT_TRUE(attacked);
    b2Body* spit = bodiesTagged(PhysicsTag::Hazard).front();
    // This reference keeps the entity readable after the level has dropped it, which the
    // isDeleted() checks rely on.
    RefPtr<Quenda::Entity> spitEntity(BodyUserData::of(spit).getEntity());
    ASSERT_NE(spitEntity, nullptr);
    director.step(10);
    EXPECT_LT(spit->GetLinearVelocity().x, -2.0f) << "towards the hero";
    EXPECT_LT(spit->GetPosition().x, 9.3f);
    // It goes by itself 2.5 s after it was spat, unless it met the hero first.
    director.advance(2.0f);
    // A spit that met the hero may be gone early, and then the driver has left its normal state.
    EXPECT_TRUE(!spitEntity->isDeleted() || d->getState() != GameDriver::STATE_NORMAL) << "still flying at 2.2 s";
    director.advance(0.4f);
    // 10 steps, 2 s and 0.4 s make about 2.57 s, just past the 2.5 s of its life.
    EXPECT_TRUE(spitEntity->isDeleted()) << "expired";
}

TEST_F(DemoMonstersTest, TheFlyerClosesOnTheHeroAndAStompTurnsItIntoAFallingHusk) {
    play();
    RefPtr<Quenda::Entity> f = place("flyer", b2Vec2(9, 5));
    // Reads both bodies anew at each call, so the same lambda gives the distance before and after
    // the flight.
    auto distance = [&] { return (bodyOf(f.get())->GetPosition() - d->getHeroBody()->GetPosition()).Length(); };
    const float start = distance();
    director.advance(2);
    EXPECT_LT(distance(), start - 2) << "it came closer";
    // Counts every entity ever made, so the flyer's removal can't cancel out the husk's creation.
    const uint64_t made = d->getEntityWorld()->getEntityManager()->getTotalCreated();
    // The rule is called directly, so the test needn't steer the hero into a real landing on the
    // flyer.
    EXPECT_EQ(EncounterRules::onStompingMonster(*d, f.get()), -1) << "not stompable: the hero lands on it";
    director.step(2);
    EXPECT_TRUE(f->isDeleted());
    EXPECT_EQ(d->getEntityWorld()->getEntityManager()->getTotalCreated(), made + 1) << "its husk";
    // Counted while the husk is in the layer, so that one child fewer later on means the husk has
    // left.
    const size_t children = layer->getChildrenCount();
    director.advance(2);
    EXPECT_EQ(layer->getChildrenCount(), children - 1) << "the husk removed itself";
}

}  // namespace
