/*
 * Checks what happens when the hero meets monsters, coins and buttons, and when a monster meets
 * the grinder. Most cases call the rule functions directly and compare the answer, the driver's
 * state and the player's totals before and after. Two tests let the hero fall on a monster or run
 * into a coin, so that the same rules are reached through contacts in the physics step, where
 * removing bodies has to wait until the step is over.
 */
#include "game/encounters/encounter_rules.hpp"

#include "behaviour/ai_component.hpp"
#include "game/components/button/button_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/decor/decor_component.hpp"
#include "game/encounters/passage_rules.hpp"
#include "game/encounters/pickup_rules.hpp"
#include "game/timing/frozen_timing.hpp"
#include "game/timing/timing_component.hpp"
#include "tests/game/encounters/encounter_fixture.hpp"

namespace {

using engine::RefPtr;
using EncounterRulesTest = encounter_test::EncounterFixture;

// A stomp answers 1 when it kills, 0 when the monster survives the hit and -1 when it does not
// count. Three hit points give 0, 0, 1. The rows that never kill answer only -1, which is why
// their hit points must be unchanged.
TEST_F(EncounterRulesTest, StompAnswersByHitPointsStompabilityAndState) {
    struct Case {
        const char* label;
        int hp;
        bool stompable;
        int state;
        // Its length also sets how many times the monster is stomped.
        std::vector<int> answers;
    };
    const Case cases[] = {
        {"one hit point", 1, true, GameDriver::STATE_NORMAL, {1}},
        {"three hit points", 3, true, GameDriver::STATE_NORMAL, {0, 0, 1}},
        {"not stompable", 1, false, GameDriver::STATE_NORMAL, {-1, -1}},
        {"outside normal play", 1, true, GameDriver::STATE_INITIAL, {-1}},
    };
    for (const Case& c : cases) {
        d->enterState(c.state);
        RefPtr<Quenda::Entity> m = monster(c.hp, c.stompable);
        // Score, kills and effects add up over the rows, so each row compares with its own
        // starting values.
        const int score = player->getScore(), kills = player->getKills(), effects = effectsOnTheMap();
        std::vector<int> answers;
        for (size_t i = 0; i < c.answers.size(); ++i) answers.push_back(EncounterRules::onStompingMonster(*d, m.get()));
        EXPECT_EQ(answers, c.answers) << c.label;
        const bool killed = c.answers.back() == 1;
        EXPECT_EQ(m->isDeleted(), killed) << c.label;
        // The 100 is the stomp score in the fixture's monster record.
        EXPECT_EQ(player->getScore(), score + (killed ? 100 : 0)) << c.label;
        EXPECT_EQ(player->getKills(), kills + (killed ? 1 : 0)) << c.label;
        EXPECT_EQ(effectsOnTheMap(), effects + (killed ? 1 : 0)) << c.label << ": the dying effect";
        if (killed) {
            EXPECT_EQ(EncounterRules::onStompingMonster(*d, m.get()), -1)
                << c.label << ": a dead monster is not stomped";
        } else {
            EXPECT_EQ(m->getComponent<MonsterComponent>()->getHp(), c.hp) << c.label << ": no hit taken";
        }
    }
    // The rows after the three-hit monster kill nothing, so its kill is still the last one.
    EXPECT_EQ(player->getLastKill().monsterName, "walker");
    EXPECT_TRUE(player->getLastKill().stomping);
}

TEST_F(EncounterRulesTest, FallingOnAMonsterKillsItInsideTheStepAndBouncesTheHero) {
    RefPtr<Quenda::Entity> m = monster(1);
    director.advance(0.5f);  // settled on the floor
    b2Body* hero = d->getHeroBody();
    // Placed straight above the monster at x = 8 and already falling, so the contact comes from
    // above.
    hero->SetTransform(b2Vec2(8, 3.5f), 0);
    hero->SetLinearVelocity(b2Vec2(0, -6));
    bool bounced = false;
    // At most 60 steps, ending early with the kill, so a miss fails the test instead of looping
    // for ever.
    for (int i = 0; i < 60 && !m->isDeleted(); ++i) director.step();
    ASSERT_TRUE(m->isDeleted());
    // The upward speed may come a step after the kill and then fades with gravity, so it is looked
    // for over ten steps.
    for (int i = 0; i < 10; ++i) {
        director.step();
        bounced = bounced || d->getHeroBody()->GetLinearVelocity().y > 5;
    }
    EXPECT_TRUE(bounced);
    EXPECT_EQ(player->getKills(), 1);
    EXPECT_EQ(player->getScore(), 100);
    EXPECT_EQ(effectsOnTheMap(), 1);
    director.advance(3.0f);
    EXPECT_EQ(effectsOnTheMap(), 0) << "removed when finished";
}

TEST_F(EncounterRulesTest, OnlyDeadlyArmsTouchTheHeroAndOnlyInNormalPlay) {
    RefPtr<Quenda::Entity> harmless = monster(1, true, 8, false);
    EncounterRules::onTouchingMonster(*d, harmless.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);

    // Stands 2 m from the first monster so that the two bodies do not overlap.
    RefPtr<Quenda::Entity> deadly = monster(1, true, 10, true);
    // The same monster is tried in both states, so the state alone makes the difference.
    d->enterState(GameDriver::STATE_INITIAL);
    EncounterRules::onTouchingMonster(*d, deadly.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_INITIAL);
    d->enterState(GameDriver::STATE_NORMAL);
    EncounterRules::onTouchingMonster(*d, deadly.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_TOUCHED);
}

TEST_F(EncounterRulesTest, ACoinTheHeroRunsIntoIsCaughtOnceInThePhysicsStep) {
    const int coins = player->getCoins(), score = player->getScore();
    // Read from the data index, so the test still holds when the coin's score is changed there.
    const int points = DataIndexManager::getInstance().getScores("coin");
    RefPtr<Quenda::Entity> c = coin(d->getHeroBody()->GetPosition() + b2Vec2(1.5f, 0));
    // Counted with the coin's body already in the world, hence one fewer at the end.
    const int bodies = d->getPhysicsWorld()->getWorld().GetBodyCount();
    d->go(MoveDirection::RIGHT);
    for (int i = 0; i < 60 && !c->isDeleted(); ++i) director.step();
    d->go(MoveDirection::NONE);
    // One more step lets the body go, as it cannot be destroyed during the step that caught the
    // coin.
    director.step();
    EXPECT_TRUE(c->isDeleted());
    EXPECT_EQ(player->getCoins(), coins + 3);
    EXPECT_EQ(player->getScore(), score + points);
    EXPECT_EQ(player->getPickupsCollected(PickupClass::Coin), 1);
    EXPECT_EQ(d->getPhysicsWorld()->getWorld().GetBodyCount(), bodies - 1) << "its body went after the step";

    // Called again for the same coin (a second fixture in the same step), nothing more is counted.
    PickupRules::onCatchGold(*d, c.get(), nullptr);
    EXPECT_EQ(player->getCoins(), coins + 3);
    EXPECT_EQ(player->getScore(), score + points);
}

TEST_F(EncounterRulesTest, TheEndGameButtonSendsTheHeroHomeOnceAndOnlyWhenSwitchedOn) {
    // These buttons have no body; the rules are given the entity directly.
    auto button = [&](const char* cls) { return entity(std::string(R"({"button": {"class": ")") + cls + R"("}})"); };
    RefPtr<Quenda::Entity> signal = button("Signal");
    PassageRules::onPressingButton(*d, signal.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);

    RefPtr<Quenda::Entity> off = button("EndGame");
    // An inactive EndGame button must be ignored just like a button of another class.
    off->getComponent<ButtonComponent>()->setActive(false);
    PassageRules::onPressingButton(*d, off.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);

    RefPtr<Quenda::Entity> end = button("EndGame");
    PassageRules::onPressingButton(*d, end.get());
    // Letting go does not undo the press: the hero is still departing.
    PassageRules::onReleasingButton(*d, end.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_DEPARTING);
    EXPECT_TRUE(end->getComponent<ButtonComponent>()->isDone());
}

// The bar is made by the first stomp, with 3 cells for the full hit points, and shows 2 and then
// 1. The third stomp kills a frozen monster, so the kill is recorded under Ice although it was a
// stomp.
TEST_F(EncounterRulesTest, StompsShowHitPointsOnTheHealthBarAndAFrozenKillCountsAsIce) {
    RefPtr<Quenda::Entity> m = monster(3);
    EXPECT_EQ(EncounterRules::onStompingMonster(*d, m.get()), 0);
    auto* decor = m->getComponent<DecorComponent>();
    ASSERT_NE(decor, nullptr) << "made for the bar";
    ASSERT_NE(decor->getDecor<HealthDecor>(), nullptr);
    EXPECT_EQ(decor->getDecor<HealthDecor>()->getCellCount(), 3);
    EXPECT_EQ(decor->getDecor<HealthDecor>()->getShownHP(), 2);
    EXPECT_EQ(EncounterRules::onStompingMonster(*d, m.get()), 0);
    EXPECT_EQ(decor->getDecor<HealthDecor>()->getShownHP(), 1);

    // Adding the timing is not enough by itself: the effect starts in the next step, and
    // isFrozen() is asserted only after it.
    TimingComponent::obtain(m.get())->addOrExtend<FrozenTiming>(5);
    director.step();  // the frozen effect begins
    ASSERT_TRUE(EncounterRules::isFrozen(m.get()));
    EXPECT_EQ(EncounterRules::onStompingMonster(*d, m.get()), 1);
    EXPECT_EQ(player->getLastKill().pickupClass, PickupClass::Ice);
}

TEST_F(EncounterRulesTest, ShieldAndInvisibilityDecideWhatATouchDoes) {
    struct Case {
        const char* label;
        bool deadly, shield, invisible, frozen;
        int state;
    };
    const Case cases[] = {
        {"deadly arms", true, false, false, false, GameDriver::STATE_TOUCHED},
        {"deadly arms, shielded", true, true, false, false, GameDriver::STATE_NORMAL},
        {"deadly arms, invisible", true, false, true, false, GameDriver::STATE_NORMAL},
        {"deadly arms, frozen monster", true, false, false, true, GameDriver::STATE_NORMAL},
        {"harmless arms", false, false, false, false, GameDriver::STATE_NORMAL},
    };
    DataComponent* flags = d->getHero()->getComponent<DataComponent>();
    // The hero may come without a data component, and the flags need one to be stored in.
    if (!flags) {
        d->getHero()->addComponent(DataComponent::create());
        flags = d->getHero()->getComponent<DataComponent>();
    }
    for (const Case& c : cases) {
        // The first row leaves the driver in the touched state, in which the later rows would
        // prove nothing.
        d->enterState(GameDriver::STATE_NORMAL);
        // Both flags are written for each row, so a shield from one does not carry over to the
        // next.
        flags->set("shield", DataValue(c.shield));
        flags->set("invisible", DataValue(c.invisible));
        RefPtr<Quenda::Entity> m = monster(1, true, 8, c.deadly);
        // Frozen directly through the AI component, so no step has to run before the touch.
        if (c.frozen) {
            m->addComponent(AiComponent::create());
            m->getComponent<AiComponent>()->freeze();
        }
        EncounterRules::onTouchingMonster(*d, m.get());
        EXPECT_EQ(d->getState(), c.state) << c.label;
    }
}

// The limit lies between 9 and 10 hit points: 9 is ground up and counted under Vacuum, 10 is
// refused and stays alive.
TEST_F(EncounterRulesTest, TheGrinderTakesOnlySmallMonsters) {
    RefPtr<Quenda::Entity> small = monster(9), big = monster(10, true, 12);
    EXPECT_TRUE(EncounterRules::onMonsterInGrinder(*d, small.get()));
    EXPECT_FALSE(EncounterRules::onMonsterInGrinder(*d, big.get()));
    EXPECT_TRUE(small->isDeleted());
    EXPECT_FALSE(big->isDeleted());
    EXPECT_EQ(player->getLastKill().pickupClass, PickupClass::Vacuum);
}

}  // namespace
