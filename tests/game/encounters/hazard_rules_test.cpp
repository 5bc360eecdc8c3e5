/*
 * Feeds contacts between hazards and bodies to the hazard rules and checks who is hurt, slowed,
 * killed or merely carried. Some tests call the rule directly with a tag and a begin or end flag,
 * which needs no simulation. Others place the hazard on the hero and step the world, so that real
 * contacts and the ground count take part. The outcome is read from the driver's state, the hero's
 * powers and the deleted marks of the entities.
 */
#include "game/encounters/hazard_rules.hpp"

#include "behaviour/ai_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/hazard/hazard_component.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/powers/power_component.hpp"
#include "game/timing/effect_timings.hpp"
#include "game/timing/timing_component.hpp"
#include "tests/game/encounters/encounter_fixture.hpp"

namespace {

using engine::RefPtr;

class HazardRulesTest : public encounter_test::EncounterFixture {
protected:
    // The default place is away from the hero, so the sensor takes part only when a test calls the
    // rule. Tests that want a real contact pass the hero's own position or one near it. `tags`
    // names the body parts the hazard acts on, not the hazard's own fixture tag.
    RefPtr<Quenda::Entity> hazard(const std::string& cls, const std::string& tags, bool persistent = true,
                                  bool fromMonster = false, const b2Vec2& at = b2Vec2(20, 2)) {
        const std::string json = R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "solidbox",
            "width": 1, "height": 1, "sensor": true, "tag": "Hazard", "catBits": "Monster",
            "maskBits": "Character|Monster"}]}}, "hazard": {"class": ")" +
                                 cls + R"(", "tags": ")" + tags + R"(", "persistent": )" +
                                 (persistent ? "true" : "false") + R"(, "fromMonster": )" +
                                 (fromMonster ? "true" : "false") + R"(}, "init": {"physics": {}}})";
        return entity(json, at);
    }
    DataComponent& flags() { return *d->getHero()->getComponent<DataComponent>(); }
    // Stands for a begin contact of the hero; `true` is the begin flag, and an end contact passes
    // false.
    void touch(Quenda::Entity* h, PhysicsTag tag = PhysicsTag::CharacterBody) {
        HazardRules::onTouchingHazard(*d, h, static_cast<int>(tag), true, BodyUserData::fromEntity(d->getHero()));
    }
};

// Each row pairs a hazard with a protection and the state expected after one touch. Protection
// depends on the hazard: the shield stops Fire but not Electric, and invisibility spares the hero
// a monster's fire but not a plain one.
TEST_F(HazardRulesTest, TheHeroIsHurtByClassUnlessProtected) {
    struct Case {
        const char* label;
        const char* cls;
        const char* tags;
        const char* flag;  // set on the hero, or none
        bool fromMonster, frozen;
        int state;
    };
    const int N = GameDriver::STATE_NORMAL, T = GameDriver::STATE_TOUCHED, B = GameDriver::STATE_BLOWN_UP;
    const Case cases[] = {
        {"fire", "Fire", "CharacterBody", nullptr, false, false, T},
        {"toxic", "Toxic", "CharacterBody", nullptr, false, false, T},
        {"fire, shielded", "Fire", "CharacterBody", "shield", false, false, N},
        {"fire, giant", "Fire", "CharacterBody", "giant", false, false, N},
        {"fire, invisible", "Fire", "CharacterBody", "invisible", false, false, T},
        {"spit, invisible", "Fire", "CharacterBody", "invisible", true, false, N},
        {"frozen blades", "Blades", "CharacterBody", nullptr, false, true, N},
        {"fire without the body's tag", "Fire", "Monster", nullptr, false, false, N},
        {"electric", "Electric", "CharacterBody", "shield", false, false, B},
        {"mine", "Mine", "CharacterBody", nullptr, false, false, B},
        {"no class", "None", "CharacterBody", nullptr, false, false, N},
    };
    for (const Case& c : cases) {
        // The row before may have left the hero touched or blown up, so each row starts again from
        // normal play.
        d->enterState(N);
        // All three flags are written in each row, which also clears the one set by the row
        // before. With "shield" they become true, false, false. A row without a flag stops at the
        // null check, before a string is built from the pointer.
        for (const char* f : {"shield", "giant", "invisible"})
            flags().set(f, DataValue(c.flag && std::string(c.flag) == f));
        RefPtr<Quenda::Entity> h = hazard(c.cls, c.tags, true, c.fromMonster);
        // Freezing acts through the AI component, which the built hazard lacks, so it is added
        // first.
        if (c.frozen) {
            h->addComponent(AiComponent::create());
            h->getComponent<AiComponent>()->freeze();
        }
        touch(h.get());
        EXPECT_EQ(d->getState(), c.state) << c.label;
        EXPECT_FALSE(h->isDeleted()) << c.label;
    }
}

TEST_F(HazardRulesTest, ShitSlowsTheHeroForThreeSecondsMergedWithItself) {
    RefPtr<Quenda::Entity> h = hazard("Shit", "CharacterFoot");
    touch(h.get(), PhysicsTag::CharacterFoot);
    touch(h.get(), PhysicsTag::CharacterFoot);
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
    // One touch adds a Speed and a JumpForce state. The second touch lengthens these two, so the
    // count is 2 and not 4.
    EXPECT_EQ(d->getHero()->getComponent<PowerComponent>()->getStateCount(), 2u) << "merged";
    // The second argument is the base value and the result is what the states make of it: 7
    // becomes 0 for speed, and 18 becomes 7.2 for the jump.
    EXPECT_FLOAT_EQ(d->getHeroPower(PowerClass::Speed, 7), 0);
    EXPECT_FLOAT_EQ(d->getHeroPower(PowerClass::JumpForce, 18), 18 * 0.4f);
    director.advance(6.1f);
    EXPECT_FLOAT_EQ(d->getHeroPower(PowerClass::Speed, 7), 7) << "two 3 s stays merged into 6 s";
}

// The hazard is built with persistent false, so the touch that kills the monster uses it up as
// well. The references held here keep both entities readable after they are deleted.
TEST_F(HazardRulesTest, ANonPersistentHazardKillsAMonsterAndGoesLeavingItsLeftover) {
    RefPtr<Quenda::Entity> m = monster(3);
    RefPtr<Quenda::Entity> h = hazard("Fire", "Monster", false);
    h->getComponent<HazardComponent>();
    HazardRules::onTouchingHazard(*d, h.get(), static_cast<int>(PhysicsTag::Monster), true,
                                  BodyUserData::fromEntity(m.get()));
    EXPECT_TRUE(m->isDeleted());
    EXPECT_TRUE(h->isDeleted());
    EXPECT_EQ(player->getKills(), 1);
    // An end contact, or a tag outside the set, does nothing.
    RefPtr<Quenda::Entity> keep = hazard("Fire", "Monster", false);
    HazardRules::onTouchingHazard(*d, keep.get(), static_cast<int>(PhysicsTag::Monster), false,
                                  BodyUserData::fromEntity(m.get()));
    touch(keep.get());
    EXPECT_FALSE(keep->isDeleted());
}

TEST_F(HazardRulesTest, AHazardThatSparesTheBodyIsAFloorThatBalancesWhenRetired) {
    b2Body* hero = d->getHeroBody();
    // The fire acts on monsters only, so the hero's contact with it is not harm but ground. It
    // sits 0.2 m below his centre to overlap him from the start.
    RefPtr<Quenda::Entity> floor = hazard("Fire", "Monster", true, false, hero->GetPosition() + b2Vec2(0, -0.2f));
    hero->SetAwake(true);  // a sleeping body meets no new static one
    director.step();
    director.step();
    const int ground = d->getControl().groundContacts;
    EXPECT_GE(ground, 2) << "the floor and the fire";
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
    // Removing the entity must take back exactly the one contact it added. A count left too high
    // would keep the hero grounded in the air, one too low would lose the real floor.
    d->removeEntity(floor.get());
    director.step();
    director.step();
    EXPECT_EQ(d->getControl().groundContacts, ground - 1);
}

// The fire is touched while the shield is on, so no new begin contact comes when it ends; the
// contact that already exists has to be judged again. After 0.3 s of the 0.5 s he is still unhurt,
// after 0.6 s he is hurt.
TEST_F(HazardRulesTest, WhenTheShieldEndsTheHeroStandingInFireIsHurtAtOnce) {
    TimingComponent::obtain(d->getHero())->createProtocol<ShieldTiming>(0.5f);
    director.step();
    ASSERT_TRUE(d->isHeroShielded());
    RefPtr<Quenda::Entity> fire = hazard("Fire", "CharacterBody", true, false, d->getHeroBody()->GetPosition());
    d->getHeroBody()->SetAwake(true);
    director.advance(0.3f);
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
    const int ground = d->getControl().groundContacts;
    director.advance(0.3f);
    EXPECT_EQ(d->getState(), GameDriver::STATE_TOUCHED);
    // Judging the contact again must not count it as ground a second time.
    EXPECT_EQ(d->getControl().groundContacts, ground) << "judged again for harm only";
}

}  // namespace
