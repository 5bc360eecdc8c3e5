/*
 * Tests the turning planet on which levels are picked: first its angle arithmetic, through static
 * functions that need no scene, then whole screens built by PlanetSceneTest. A screen test sets
 * unlocked counts, best eggs and the stored world before openScene(), because the world and pin
 * shown at opening depend on them. It then sends touches or button presses and moves the
 * hand-driven clock on, so that turns and transitions finish without real waiting. Level data,
 * settings, the frame cache and the key handler live outside the screen, so the fixture prepares
 * them and clears up around each test.
 */
#include "screens/levels/planet.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/encrypted_user_default.hpp"
#include "data/sound_driver.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"
#include "screens/levels/level_scene.hpp"
#include "tests/progression/progression_fixture.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::Vec2;

TEST(PlanetSnap, RotationsSettleOnTheNearestPinWithATurnAsLongAsTheOneMade) {
    // The planet turns against the order of its pins, so pin i rests at minus i steps. With 8 pins
    // a step is 45 degrees: 30 goes on to 45, a turn of 15, and 45 is minus one step, which wraps
    // to pin 7. An exact half step goes away from zero: with 4 pins, 45 goes to 90 and -45 to -90.
    // A single pin has a step of 360, so 170 goes back to 0.
    const struct {
        int n;
        float rotation;
        int index;
        float turn;  // degrees the snap turns
    } cases[] = {
        {8, 30, 7, 15}, {8, 20, 0, -20},  {8, 700, 0, 20}, {8, -30, 1, -15},
        {4, 45, 3, 45}, {4, -45, 1, -45}, {4, 0, 0, 0},    {1, 170, 0, -170},
    };
    for (const auto& c : cases) {
        const Planet::Snap snap = Planet::snapOf(c.rotation, c.n);
        EXPECT_EQ(snap.index, c.index) << c.n << " " << c.rotation;
        // The settled rotation keeps its whole turns: 700 settles at 720 and not at 0, otherwise
        // the planet would visibly unwind.
        EXPECT_NEAR(snap.rotation - c.rotation, c.turn, 1e-3) << c.n << " " << c.rotation;
    }
    // 700 settles on 360's pin after a 20 degree turn: half a second, not four.
    EXPECT_FLOAT_EQ(Planet::snapSeconds(Planet::snapOf(700, 8).rotation - 700), 0.5f);
    // A rotation that is not a number, or a count of zero pins, still has to give a usable index,
    // which is 0.
    EXPECT_EQ(Planet::snapOf(NAN, 8).index, 0);
    EXPECT_EQ(Planet::snapOf(10, 0).index, 0);

    // Seven pins sit at fractional steps: turning to each, or near it, settles on that pin.
    const float step = 360.0f / 7;
    // An offset of 0.45 of a step stays just inside the half step at which the neighbouring pin
    // takes over. Pin 2, for example, rests at about -102.9 and is tried from about -126.0 to
    // -79.7.
    for (int i = 0; i < 7; ++i)
        for (float off : {-step * 0.45f, 0.0f, step * 0.45f}) {
            const float r = -float(i) * step + off;
            const Planet::Snap snap = Planet::snapOf(r, 7);
            EXPECT_EQ(snap.index, i) << i << " " << off;
            EXPECT_NEAR(snap.rotation, -float(i) * step, 1e-3) << i << " " << off;
            EXPECT_EQ(Planet::snapOf(r + 360, 7).index, i) << i << " " << off << " a turn later";
        }
}

// The two arguments are the old and the new angle in radians, and the result is the short way
// between them in degrees. From 170 to -170 the plain difference is -340; a whole turn added makes
// it 20.
TEST(PlanetSnap, AngleStepsWrapAcrossTheSeam) {
    const float deg = 3.14159265f / 180;
    EXPECT_NEAR(Planet::stepDegrees(170 * deg, -170 * deg), 20, 1e-3);
    EXPECT_NEAR(Planet::stepDegrees(-170 * deg, 170 * deg), -20, 1e-3);
    EXPECT_NEAR(Planet::stepDegrees(10 * deg, 40 * deg), 30, 1e-3);
}

// The selection on a small catalogue: babyland's 8 levels open up to a count, steampunk behind 20
// of its eggs, a seasonal world and a hidden one; pin pictures of their own so frames can be told.
class PlanetSceneTest : public progression_test::ProgressionTest {
protected:
    static constexpr const char* WORLDS = R"({"worlds": [
        {"id": "babyland", "name": "Babyland", "levelpin": "pin", "unlock": ["steampunk"], "minEggs": 20,
         "levels": ["lev1", "lev2", "lev3", "lev4", "lev5", "lev6", "lev7", "lev8"]},
        {"id": "steampunk", "name": "Steampunk", "levelpin": "pin", "locked": true, "levels": ["lev9", "lev10"]},
        {"id": "hideout", "name": "Hideout", "hidden": true, "levels": ["lev30"]},
        {"id": "noel", "name": "Noel", "levelpin": "pin", "levels": ["lev21", "lev22"]}]})";

    void SetUp() override {
        // The catalogue goes in before start(), so that the worlds the tests look up are these
        // four.
        content("worlds.edt", WORLDS);
        start();
        // The settings store outlives a test: start each one with no world stored.
        EncryptedUserDefault::setString(LevelScene::CURRENT_WORLD_KEY, "");
        Lirana::VisibleView::init(960, 640, 1);
        Lirana::BackKeyUtils::attachToNotification();
        // Widths of 40, 44 and 48 go with three separate frames, cached under the names that
        // frameOf() looks up.
        int width = 40;
        for (const char* state : {"normal", "visited", "active"}) {
            const std::string name = std::string("pin-") + state + ".png";
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(testing_support::solidTexture(width, 64, engine::Color4B::WHITE),
                                            engine::Rect(0, 0, float(width), 64)),
                name);
            width += 4;
        }
    }
    void TearDown() override {
        // The screen leaves the tree before the key handler, frame cache and sound driver are
        // freed; the base fixture is torn down last.
        director.scene()->removeAllChildren();
        Lirana::BackKeyUtils::freeInstance();
        engine::SpriteFrameCache::freeInstance();
        SoundDriver::freeInstance();
        ProgressionTest::TearDown();
    }
    // Finds a pin's state by comparing its frame with the three cached in SetUp(). A null or
    // non-sprite node gives "none", as dynamic_cast yields null for both.
    static std::string frameOf(engine::Node* pin) {
        auto sprite = dynamic_cast<engine::Sprite*>(pin);
        if (!sprite) return "none";
        for (const char* state : {"normal", "visited", "active"})
            if (sprite->getSpriteFrame() ==
                engine::SpriteFrameCache::getInstance().getSpriteFrameByName(std::string("pin-") + state + ".png"))
                return state;
        return "other";
    }
    // The selection open and settled after its entry.
    LevelScene& openScene() {
        scene = LevelScene::create(false);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return a reference.
        EXPECT_TRUE(scene);
        director.scene()->addChild(scene);
        director.advance(1.1f);
        return *scene;
    }
    // The point lies on the pin's middle line, 38 above its lower edge, and is converted through
    // the planet's present rotation. It has to be computed again after the planet turns.
    static Vec2 pinPlace(Planet& planet, int index) {
        engine::Node* pin = planet.getPin(index);
        return pin->convertToWorldSpace(Vec2(pin->getContentSize().width / 2, 38));
    }
    static Vec2 centreOf(Planet& planet) {
        return planet.convertToWorldSpace(Vec2(planet.getContentSize().width / 2, planet.getContentSize().height / 2));
    }

    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    // Holds the scene even after a test takes it out of the tree. Members are destroyed in reverse
    // order, so this one is released before the injector and the director.
    engine::RefPtr<LevelScene> scene;
};

// "Visited" here means unlocked, not won: lev4 has no eggs but lies within the count of 4, so it
// shows that frame, while lev5 to lev8 stay "normal". Turning to lev2, index 1 of 8, gives -45
// degrees.
TEST_F(PlanetSceneTest, PinsShowTheirStateAndBestEggs) {
    WorldProperty* baby = world("babyland");
    baby->setUnlockedLevelCount(4);
    const int eggs[] = {3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) baby->getLevels()[size_t(i)]->getProgress().bestEggs = eggs[i];
    engine::RefPtr<Planet> planet = Planet::create(baby, {}, {});
    ASSERT_TRUE(planet);
    planet->turnToLevel(level("babyland", "lev2"));
    const char* frames[] = {"visited", "active", "visited", "visited", "normal", "normal", "normal", "normal"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(frameOf(planet->getPin(i)), frames[i]) << i;
    EXPECT_NEAR(planet->getRotation(), -45, 1e-4);
    EXPECT_TRUE(planet->getHighlight()->isVisible());
    EXPECT_EQ(planet->getHighlight()->getPosition(), planet->getPin(1)->getPosition());

    // Opacity of the left, middle and right egg for 3, 2, 1 and 0 best eggs (0: hidden).
    const int opacity[4][3] = {{255, 255, 255}, {255, 255, 64}, {255, 64, 64}, {0, 0, 0}};
    for (int i = 0; i < 4; ++i)
        for (int e = 0; e < 3; ++e) {
            engine::Node* egg = planet->getPin(i)->getChildByName("egg" + std::to_string(e));
            ASSERT_NE(egg, nullptr);
            // An egg that is not visible counts as 0 whatever its opacity, so one table covers
            // both ways of not showing it. Earned eggs are at 255 and the rest at 64, unless there
            // are none at all.
            const int shown = egg->isVisible() ? egg->getOpacity() : 0;
            EXPECT_EQ(shown, opacity[i][e]) << eggs[i] << " eggs, egg " << e;
        }
    EXPECT_EQ(planet->getPin(0)->getChildByName("egg0")->getRotation(), -15);
    EXPECT_EQ(planet->getPin(0)->getChildByName("egg2")->getRotation(), 15);
}

TEST_F(PlanetSceneTest, TheScreenOpensOnTheWorldAndLevelItShould) {
    struct Case {
        const char* name;
        const char* current;  // current level (world/id), or empty
        const char* stored;   // "currentWorld" setting
        int unlocked;         // babyland's unlocked count
        const char* world;
        const char* active;
    };
    // The current level outranks the stored world, and an unknown stored world falls back to the
    // first. The stored steampunk is opened although the catalogue marks it locked. In babyland
    // the active pin is the last unlocked one, with the count held between 1 and 8.
    const Case cases[] = {
        {"current level: its world, last unlocked", "babyland/lev2", "steampunk", 5, "babyland", "lev5"},
        {"stored world", "", "steampunk", 5, "steampunk", "lev9"},
        {"nothing stored: the first world", "", "", 5, "babyland", "lev5"},
        {"unknown stored world", "", "atlantis", 3, "babyland", "lev3"},
        {"seasonal: the current level itself", "noel/lev22", "", 5, "noel", "lev22"},
        {"count 0 is 1", "", "", 0, "babyland", "lev1"},
        {"count 99 is the last", "", "", 99, "babyland", "lev8"},
    };
    for (const Case& c : cases) {
        const std::string current = c.current;
        const size_t slash = current.find('/');
        // With an empty string find() gives npos, but the conditional skips both substr() calls
        // and passes null for no current level.
        LevelManager::getInstance()->setCurrentLevel(
            current.empty() ? nullptr : level(current.substr(0, slash), current.substr(slash + 1)));
        EncryptedUserDefault::setString(LevelScene::CURRENT_WORLD_KEY, c.stored);
        world("babyland")->setUnlockedLevelCount(c.unlocked);
        LevelScene& s = openScene();
        ASSERT_NE(s.getPlanet(), nullptr) << c.name;
        EXPECT_EQ(s.getWorld()->getId(), c.world) << c.name;
        ASSERT_NE(s.getPlanet()->getActiveLevel(), nullptr) << c.name;
        EXPECT_EQ(s.getPlanet()->getActiveLevel()->getId(), c.active) << c.name;
        // The old screen goes before the next case opens its own, so two never share the tree.
        scene->removeFromParent();
    }
}

TEST_F(PlanetSceneTest, ALockedWorldSaysHowManyEggsAreMissingAndOpensOnceThereAreEnough) {
    WorldProperty* baby = world("babyland");
    baby->setUnlockedLevelCount(8);
    for (int i = 0; i < 7; ++i) baby->getLevels()[size_t(i)]->getProgress().bestEggs = 2;  // 14 of 20
    LevelScene& s = openScene();
    // The press itself succeeds, as the icon exists; the refusal shows in the alert and in the
    // world staying the same. Seven levels with 2 eggs make 14, and 20 - 14 leaves the 6 in the
    // message.
    EXPECT_TRUE(s.pressButton("world-steampunk"));
    EXPECT_EQ(s.getLastAlert(), "You need 6 more eggs\nin Babyland\nto unlock this world.");
    EXPECT_EQ(s.getWorld(), baby);
    EXPECT_EQ(s.getPlanet()->getWorld(), baby);
    EXPECT_FALSE(s.pressButton("world-hideout")) << "a hidden world has no icon";

    // The eggs change while the screen is open, so the second press has to count them afresh: 8 *
    // 3 = 24 is enough for 20.
    for (int i = 0; i < 8; ++i) baby->getLevels()[size_t(i)]->getProgress().bestEggs = 3;  // 24
    director.advance(0.5f);
    EXPECT_TRUE(s.pressButton("world-steampunk"));
    director.advance(0.6f);
    EXPECT_EQ(s.getWorld()->getId(), "steampunk");
    EXPECT_EQ(s.getPlanet()->getWorld()->getId(), "steampunk");
    // The scene is taken out and the fixture's reference dropped before restart(), and steampunk
    // is then looked up again instead of being kept from before.
    scene->removeFromParent();
    scene = nullptr;

    restart();
    EXPECT_FALSE(world("steampunk")->isLocked()) << "the unlock was saved at once";
}

TEST_F(PlanetSceneTest, DraggingAcrossTheSeamTurnsALittleAndTheCentreIsIgnored) {
    world("babyland")->setUnlockedLevelCount(8);
    LevelScene& s = openScene();
    Planet& planet = *s.getPlanet();
    const Vec2 c = centreOf(planet);
    const float before = planet.getRotation();
    // Left of the centre, down past its height: atan2 jumps from near +180 to near -180.
    const Vec2 from(c.x - 250, c.y + 30), to(c.x - 250, c.y - 6);
    input.touchDown(1, from);
    input.touchMove(1, to);
    // The angles are about 173.2 and -178.6, a raw difference of -351.8; 360 added makes 8.2. The
    // sign flips because atan2 grows anticlockwise while the node's rotation grows clockwise.
    const float expected = (std::atan2(to.y - c.y, to.x - c.x) - std::atan2(from.y - c.y, from.x - c.x)) * 57.29578f;
    EXPECT_NEAR(planet.getRotation() - before, -(expected + 360), 0.01f) << "a small turn, not a whole one back";
    input.touchUp(1, to);
    director.advance(2);
    // remainder() measures to the nearest multiple of 45, so a rotation a hair below a pin gives a
    // tiny negative number and not almost 45.
    EXPECT_NEAR(std::remainder(planet.getRotation(), 45.0f), 0, 0.01f);

    const float settled = planet.getRotation();
    // At the exact centre a touch has no direction, so it must not start a drag; the later move
    // then has nothing to turn, and the rotation stays equal to the last bit.
    input.touchDown(1, c);
    EXPECT_FALSE(planet.isTracking());
    input.touchMove(1, c + Vec2(100, 50));
    input.touchUp(1, c + Vec2(100, 50));
    director.advance(1);
    EXPECT_EQ(planet.getRotation(), settled);
    EXPECT_TRUE(std::isfinite(planet.getRotation()));
}

TEST_F(PlanetSceneTest, AFlickSpinsBrieflyAndSettlesOnAPin) {
    world("babyland")->setUnlockedLevelCount(8);
    LevelScene& s = openScene();
    Planet& planet = *s.getPlanet();
    const Vec2 c = centreOf(planet);
    input.touchDown(1, c + Vec2(250, 40));
    // Four moves sweep from about 9 to 66 degrees round the centre. The release is at the last
    // move's point, so it adds no turn of its own.
    for (int i = 1; i <= 4; ++i) input.touchMove(1, c + Vec2(250 - 40.0f * float(i), 40 + 40.0f * float(i)));
    input.touchUp(1, c + Vec2(90, 200));
    EXPECT_TRUE(planet.isMoving());
    director.advance(5);
    EXPECT_FALSE(planet.isMoving()) << "a flick ends within seconds of engine time";
    director.advance(1);
    ASSERT_EQ(planet.getWorld(), world("babyland"));
    // Which pin the flick reaches is left open. Snapping the final rotation again must not move
    // it, and the active level must be the one at that index.
    const Planet::Snap snap = Planet::snapOf(planet.getRotation(), 8);
    EXPECT_NEAR(snap.rotation, planet.getRotation(), 0.01f);
    ASSERT_NE(planet.getActiveLevel(), nullptr);
    EXPECT_EQ(planet.getActiveLevel()->getListIndex(), snap.index);
    EXPECT_TRUE(planet.getHighlight()->isVisible());
}

TEST_F(PlanetSceneTest, ATapOnAnOpenPinLeavesForItsPreparationAndALockedPinStaysSilent) {
    world("babyland")->setUnlockedLevelCount(3);
    LevelScene& s = openScene();
    Planet& planet = *s.getPlanet();
    ASSERT_EQ(planet.getActiveLevel()->getId(), "lev3");
    // lev4, locked, sits right next to the active pin.
    input.tap(pinPlace(planet, 3));
    // Time is given for a late reaction to show before checking that the locked pin caused no
    // departure, no alert and no current level.
    director.advance(0.5f);
    EXPECT_FALSE(s.isLeaving());
    EXPECT_TRUE(s.getLastAlert().empty());
    EXPECT_EQ(LevelManager::getInstance()->getCurrentLevel(), nullptr);

    input.tap(pinPlace(planet, 2));
    EXPECT_TRUE(s.isLeaving());
    EXPECT_EQ(LevelManager::getInstance()->getCurrentLevel(), level("babyland", "lev3"));
    // lev2 is open and would be accepted at another time, so an unchanged lev3 shows that it is
    // the departure which blocks the tap.
    input.tap(pinPlace(planet, 1));
    EXPECT_EQ(LevelManager::getInstance()->getCurrentLevel(), level("babyland", "lev3")) << "leaving: taps wait";
}

}  // namespace
