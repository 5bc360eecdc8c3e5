// The roads of the encounters demo level, played on the real driver with the hero's commands.
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>
#include <functional>

#include "game/components/data/data_component.hpp"
#include "game/physics/physics_component.hpp"
#include "progression/player_manager.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace {

using engine::RefPtr;

// A fresh map is entered for each test and the hero is then steered through the driver alone.
// Progress is read back from his body, the driver's state, the player's counters and the names
// collected in `found`.
class EncounterScenarioTest : public level_test::LevelFixture {
protected:
    // The base fixture has to be up before the map is loaded. Two seconds are played first, and
    // only then is the driver required to be in STATE_NORMAL. A fatal failure here keeps the test
    // body from running, so `d` and `player` are set wherever a test uses them.
    void SetUp() override {
        LevelFixture::SetUp();
        MapLayer::setBackgroundPrefix("babyland/meadow/");
        std::string error;
        auto map = engine::TMXTiledMap::create("Maps/encounters.tmx", &error);
        ASSERT_TRUE(map) << error;
        layer = MapLayer::create(map, engine::Vec2(144, 960), "Maps/encounters.tmx");
        ASSERT_TRUE(layer);
        enter();
        director.advance(2.0f);
        d = driver();
        ASSERT_EQ(d->getState(), GameDriver::STATE_NORMAL);
        player = PlayerManager::getInstance();
        player->addObjectFoundListener([this](const ObjectFoundEvent& e) { found.push_back(e.objectName); });
    }
    float heroX() const { return d->getHeroBody()->GetPosition().x; }
    // Frames until `done` holds (true) or the limit passes (false).
    bool until(const std::function<bool()>& done, int frames = 1200) {
        // The condition is checked before each step, so one that already holds costs no frame, and
        // once more after the last step.
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            director.step();
        }
        return done();
    }
    void jump() {
        // The press must last through a step, as a release in the same frame would leave no step
        // with the button held.
        d->jump(true);
        director.step();
        d->jump(false);
    }
    // Runs right from the start and jumps at 8 m onto the walker standing at 13.5 m.
    void stompTheWalker() {
        // The command to run stays in force after the return, so callers just wait for the next
        // position.
        d->go(MoveDirection::RIGHT);
        ASSERT_TRUE(until([&] { return heroX() >= 8.0f; }));
        jump();
        ASSERT_TRUE(until([&] { return player->getKills() == 1; }, 90)) << "the walker stomped";
    }

    GameDriver* d = nullptr;
    PlayerManager* player = nullptr;
    std::vector<std::string> found;
};

TEST_F(EncounterScenarioTest, StompThenCoinsAndASpeedPowerThatWearsOff) {
    stompTheWalker();
    bool bounced = false;
    // The upward speed soon fades, so it is sampled over 20 frames and one hit is enough.
    for (int i = 0; i < 20; ++i, director.step()) bounced = bounced || d->getHeroBody()->GetLinearVelocity().y > 5;
    EXPECT_TRUE(bounced);
    // Read after the stomp, so the later comparison covers only what is gained on the way to 27 m.
    const int score = player->getScore();
    ASSERT_TRUE(until([&] { return heroX() >= 27; }));
    EXPECT_EQ(player->getCoins(), 5);
    EXPECT_GT(player->getScore(), score);
    director.step();
    EXPECT_FLOAT_EQ(d->getHeroBody()->GetLinearVelocity().x, 14) << "the speed power";
    // He waits standing still, or he would run on towards the spikes while the power runs out.
    d->go(MoveDirection::NONE);
    director.advance(5.0f);
    d->go(MoveDirection::RIGHT);
    director.step();
    director.step();
    EXPECT_FLOAT_EQ(d->getHeroBody()->GetLinearVelocity().x, 7) << "worn off";
}

TEST_F(EncounterScenarioTest, DyingOnSpikesRespawnsAtTheLastRevivePoint) {
    stompTheWalker();
    const int lives = player->getLives();
    ASSERT_TRUE(until([&] { return d->getState() == GameDriver::STATE_TOUCHED; }));
    // Without this he would run on from the pole after respawning and miss the 0.1 m tolerance.
    d->go(MoveDirection::NONE);
    ASSERT_TRUE(until([&] { return d->getState() == GameDriver::STATE_NORMAL; }, 400));
    EXPECT_EQ(player->getLives(), lives - 1);
    EXPECT_NEAR(heroX(), 40.5f, 0.1f) << "the second pole";
}

TEST_F(EncounterScenarioTest, ThePortalSendsTheHeroOnAndAButtonOpensTheDoorHeWalksThrough) {
    stompTheWalker();
    ASSERT_TRUE(until([&] { return heroX() >= 41.0f; }));
    jump();  // over the spikes
    // Both states are awaited in turn: the hero is still in STATE_NORMAL here, so waiting for that
    // alone would return before the portal is reached.
    ASSERT_TRUE(until([&] { return d->getState() == GameDriver::STATE_TELEPORTED; }, 300));
    ASSERT_TRUE(until([&] { return d->getState() == GameDriver::STATE_NORMAL; }, 300));
    EXPECT_GT(heroX(), 66.0f) << "beside the exit portal";
    EXPECT_LT(heroX(), 69.0f);
    EXPECT_EQ(std::count(found.begin(), found.end(), "portal"), 1);

    Quenda::Entity* door = d->getEntityByName("door");
    ASSERT_NE(door, nullptr);
    d->go(MoveDirection::RIGHT);
    ASSERT_TRUE(until([&] { return heroX() >= 78.0f; }, 600)) << "through the door, stopped at " << heroX();
    EXPECT_EQ(std::count(found.begin(), found.end(), "door"), 1);
    b2Fixture* f = door->getComponent<PhysicsComponent>()->getBody()->GetFixtureList();
    ASSERT_NE(f, nullptr);
    // A closed door is a solid polygon; chains show that it was opened, not just passed.
    EXPECT_EQ(f->GetType(), b2Shape::e_chain);
}

}  // namespace
