/*
 * Drives the achievements screen with a director stepped by hand and injected taps and keys, and
 * checks its rows, the claiming of rewards and the way back to the level selection. A test may
 * first put progress on the shared achievement manager, then builds the screen with open() and
 * reads rows by index and their parts by child name. A claim is followed on both sides: in the
 * profile and achievement singletons, which change at once, and in the status frame, whose
 * animation lags behind. Because those singletons hold the state, the order of progress(), open()
 * and any freeing of instances matters.
 */
#include "screens/achievements/achievements_scene.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene/label.hpp"
#include "lirana/slider.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/v_scroll_view.hpp"
#include "progression/achievement_manager.hpp"
#include "screens/levels/level_scene.hpp"
#include "tests/screens/menu/story_credits_fixture.hpp"
#include "tests/support/encoded_asset.hpp"

namespace {

using engine::Vec2;

// The screen on the demo catalogue and the built interface art, with the profile saved in a
// temporary directory. Progress is set on the achievements before the screen is built.
class AchievementsSceneTest : public menu_test::StoryCreditsTest {
protected:
    // Levels count from 1, and a level one past the last tier means finished: "collector" has two
    // tiers, so level 3 is done. A failed ASSERT here leaves just this helper, and the calling
    // test runs on.
    static void progress(const std::string& id, int level, int current) {
        AchievementProperty* a = AchievementManager::getInstance()->findAchievement(id);
        ASSERT_TRUE(a) << id;
        a->loadFromData(engine::ValueMap{{"level", DataValue(level)}, {"current", DataValue(current)}});
    }
    // The reference is to the scene now running, so it must not be used once the director has
    // moved on to another one.
    AchievementsScene& open() {
        show(AchievementsScene::createScene());
        AchievementsScene* s = shown<AchievementsScene>();
        EXPECT_TRUE(s);
        director.advance(0.6f);  // the container has dropped in
        return *s;
    }
    // Gives null for a missing row as well as for a missing child. The helpers below handle that,
    // but a test that uses the result directly needs a part that exists.
    static engine::Node* part(AchievementsScene& s, size_t row, const char* name) {
        engine::Node* r = s.getRow(row);
        return r ? r->getChildByName(name) : nullptr;
    }
    // "(none)" stands for a missing part and for a part that is no label, so a wrong name shows up
    // as a readable mismatch instead of a crash.
    static std::string text(AchievementsScene& s, size_t row, const char* name) {
        auto* label = dynamic_cast<engine::Label*>(part(s, row, name));
        return label ? label->getString() : "(none)";
    }
    // A missing part counts as not shown, so a false result alone does not prove that the part
    // exists.
    static bool shownPart(AchievementsScene& s, size_t row, const char* name) {
        engine::Node* n = part(s, row, name);
        return n && n->isVisible();
    }
    // Scrolls the list so the row is in the middle of the view.
    static void bringIntoView(AchievementsScene& s, size_t row) {
        Lirana::VScrollView* list = s.getList();
        engine::Node* content = list->getContentNode();
        const float rowY = s.getRow(row)->getPositionY();
        // A row stands at content y plus row y, so the content goes to half the view height minus
        // the row's y: in a view 400 high, a row at 150 needs the content at 50. The clamp keeps
        // to the list's scroll range, which leaves rows near either end off the middle.
        const float y = std::clamp(list->getContentSize().height / 2 - rowY, list->getLowestY(), list->getHighestY());
        content->setPositionY(y);
    }
    int gold() const { return ProfileManager::getInstance()->getGold().getValue(); }
};

TEST_F(AchievementsSceneTest, RowsFollowTheCatalogueWithClaimButtonsOnlyWhereATierIsReached) {
    progress("stomper", 1, 1);    // 1 of 1: reached
    progress("clumsy", 1, 3);     // 3 of 5
    progress("collector", 3, 0);  // past its two tiers: finished
    AchievementsScene& s = open();
    const auto& all = AchievementManager::getInstance()->getAchievements();
    ASSERT_EQ(s.getRowCount(), all.size());
    // The other tests use fixed indices (0 stomper, 1 clumsy, 5 explorer), which hold only while
    // rows keep the catalogue's order.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(s.getRow(i)->getName(), "row-" + all[i]->getId());

    EXPECT_TRUE(shownPart(s, 0, "btnClaim"));
    // Visibility and touch are separate states of the button, so both are checked for a shown and
    // for a hidden one.
    EXPECT_TRUE(dynamic_cast<Lirana::Button*>(part(s, 0, "btnClaim"))->isTouchEnabled());
    EXPECT_EQ(text(s, 0, "lblProgress"), "1/1");
    EXPECT_EQ(text(s, 0, "lblRewardAmount"), "100");
    EXPECT_FALSE(shownPart(s, 1, "btnClaim"));
    EXPECT_FALSE(dynamic_cast<Lirana::Button*>(part(s, 1, "btnClaim"))->isTouchEnabled());
    EXPECT_EQ(text(s, 1, "lblProgress"), "3/5");
    // 3 of 5 is 0.6 of the bar.
    EXPECT_FLOAT_EQ(dynamic_cast<Lirana::Slider*>(part(s, 1, "sliderProgress"))->getFraction(), 0.6f);
    EXPECT_EQ(text(s, 3, "lblProgress"), "FINISHED");
    EXPECT_TRUE(shownPart(s, 3, "icoChecked"));
    EXPECT_FALSE(shownPart(s, 3, "icoReward"));
    EXPECT_FALSE(shownPart(s, 3, "btnClaim"));

    // The shown claim button rocks between -10 and 10 degrees.
    float low = 0, high = 0;
    // Ninety frames are 1.5 s at 60 a second. Both extremes start at 0, so a button that stands
    // still fails the checks, and the half degree of tolerance allows for a peak that falls
    // between two frames.
    for (int i = 0; i < 90; ++i) {
        director.step();
        const float r = part(s, 0, "btnClaim")->getRotation();
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_NEAR(low, -10, 0.5f);
    EXPECT_NEAR(high, 10, 0.5f);
    EXPECT_EQ(traced("screen achievements"), 1);
}

TEST_F(AchievementsSceneTest, ClaimingCoinsSavesSlidesTheStatusInAndMovesToTheNextTier) {
    progress("stomper", 1, 1);
    AchievementsScene& s = open();
    // Read as a baseline, so the test does not depend on how many coins the profile starts with.
    const int before = gold();
    engine::Node* status = s.getStatusFrame();
    const float cw = s.getContainer()->getContentSize().width;
    // In its shown place the frame's x is the container's width less 24; parked, it is
    // STATUS_PARKED further along.
    EXPECT_FLOAT_EQ(status->getPositionX(), cw - 24 + AchievementsScene::STATUS_PARKED);
    EXPECT_EQ(s.getCoinsLabel()->getString(), std::to_string(before));

    engine::Node* claim = part(s, 0, "btnClaim");
    director.advance(0.5f);  // any rotation of the button keeps its centre
    input.tap(centreOf(claim));
    // The profile is paid as soon as the tap is handled. The coins label still shows the old
    // amount until the status frame is in, as checked further down.
    EXPECT_EQ(gold(), before + 100);
    EXPECT_EQ(traced("claim stomper"), 1);
    // The next tier: 10 kills for 5 gems; nothing to claim yet.
    EXPECT_EQ(text(s, 0, "lblProgress"), "0/10");
    EXPECT_EQ(text(s, 0, "lblRewardAmount"), "5");
    EXPECT_TRUE(shownPart(s, 0, "icoReward"));
    EXPECT_FALSE(shownPart(s, 0, "btnClaim"));
    // The pointer was taken before the tap and is used after it, so a claim has to update the row
    // in place and keep its nodes.
    EXPECT_FALSE(dynamic_cast<Lirana::Button*>(claim)->isTouchEnabled());
    EXPECT_FLOAT_EQ(dynamic_cast<Lirana::Slider*>(part(s, 0, "sliderProgress"))->getFraction(), 0);

    // In after 0.5 s; the count changes with a burst 0.25 s later; out again 0.75 s after that.
    director.advance(0.55f);
    EXPECT_NEAR(status->getPositionX(), cw - 24, 0.5f);
    EXPECT_EQ(s.getCoinsLabel()->getString(), std::to_string(before));
    EXPECT_LT(s.getCloseButton()->getOpacity(), 10);
    // The waits since the claim add up to 0.85 s here, past the change at 0.75 s, and to 2.15 s
    // after the next one, which leaves 0.65 s for the slide out that starts at 1.5 s.
    director.advance(0.3f);
    EXPECT_EQ(s.getCoinsLabel()->getString(), std::to_string(before + 100));
    EXPECT_TRUE(status->getChildByName("burst"));
    director.advance(1.3f);
    EXPECT_NEAR(status->getPositionX(), cw - 24 + AchievementsScene::STATUS_PARKED, 0.5f);
    EXPECT_EQ(s.getCloseButton()->getOpacity(), 255);

    // Saved: a fresh read of the profile has the coins and the new tier.
    ProfileManager::freeInstance();
    // Dropped along with the profile, so the lookup below loads the achievement again instead of
    // returning the object the claim changed. Pointers to achievements taken earlier are not to be
    // used from here on.
    AchievementManager::freeInstance();
    EXPECT_EQ(gold(), before + 100);
    AchievementProperty* a = AchievementManager::getInstance()->findAchievement("stomper");
    EXPECT_EQ(a->getLevel(), 2);
    EXPECT_EQ(a->getCurrent(), 0);
}

TEST_F(AchievementsSceneTest, ClaimingTheLastTierFinishesTheRow) {
    progress("explorer", 2, 1);  // the second and last tier: one Flash Boots
    AchievementsScene& s = open();
    const int stock = ProfileManager::getInstance()->getPickupAmount("flash");
    // The list is moved straight to its place without a scroll animation. The step then runs one
    // frame before the tap's position is worked out from the button.
    bringIntoView(s, 5);
    director.step();
    input.tap(centreOf(part(s, 5, "btnClaim")));
    EXPECT_EQ(ProfileManager::getInstance()->getPickupAmount("flash"), stock + 1);
    EXPECT_EQ(text(s, 5, "lblProgress"), "FINISHED");
    EXPECT_TRUE(shownPart(s, 5, "icoChecked"));
    EXPECT_FALSE(shownPart(s, 5, "icoReward"));
    EXPECT_FALSE(shownPart(s, 5, "lblRewardAmount"));
    EXPECT_FALSE(shownPart(s, 5, "btnClaim"));
    EXPECT_TRUE(AchievementManager::getInstance()->findAchievement("explorer")->isFinished());
    EXPECT_FALSE(s.claim(5));  // nothing left
    EXPECT_NEAR(s.getStatusFrame()->getPositionX(),
                s.getContainer()->getContentSize().width - 24 + AchievementsScene::STATUS_PARKED, 0.5f);
}

TEST_F(AchievementsSceneTest, ARewardWithoutAShopItemGrantsNothingButStillMovesOn) {
    // A shop without the Hollow Cloak, found before the demo's.
    testing_support::writeEncodedAsset(
        dir, "shopitems.edt",
        R"([{"id": "flash", "type": "Flash", "name": "Flash Boots", "price": 150, "image": "item-flash.png"}])",
        "shop/");
    auto& files = engine::FileUtils::getInstance();
    std::vector<std::string> paths = files.getSearchPaths();
    // The path goes to the front because an earlier path wins the lookup. It is set before open(),
    // so the screen is built with this shop.
    paths.insert(paths.begin(), dir.file("shop/"));
    files.setSearchPaths(paths);
    progress("clumsy", 2, 20);  // 20 lives lost: one Hollow Cloak
    AchievementsScene& s = open();
    // Without a shop item there is no picture to show, but the amount still comes from the
    // achievement itself.
    EXPECT_FALSE(shownPart(s, 1, "icoReward"));
    EXPECT_EQ(text(s, 1, "lblRewardAmount"), "1");
    const int before = gold();
    // True means that the tier was claimed and the row moved on, not that something was granted:
    // the pickups and the coins below stay as they were.
    EXPECT_TRUE(s.claim(1));
    EXPECT_EQ(ProfileManager::getInstance()->getPickupAmount("hollow"), 0);
    EXPECT_EQ(gold(), before);
    EXPECT_EQ(text(s, 1, "lblProgress"), "FINISHED");
    EXPECT_TRUE(AchievementManager::getInstance()->findAchievement("clumsy")->isFinished());
}

TEST_F(AchievementsSceneTest, CloseAndBackGoToTheLevelSelection) {
    // The second round opens the screen again from the level selection the first one ended on,
    // hence two "screen levels" traces at the end.
    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "back key" : "close button");
        AchievementsScene& s = open();
        if (back) {
            input.pressKey(engine::KeyCode::BACK);
        } else {
            input.tap(centreOf(s.getCloseButton()));
        }
        EXPECT_TRUE(s.isLeaving());
        EXPECT_FALSE(s.claim(0));
        director.advance(0.3f);
        EXPECT_LT(s.getContainer()->getPositionY(), Lirana::VisibleView::_centerY);
        // Stops at the first frame that shows the level selection, so the test does not rest on
        // the exact length of the change. The limit of 240 frames, 4 s at 60 a second, ends the
        // loop if it never comes.
        for (int i = 0; i < 240 && !shown<LevelScene>(); ++i) director.step();
        EXPECT_TRUE(shown<LevelScene>());
        EXPECT_EQ(shown<AchievementsScene>(), nullptr);
    }
    EXPECT_EQ(traced("screen levels"), 2);
}

}  // namespace
