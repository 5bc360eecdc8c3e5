/*
 * Tests the credits screen, whose tall column rises by itself, starts again from below once it has
 * passed the top, and can be held and dragged. The column is anchored at its top edge, so the one
 * y value read by top() describes its whole movement. Time is stepped by hand, which lets
 * distances be checked against speed, and the last test covers both ways back to the menu.
 */
#include "screens/menu/credits_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/core/key_code.hpp"
#include "screens/menu/menu_scene.hpp"
#include "tests/screens/menu/story_credits_fixture.hpp"

namespace {

using engine::Vec2;
using testing_support::ManualDirector;

class CreditsSceneTest : public menu_test::StoryCreditsTest {
protected:
    CreditsScene& open() {
        show(CreditsScene::createScene());
        CreditsScene* credits = shown<CreditsScene>();
        EXPECT_TRUE(credits);
        return *credits;
    }
    static float top(CreditsScene& credits) { return credits.getContent()->getPositionY(); }
};

TEST_F(CreditsSceneTest, TheColumnIsLaidOutFromZeroAndStartsJustBelowTheScreen) {
    CreditsScene& credits = open();
    engine::Node* content = credits.getContent();
    EXPECT_EQ(content->getContentSize(), engine::Size(960, CreditsScene::COLUMN_HEIGHT));
    EXPECT_EQ(content->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_FLOAT_EQ(content->getPositionX(), 480);
    // The lowest edge of everything in the column sits on its bottom, the highest below its top.
    float lowest = std::numeric_limits<float>::max(), highest = 0;
    for (const auto& child : content->getChildren()) {
        lowest = std::min(lowest, child->getBoundingBox().getMinY());
        highest = std::max(highest, child->getBoundingBox().getMaxY());
    }
    EXPECT_NEAR(lowest, 0, 0.01f);
    EXPECT_LT(highest, CreditsScene::COLUMN_HEIGHT);
    EXPECT_GT(content->getChildrenCount(), 30u) << "logo, notice, five pictures, headings, names, hero, address";
    // The streamed message is evaluated just on failure, when the list has an entry, so front() is
    // not called on an empty list.
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(CreditsSceneTest, TheColumnRisesSeventyFivePointsASecondAndComesAgainFromBelow) {
    CreditsScene& credits = open();
    const float start = top(credits);
    EXPECT_FLOAT_EQ(start, 100);
    director.advance(2);
    // Two seconds at 75 points make 150; the tolerance is a little more than the 1.25 points of
    // one frame.
    EXPECT_NEAR(top(credits) - start, 150, 1.5f);
    // Its bottom passes the top of the screen (y above 640 + 1900) after (2540 - 100) / 75 s.
    float wrappedAt = -1, previous = top(credits);
    // Frame 121 follows the 120 frames of the two seconds above. A fall in y marks the restart,
    // expected after about 32.5 seconds; the limit of 40 seconds ends the loop if none comes, and
    // wrappedAt then stays -1 and fails the check.
    for (int frame = 121; frame < 40 * 60 && wrappedAt < 0; ++frame) {
        director.step();
        if (top(credits) < previous) wrappedAt = float(frame) * ManualDirector::FRAME;
        previous = top(credits);
    }
    EXPECT_NEAR(wrappedAt, (640 + CreditsScene::COLUMN_HEIGHT - start) / CreditsScene::SPEED, 0.05f);
    EXPECT_NEAR(top(credits), 0, 0.01f) << "the top starts again at the bottom of the screen";
    director.advance(1);
    EXPECT_NEAR(top(credits), 75, 1.5f);
}

TEST_F(CreditsSceneTest, HoldingStopsItDraggingDownStopsAtTheFloorAndReleaseResumes) {
    CreditsScene& credits = open();
    director.advance(4);
    const float before = top(credits);  // about 400
    input.touchDown(1, Vec2(480, 300));
    EXPECT_TRUE(credits.isHeld());
    director.advance(1);
    EXPECT_FLOAT_EQ(top(credits), before) << "held still";

    input.touchMove(1, Vec2(480, 350));
    EXPECT_FLOAT_EQ(top(credits), before + 50) << "up with the finger";
    input.touchMove(1, Vec2(480, 100));
    // From about 450 the two moves ask for 250 and 300 points down, which would end near -100, so
    // the floor of 100 holds.
    input.touchMove(1, Vec2(480, -200));
    EXPECT_FLOAT_EQ(top(credits), 100) << "no lower than 100 points above the bottom";
    // The overshoot is forgotten: 20 points up from the floor give 120 at once, with no need to
    // drag back the surplus first.
    input.touchMove(1, Vec2(480, -180));
    EXPECT_FLOAT_EQ(top(credits), 120) << "each move counts from where the column is";

    input.touchUp(1, Vec2(480, -180));
    EXPECT_FALSE(credits.isHeld());
    director.advance(1);
    EXPECT_NEAR(top(credits), 120 + 75, 1.5f);
}

TEST_F(CreditsSceneTest, TheCloseButtonAndBackGoStraightToTheMenu) {
    const struct {
        const char* way;
        bool back;
    } cases[] = {{"close button", false}, {"back key", true}};
    for (const auto& c : cases) {
        CreditsScene& credits = open();
        // Taken while the credits are open, so the equal depth checked after leaving shows that
        // their handler did not stay beneath the menu's.
        const size_t depth = Lirana::BackKeyUtils::getInstance()->getDepth();
        director.advance(0.5f);
        if (c.back) {
            input.pressKey(engine::KeyCode::BACK);
        } else {
            engine::Node* close = credits.getChildByName("close");
            ASSERT_TRUE(close);
            input.tap(centreOf(close));
        }
        director.step();
        EXPECT_FALSE(loading()) << c.way << ": no loading scene";
        EXPECT_TRUE(shown<MenuScene>()) << c.way;
        EXPECT_EQ(shown<CreditsScene>(), nullptr) << c.way;
        // The menu's handler in place of the credits'.
        EXPECT_EQ(Lirana::BackKeyUtils::getInstance()->getDepth(), depth) << c.way;
    }
    // The trace is not cleared between the two ways out, so each adds one entry.
    EXPECT_EQ(traced("screen menu"), 2);
}

}  // namespace
