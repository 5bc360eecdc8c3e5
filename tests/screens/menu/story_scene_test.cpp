#include "screens/menu/story_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/key_code.hpp"
#include "screens/levels/level_scene.hpp"
#include "tests/screens/menu/story_credits_fixture.hpp"

namespace {

using engine::Vec2;
using testing_support::ManualDirector;

class StorySceneTest : public menu_test::StoryCreditsTest {
protected:
    StoryScene& open() {
        show(StoryScene::createScene());
        StoryScene* story = shown<StoryScene>();
        EXPECT_TRUE(story);
        return *story;
    }
    static engine::Node* container(StoryScene& story) { return story.getChildByName("container"); }
    // Panels on the page now (a removed one counts until its fade has taken it away).
    static std::string page(StoryScene& story) {
        std::string out;
        for (int i = 0; i < StoryScene::PANEL_COUNT; ++i)
            if (container(story)->getChildByName("panel" + std::to_string(i))) out += std::to_string(i);
        return out;
    }
    void tapStory() { input.tap(Vec2(480, 320)); }
    // Frames until the screen has left the loading scene for the level selection.
    bool reachesLevels() {
        for (int i = 0; i < 120 && !shown<LevelScene>(); ++i) director.step();
        return shown<LevelScene>() != nullptr;
    }
};

TEST_F(StorySceneTest, LeftAloneAPanelComesEveryThreeSecondsAndTheStoryClosesSixSecondsAfterTheLast) {
    StoryScene& story = open();
    ASSERT_TRUE(container(story));
    EXPECT_EQ(page(story), "0") << "the first panel at once";
    EXPECT_EQ(story.getStep(), 0);

    // When each panel first shows, in seconds since the story opened.
    float appeared[StoryScene::PANEL_COUNT];
    for (float& a : appeared) a = -1;
    appeared[0] = 0;
    std::string afterFirstClear, afterSecondClear;
    float closedAt = -1;
    for (int frame = 1; frame <= 30 * 60 && closedAt < 0; ++frame) {
        director.step();
        if (leaving()) {
            closedAt = float(frame) * ManualDirector::FRAME;
            break;
        }
        for (int i = 0; i < StoryScene::PANEL_COUNT; ++i)
            if (appeared[i] < 0 && container(story)->getChildByName("panel" + std::to_string(i)))
                appeared[i] = float(frame) * ManualDirector::FRAME;
        // Half a second after panels 3 and 6 came, the pages before them are gone.
        if (std::fabs(float(frame) * ManualDirector::FRAME - 9.5f) < 0.001f) afterFirstClear = page(story);
        if (std::fabs(float(frame) * ManualDirector::FRAME - 18.5f) < 0.001f) afterSecondClear = page(story);
    }
    for (int i = 0; i < StoryScene::PANEL_COUNT; ++i) EXPECT_NEAR(appeared[i], 3.0f * float(i), 0.05f) << "panel " << i;
    EXPECT_EQ(afterFirstClear, "3");
    EXPECT_EQ(afterSecondClear, "6");
    EXPECT_NEAR(closedAt, 27.0f, 0.05f) << "6 s after the eighth picture";
    EXPECT_TRUE(reachesLevels());
    EXPECT_EQ(traced("story 7"), 1);
    EXPECT_EQ(traced("screen levels"), 1);
}

TEST_F(StorySceneTest, PanelsStandWhereTheLayoutPutsThemAndGrowIntoPlace) {
    StoryScene& story = open();
    auto* first = container(story)->getChildByName<engine::Sprite>("panel0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getOpacity(), 0) << "it fades in";
    EXPECT_FLOAT_EQ(first->getScaleY(), 0.01f);
    director.advance(0.3f);
    EXPECT_EQ(first->getOpacity(), 255);
    EXPECT_FLOAT_EQ(first->getScaleY(), 1);
    // Panel 0 hangs from 10 points above the middle line to its own height above that; the demo
    // pictures fit the 960 x 640 page.
    const float ph = first->getContentSize().height;
    const engine::Rect box = first->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinY(), 320 - 10);
    EXPECT_FLOAT_EQ(box.getMaxY(), 320 - 10 + ph);
    EXPECT_FLOAT_EQ(box.getMidX(), 480);
    for (int i = 1; i < StoryScene::PANEL_COUNT; ++i) {
        tapStory();
        director.advance(0.3f);
        auto* panel = container(story)->getChildByName("panel" + std::to_string(i));
        ASSERT_TRUE(panel) << i;
        const engine::Rect b = panel->getBoundingBox();
        EXPECT_GE(b.getMinX(), 0) << i;
        EXPECT_LE(b.getMaxX(), 960) << i;
        EXPECT_GE(b.getMinY(), 0) << i;
        EXPECT_LE(b.getMaxY(), 640) << i;
        EXPECT_EQ(panel->getLocalZOrder(), i);
    }
    // The last page: two panels side by side from 26 points in on each side.
    const engine::Rect left = container(story)->getChildByName("panel6")->getBoundingBox();
    const engine::Rect right = container(story)->getChildByName("panel7")->getBoundingBox();
    EXPECT_FLOAT_EQ(left.getMinX(), 26);
    EXPECT_FLOAT_EQ(right.getMaxX(), 934);
    EXPECT_FLOAT_EQ(left.getMidY(), 320);
}

TEST_F(StorySceneTest, ATapShowsTheNextPanelAtOnceAndRestartsTheWait) {
    StoryScene& story = open();
    director.advance(2.0f);
    tapStory();
    EXPECT_EQ(page(story), "01");
    // The wait starts again from the tap: nothing at the old 3 s mark, panel 2 three seconds after the tap.
    director.advance(2.5f);
    EXPECT_EQ(page(story), "01");
    director.advance(0.6f);
    EXPECT_EQ(page(story), "012");

    // Through to the last panel, then one tap that shows nothing and one that closes.
    while (story.getStep() < StoryScene::PANEL_COUNT - 1) tapStory();
    director.advance(0.2f);
    EXPECT_EQ(page(story), "67");
    tapStory();
    EXPECT_EQ(story.getStep(), 8);
    EXPECT_EQ(page(story), "67");
    EXPECT_FALSE(leaving());
    tapStory();
    EXPECT_TRUE(leaving());
    EXPECT_TRUE(reachesLevels());
}

TEST_F(StorySceneTest, QuickTapsClearEachPageEvenWhileItsPanelsAreStillGrowing) {
    StoryScene& story = open();
    for (int i = 0; i < 3; ++i) tapStory();
    EXPECT_EQ(story.getStep(), 3);
    director.advance(0.15f);
    EXPECT_EQ(page(story), "3");
    for (int i = 0; i < 3; ++i) tapStory();
    director.advance(0.15f);
    EXPECT_EQ(page(story), "6");
}

TEST_F(StorySceneTest, TheCloseButtonAndBackLeaveOnceForTheLevelSelection) {
    const struct {
        const char* way;
        bool back;
    } cases[] = {{"close button", false}, {"back key", true}};
    for (const auto& c : cases) {
        trace.clear();
        engine::RefPtr<StoryScene> story(&open());
        const size_t depth = Lirana::BackKeyUtils::getInstance()->getDepth();
        director.advance(1);
        if (c.back) {
            input.pressKey(engine::KeyCode::BACK);
        } else {
            engine::Node* close = container(*story)->getChildByName("close");
            ASSERT_TRUE(close);
            input.tap(centreOf(close));
        }
        EXPECT_TRUE(leaving()) << c.way;
        // A second request while the loading scene fades in changes nothing.
        story->closeStory();
        story->playStory(true);
        EXPECT_TRUE(reachesLevels()) << c.way;
        EXPECT_EQ(traced("screen levels"), 1) << c.way;
        EXPECT_EQ(traced("story 1"), 0) << c.way << ": the timer stopped";
        // The selection has pushed its own handler; the story's is gone.
        EXPECT_EQ(Lirana::BackKeyUtils::getInstance()->getDepth(), depth) << c.way;
    }
}

class StoryWithoutPicturesTest : public StorySceneTest {
protected:
    void SetUp() override { start(false); }
};

TEST_F(StoryWithoutPicturesTest, MissingPicturesAreReportedAndTheStoryStillRunsToItsEnd) {
    StoryScene& story = open();
    EXPECT_EQ(page(story), "");
    EXPECT_EQ(story.getStep(), 0);
    ASSERT_FALSE(complaints.empty());
    EXPECT_NE(complaints.front().find("story0.png"), std::string::npos) << complaints.front();
    director.advance(27.1f);
    EXPECT_TRUE(leaving());
}

}  // namespace
