#include "game/encounters/encounter_rules.hpp"

#include <box2d/b2_body.h>

#include <cstdio>

#include "data/data_index_manager.hpp"
#include "data/json_utils.hpp"
#include "engine/fx/particle_system.hpp"
#include "game/components/button/button_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/physics_component.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace {

using engine::RefPtr;
using level_test::LevelFixture;
using level_test::tmx;

// A floor along the bottom, the hero standing on it at x = 3 m.
const char* const LEVEL = R"( <objectgroup name="Platforms">
  <object id="1" x="0" y="528" width="1440" height="48"/>
 </objectgroup>
 <objectgroup name="Entities">
  <object id="2" name="character" x="144" y="432" width="48" height="48"/>
 </objectgroup>
)";

class EncounterRulesTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        ASSERT_TRUE(build(tmx(30, 12, {}, LEVEL)));
        enter();
        director.advance(2.0f);  // past the entrance
        d = driver();
        ASSERT_EQ(d->getState(), GameDriver::STATE_NORMAL);
        player = PlayerManager::getInstance();
    }
    // Built from the record; a body is put at `at` (metres), as the level puts a map object's.
    RefPtr<Quenda::Entity> entity(const std::string& json, const b2Vec2& at = b2Vec2(0, 0)) {
        DataValue record = Lirana::JsonUtils::getValueFromJson(json);
        EXPECT_TRUE(record.isMap()) << json;
        RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(record.asValueMap());
        if (PhysicsComponent* physics = e ? e->getComponent<PhysicsComponent>() : nullptr) {
            physics->getBody()->SetTransform(at, 0);
            physics->getBody()->SetAwake(true);
        }
        return e;
    }
    // A walking box on the floor at x metres.
    RefPtr<Quenda::Entity> monster(int hp, bool stompable = true, float x = 8, bool deadlyArms = true) {
        char json[768];
        std::snprintf(json, sizeof json, R"({"physics": {"body": {"type": "dynamic", "fixedRotation": true,
            "fixtures": [{"kind": "solidbox", "width": 1, "height": 1, "density": 1,
            "tag": "Monster", "catBits": "Monster", "maskBits": "Platform|Character"}]}},
            "monster": {"name": "walker", "hp": %d, "stompable": %s, "deadlyArms": %s,
                        "scoring": {"stomp": 100}}, "init": {"physics": {}}})",
                      hp, stompable ? "true" : "false", deadlyArms ? "true" : "false");
        return entity(json, b2Vec2(x, 1.5f));
    }
    RefPtr<Quenda::Entity> coin(const b2Vec2& at, const char* pickupClass = "Coin") {
        char json[512];
        std::snprintf(
            json, sizeof json,
            R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "circle", "radius": 0.3, "sensor": true, "tag": "Gold", "catBits": "Pickup",
            "maskBits": "Character"}]}}, "pickup": {"class": "%s", "value": 3}, "init": {"physics": {}}})",
            pickupClass);
        return entity(json, at);
    }
    int effectsOnTheMap() const {
        int n = 0;
        for (const auto& child : layer->getChildren())
            n += dynamic_cast<engine::ParticleSystem*>(child.get()) != nullptr;
        return n;
    }
    b2Body* bodyOf(Quenda::Entity* e) const { return e->getComponent<PhysicsComponent>()->getBody(); }

    GameDriver* d = nullptr;
    PlayerManager* player = nullptr;
};

TEST_F(EncounterRulesTest, StompAnswersByHitPointsStompabilityAndState) {
    struct Case {
        const char* label;
        int hp;
        bool stompable;
        int state;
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
        const int score = player->getScore(), kills = player->getKills(), effects = effectsOnTheMap();
        std::vector<int> answers;
        for (size_t i = 0; i < c.answers.size(); ++i) answers.push_back(EncounterRules::onStompingMonster(*d, m.get()));
        EXPECT_EQ(answers, c.answers) << c.label;
        const bool killed = c.answers.back() == 1;
        EXPECT_EQ(m->isDeleted(), killed) << c.label;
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
    EXPECT_EQ(player->getLastKill().monsterName, "walker");
    EXPECT_TRUE(player->getLastKill().stomping);
}

TEST_F(EncounterRulesTest, FallingOnAMonsterKillsItInsideTheStepAndBouncesTheHero) {
    RefPtr<Quenda::Entity> m = monster(1);
    director.advance(0.5f);  // settled on the floor
    b2Body* hero = d->getHeroBody();
    hero->SetTransform(b2Vec2(8, 3.5f), 0);
    hero->SetLinearVelocity(b2Vec2(0, -6));
    bool bounced = false;
    for (int i = 0; i < 60 && !m->isDeleted(); ++i) director.step();
    ASSERT_TRUE(m->isDeleted());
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

    RefPtr<Quenda::Entity> deadly = monster(1, true, 10, true);
    d->enterState(GameDriver::STATE_INITIAL);
    EncounterRules::onTouchingMonster(*d, deadly.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_INITIAL);
    d->enterState(GameDriver::STATE_NORMAL);
    EncounterRules::onTouchingMonster(*d, deadly.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_TOUCHED);
}

TEST_F(EncounterRulesTest, ACoinTheHeroRunsIntoIsCaughtOnceInThePhysicsStep) {
    const int coins = player->getCoins(), score = player->getScore();
    const int points = DataIndexManager::getInstance().getScores("coin");
    RefPtr<Quenda::Entity> c = coin(d->getHeroBody()->GetPosition() + b2Vec2(1.5f, 0));
    const int bodies = d->getPhysicsWorld()->getWorld().GetBodyCount();
    d->go(MoveDirection::RIGHT);
    for (int i = 0; i < 60 && !c->isDeleted(); ++i) director.step();
    d->go(MoveDirection::NONE);
    director.step();
    EXPECT_TRUE(c->isDeleted());
    EXPECT_EQ(player->getCoins(), coins + 3);
    EXPECT_EQ(player->getScore(), score + points);
    EXPECT_EQ(player->getPickupsCollected(PickupClass::Coin), 1);
    EXPECT_EQ(d->getPhysicsWorld()->getWorld().GetBodyCount(), bodies - 1) << "its body went after the step";

    // Called again for the same coin (a second fixture in the same step), nothing more is counted.
    EncounterRules::onCatchGold(*d, c.get(), nullptr);
    EXPECT_EQ(player->getCoins(), coins + 3);
    EXPECT_EQ(player->getScore(), score + points);
}

TEST_F(EncounterRulesTest, PickupsOfOtherClassesStayUntilTheirEffectsExist) {
    RefPtr<Quenda::Entity> shuriken = coin(b2Vec2(20, 3), "Shuriken");
    const int shurikens = player->getShurikens();
    EncounterRules::onCatchGold(*d, shuriken.get(), bodyOf(shuriken.get()));
    EXPECT_FALSE(shuriken->isDeleted());
    EXPECT_EQ(player->getShurikens(), shurikens);
}

TEST_F(EncounterRulesTest, TheEndGameButtonSendsTheHeroHomeOnceAndOnlyWhenSwitchedOn) {
    auto button = [&](const char* cls) { return entity(std::string(R"({"button": {"class": ")") + cls + R"("}})"); };
    RefPtr<Quenda::Entity> signal = button("Signal");
    EncounterRules::onPressingButton(*d, signal.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);

    RefPtr<Quenda::Entity> off = button("EndGame");
    off->getComponent<ButtonComponent>()->setActive(false);
    EncounterRules::onPressingButton(*d, off.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);

    RefPtr<Quenda::Entity> end = button("EndGame");
    EncounterRules::onPressingButton(*d, end.get());
    EncounterRules::onReleasingButton(*d, end.get());
    EXPECT_EQ(d->getState(), GameDriver::STATE_DEPARTING);
    EXPECT_TRUE(end->getComponent<ButtonComponent>()->isDone());
}

}  // namespace
