/*
 * Checks the display driver's labels without a level: where they stand, what they show and when a
 * change appears. The fixture builds the elements on a node in a manually stepped scene; a test
 * then changes the player's counts, calls the matching update and advances time. The driver does
 * not follow the player by itself, so a count appears after start() or an update call. Coins and
 * gained shurikens come with a delay, spent shurikens at once. The rest covers the vibration
 * setting and updates after the nodes are gone.
 */
#include "hud/hud_driver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/profile_manager.hpp"
#include "engine/assets/file_utils.hpp"
#include "host/test_host.hpp"
#include "lirana/visible_view.hpp"
#include "progression/player_manager.hpp"
#include "services/native_message_utils.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using Lirana::VisibleView;

class HudDriverTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::FileUtils::getInstance().setWritablePath(dir.file("save")));
        // Has to come before initElements, which places the labels from the visible area's edges.
        VisibleView::init(960, 640, 1);
        parent = engine::Node::create();
        director.scene()->addChild(parent, 10);
        hud = HudDriver::getInstance();
        hud->initElements(parent.get());
        player = PlayerManager::getInstance();
    }
    void TearDown() override {
        // Cleared before the singletons go: the host in the vibration test is a local that no
        // longer exists by now.
        host::setPort(nullptr);
        NativeMessageUtils::freeInstance();
        HudDriver::freeInstance();
        PlayerManager::freeInstance();
        ProfileManager::freeInstance();
        engine::FileUtils::freeInstance();
    }
    // Turns a missing label into a readable mismatch instead of a crash.
    std::string text(engine::Label* label) const { return label ? label->getString() : "<none>"; }

    testing_support::TempDir dir;
    testing_support::ManualDirector director;
    engine::RefPtr<engine::Node> parent;
    // Not owned: both pointers lead to singletons that TearDown frees.
    HudDriver* hud = nullptr;
    PlayerManager* player = nullptr;
};

TEST_F(HudDriverTest, LabelsSitInTheCornersOfTheVisibleAreaAndShowTheSessionAtStart) {
    ASSERT_NE(hud->getNode(), nullptr);
    EXPECT_EQ(hud->getNode()->getParent(), parent.get());
    EXPECT_EQ(hud->getCoinsLabel()->getPosition(), engine::Vec2(VisibleView::_x + 80, VisibleView::_maxY - 4));
    // Anchor (0, 1) is the top left corner, so the coin text grows to the right and down from its
    // position as the number gets longer.
    EXPECT_EQ(hud->getCoinsLabel()->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_EQ(hud->getLivesLabel()->getPosition(), engine::Vec2(VisibleView::_x + 110, VisibleView::_maxY - 90));
    EXPECT_EQ(hud->getShurikensLabel()->getPositionY(), hud->getLivesLabel()->getPositionY());
    EXPECT_EQ(hud->getTimeLabel()->getPosition(), engine::Vec2(VisibleView::_maxX - 130, VisibleView::_maxY - 38));
    EXPECT_EQ(text(hud->getTimeLabel()), "0");

    // No update is called after these changes: start() has to read the counts itself.
    player->addCoins(12);
    player->takeLife();
    hud->start();
    EXPECT_EQ(text(hud->getLivesLabel()), "2");
    EXPECT_EQ(text(hud->getCoinsLabel()), "12");
    EXPECT_EQ(text(hud->getShurikensLabel()), std::to_string(PlayerManager::START_SHURIKENS));

    // Building again replaces the elements rather than stacking a second set.
    hud->initElements(parent.get());
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(HudDriverTest, TimeShowsMinutesAndSecondsAndTheLastFivePulse) {
    struct Case {
        float seconds;
        const char* shown;
        bool pulses;
    };
    // Part seconds are dropped, so 65.9 is 1:05, and seconds keep two digits. Below zero and
    // not-a-number both show 0:00. The pulse begins at 5; 6 is still quiet.
    const Case cases[] = {{90, "1:30", false},
                          {65.9f, "1:05", false},
                          {6, "0:06", false},
                          {5, "0:05", true},
                          {0, "0:00", true},
                          {-3, "0:00", true},
                          {std::numeric_limits<float>::quiet_NaN(), "0:00", true}};
    engine::Label* time = hud->getTimeLabel();
    for (const Case& c : cases) {
        // A pulse left from the case before would make a quiet time look as if it pulsed.
        time->stopAllActions();
        time->setScale(1);
        hud->updateTime(c.seconds);
        EXPECT_EQ(text(time), c.shown) << c.seconds;
        // Two frames are enough for a pulse to bring the scale above 1.
        director.step(2);
        EXPECT_EQ(time->getScale() > 1, c.pulses) << c.seconds;
    }
    director.advance(1);
    // The last case did pulse, so this shows that a pulse ends at the plain size within the
    // second.
    EXPECT_FLOAT_EQ(time->getScale(), 1);
}

TEST_F(HudDriverTest, CoinsShowASecondLaterWithTheCountOfTheCall) {
    hud->start();
    player->addCoins(5);
    hud->updateCoins();
    player->addCoins(1);  // a second coin whose update comes later
    director.advance(0.9f);
    // The count is 6 by now, but the label waits: 0.9 seconds is still before the change.
    EXPECT_EQ(text(hud->getCoinsLabel()), "0");
    director.advance(0.15f);
    // At 1.05 seconds the change has come with 5, the count when updateCoins was called; the sixth
    // coin waits for its own update.
    EXPECT_EQ(text(hud->getCoinsLabel()), "5");
    hud->updateCoins();
    director.advance(1.05f);
    EXPECT_EQ(text(hud->getCoinsLabel()), "6");
}

TEST_F(HudDriverTest, AThrowShowsAtOnceAndAGainASecondLaterNeverAboveTheCount) {
    hud->start();
    const int start = PlayerManager::START_SHURIKENS;
    player->takeShuriken();
    hud->updateShurikens();
    // A loss shows with no time advanced.
    EXPECT_EQ(text(hud->getShurikensLabel()), std::to_string(start - 1));

    player->addShurikens(3);
    hud->updateShurikens();
    // The player now holds start + 2, but a gain has to wait, so the label stays.
    EXPECT_EQ(text(hud->getShurikensLabel()), std::to_string(start - 1));
    player->takeShuriken();  // thrown while the gain is on its way
    director.advance(1.05f);
    // Start - 1 + 3 - 1 gives start + 1. Showing start + 2, the count when the update was called,
    // would promise a shuriken already thrown.
    EXPECT_EQ(text(hud->getShurikensLabel()), std::to_string(start + 1));
}

TEST_F(HudDriverTest, VibrationIsAskedOnlyWhenThePlayerAllowsIt) {
    host::TestHost port;
    host::setPort(&port);
    ProfileManager::getInstance()->setVibration(false);
    HudDriver::vibrateDevice();
    // With the setting off nothing reaches the host at all, so the host need not know about the
    // setting.
    EXPECT_EQ(port.count("vibrateDevice"), 0u);
    ProfileManager::getInstance()->setVibration(true);
    HudDriver::vibrateDevice();
    ASSERT_EQ(port.count("vibrateDevice"), 1u);
    EXPECT_EQ(port.last("vibrateDevice")->parameters, "null");
}

TEST_F(HudDriverTest, UpdatesAfterTheSceneWentAwayDoNothing) {
    parent->removeFromParent();
    // The scene and this pointer both held the node; with both gone the labels are destroyed, and
    // the driver must not use them.
    parent = nullptr;
    hud->updateTime(10);
    hud->updateLives();
    hud->updateCoins();
    hud->updateShurikens();
    EXPECT_EQ(hud->getTimeLabel(), nullptr);
    // Has to work with the nodes already gone, as a scene may be destroyed before its display is
    // cleaned.
    hud->clean();
    EXPECT_EQ(hud->getNode(), nullptr);
}

}  // namespace
