#include "game/level/level_camera.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/node.hpp"
#include "lirana/visible_view.hpp"

namespace {

using Lirana::VisibleView;

// A 100 x 20 tile level under a 960 x 640 view, the hero a 48 x 64 node anchored at its bottom-left.
class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        setView(0, 0, 960, 640);
        layer = engine::Node::create();
        hero = engine::Node::create();
        hero->setContentSize(engine::Size(48, 64));
        layer->addChild(hero);
        camera.attach(layer.get(), engine::Size(4800, 960), [this] { ++moves; });
        camera.setHeroNode(hero.get());
        camera.setHeroLooksLeft([this] { return looksLeft; });
        camera.setHeroVerticalSpeed([this] { return vy; });
    }
    static void setView(float x, float y, float w, float h) {
        VisibleView::_x = x;
        VisibleView::_y = y;
        VisibleView::_width = w;
        VisibleView::_height = h;
    }
    void place(float x, float y) {
        hero->setPosition(engine::Vec2(x, y));
        camera.createTargetBox(engine::Vec2(x, y));
    }
    float screenBoxX() const { return layer->getPositionX() + camera.getTargetBox()->getPositionX(); }

    engine::RefPtr<engine::Node> layer, hero;
    LevelCamera camera;
    bool looksLeft = false;
    float vy = 0;
    int moves = 0;
};

TEST_F(CameraTest, PositionsAreClampedToTheMapAndRoundedPlusATenth) {
    struct Case {
        float x, y, expectX, expectY;
    } cases[] = {
        {100, 50, 0.1f, 0.1f},                // right of the origin: held at the left end
        {-10000, -10000, -3839.9f, -319.9f},  // beyond the right and top ends
        {-100.4f, -20.6f, -99.9f, -20.9f},    // inside: rounded, plus 0.1
    };
    for (const Case& c : cases) {
        const engine::Vec2 p = camera.clampPosition(engine::Vec2(c.x, c.y));
        EXPECT_NEAR(p.x, c.expectX, 1e-3) << c.x;
        EXPECT_NEAR(p.y, c.expectY, 1e-3) << c.y;
    }
}

TEST_F(CameraTest, AMapSmallerThanTheViewStaysAtTheVisibleOrigin) {
    camera.attach(layer.get(), engine::Size(600, 400), {});
    setView(53, 10, 853, 620);
    for (float x : {-500.0f, 0.0f, 500.0f}) EXPECT_NEAR(camera.clampX(x), 53.1f, 1e-3);
    EXPECT_NEAR(camera.clampY(-300), 10.1f, 1e-3);
}

TEST_F(CameraTest, ACroppedScreenShowsNoBackgroundBeyondTheRightEnd) {
    setView(53.33f, 0, 853.33f, 640);
    // The map's right edge meets the visible right edge, ox + vw.
    const float x = camera.clampX(-100000);
    EXPECT_NEAR(x + 4800, 53.33f + 853.33f, 0.6f);
}

TEST_F(CameraTest, StandingLookingRightDriftsOnlyWhenTheHeroNearsTheBoxEdge) {
    place(2000, 200);
    layer->setPosition(camera.clampPosition(engine::Vec2(-1500, 0)));
    // The hero sits at the box's left edge, 96 px from its right edge, and the box is near its target.
    const float target = 960 * 0.33f;
    layer->setPositionX(camera.clampX(target - 2000 + 60));
    const float before = layer->getPositionX();
    camera.updateFrontSight(1.0f / 60);
    EXPECT_NEAR(layer->getPositionX(), before, 1e-3);
    // Within 10 px of the right edge it drifts towards a third of the screen, by distance × dt.
    hero->setPositionX(2000 + 144 - 48 - 5);
    camera.updateFrontSight(1.0f / 60);
    EXPECT_LT(layer->getPositionX(), before);
    for (int i = 0; i < 2000; ++i) camera.updateFrontSight(1.0f / 60);
    // Whole-pixel steps (plus 0.1) stop a leftward drift once a frame's share is under 0.6 px: 36 px
    // from the target at 60 Hz.
    EXPECT_NEAR(screenBoxX(), target, 37.0f);
    EXPECT_LT(screenBoxX(), 376.0f - 20);
}

TEST_F(CameraTest, AFarTargetPullsTheLayerWhateverTheGap) {
    place(2000, 200);
    layer->setPosition(camera.clampPosition(engine::Vec2(-1000, 0)));  // box 1000 px right of its target
    const float before = layer->getPositionX();
    camera.updateFrontSight(0.5f);
    EXPECT_LT(layer->getPositionX(), before - 300);
}

TEST_F(CameraTest, FollowingFallsWithAFastHeroAndEasesASlowOne) {
    place(500, 400);
    camera.heroMoving = true;
    layer->setPosition(camera.clampPosition(engine::Vec2(-200, -300)));
    hero->setPositionY(300);  // screen y 0: well into the bottom quarter
    vy = -12;
    const float before = layer->getPositionY();
    camera.updateSmartCamera(1.0f / 60);
    EXPECT_GT(layer->getPositionY() - before, 100);
    layer->setPositionY(camera.clampY(-300));
    vy = -1;
    const float slow = layer->getPositionY();
    camera.updateSmartCamera(1.0f / 60);
    EXPECT_NEAR(layer->getPositionY() - slow, 10, 0.6f);
}

TEST_F(CameraTest, BossModeSkipsTheFollowStepsHorizontalRule) {
    place(3000, 200);
    camera.heroMoving = true;
    camera.bossMode = true;
    layer->setPosition(camera.clampPosition(engine::Vec2(-1000, 0)));
    const float before = layer->getPositionX();
    camera.updateSmartCamera(1.0f / 60);
    EXPECT_NEAR(layer->getPositionX(), before, 1e-3);
    camera.update(1.0f / 60);  // the boss step alone pulls the box towards ox + 48
    EXPECT_LT(layer->getPositionX(), before);
}

TEST_F(CameraTest, FastCatchUpDoublesTheSpeedUntilAStepIsShort) {
    place(3000, 200);
    layer->setPosition(camera.clampPosition(engine::Vec2(-1000, 0)));
    LevelCamera plain = camera;
    camera.fastCatchUp = true;
    const float start = layer->getPositionX();
    camera.updateFrontSight(0.05f);
    const float fast = start - layer->getPositionX();
    layer->setPositionX(start);
    plain.fastCatchUp = false;
    plain.updateFrontSight(0.05f);
    const float normal = start - layer->getPositionX();
    EXPECT_NEAR(fast, 2 * normal, 2.0f);
    EXPECT_TRUE(camera.fastCatchUp);
    for (int i = 0; i < 400 && camera.fastCatchUp; ++i) camera.updateFrontSight(0.05f);
    EXPECT_FALSE(camera.fastCatchUp);
}

TEST_F(CameraTest, ALongFrameArrivesInsteadOfOvershooting) {
    place(3000, 200);
    layer->setPosition(camera.clampPosition(engine::Vec2(-1000, 0)));
    camera.updateFrontSight(30.0f);
    EXPECT_NEAR(screenBoxX(), 960 * 0.33f, 1.0f);
}

}  // namespace
