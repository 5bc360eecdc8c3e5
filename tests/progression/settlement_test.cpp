/*
 * These tests check what an attempt leaves in the profile when it ends: power points, gold, cash,
 * items, mission rewards and unlocked levels. Most follow one path: play() makes a level current,
 * builds its missions and begins the attempt, events and amounts are fed to the player, and
 * finish(), gameOver() or gameDismissed() settles it. The results are read from the profile and
 * the world, and in one test also from the saved file after a restart.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>

#include "progression/mission_property.hpp"
#include "tests/progression/progression_fixture.hpp"

namespace progression_test {
namespace {

using Settlement = std::function<void(PlayerManager&)>;

TEST_F(ProgressionTest, PowerPointsSumEveryTermOnceAndCountWholeSecondsLeft) {
    play(level("babyland", "lev2"));
    player()->addScores(1000);
    player()->addEggs(5);
    // Brings the count to exactly 2, whatever the starting number is.
    player()->addShurikens(2 - PlayerManager::START_SHURIKENS);
    player()->addCoins(30);
    // The values stand for egg, life, shuriken, coin and second left, in that order. With a score
    // of 1000 that gives 5 * 100, 3 * 50, 2 * 10, 30 * 5 and 12 * 20, together 2060; the 0.7 of a
    // second earns nothing.
    player()->setPointValues({100, 50, 10, 5, 20});
    player()->setTimeLeft(12.7f);
    player()->finish();
    EXPECT_EQ(player()->getCoinsGained(), 30);
    EXPECT_EQ(player()->getPowerPoints(), 1000 + 500 + 150 + 20 + 150 + 240);
    EXPECT_EQ(profile()->getPowerPoints().getValue(), 2060);

    // 0 is a computed value too; time past the limit counts nothing; huge values saturate.
    player()->init();
    player()->setPointValues({0, 0, 0, 0, 20});
    // Taken as it is, -3 seconds at 20 points would make the total -60.
    player()->setTimeLeft(-3.0f);
    player()->addLives(-3);
    player()->addShurikens(-100);
    // This read also fixes the result for the attempt, which is why the 500 points added next do
    // not show.
    EXPECT_EQ(player()->getPowerPoints(), 0);
    player()->addScores(500);
    EXPECT_EQ(player()->getPowerPoints(), 0) << "cached until the next init";
    player()->init();
    player()->setPointValues({INT_MAX, 0, 0, 0, 0});
    // Three times INT_MAX does not fit an int, so the total stops at INT_MAX.
    player()->addEggs(3);
    EXPECT_EQ(player()->getPowerPoints(), INT_MAX);
}

TEST_F(ProgressionTest, WinningALevelUnlocksTheNextByListPositionOnly) {
    struct Case {
        const char* level;
        int unlockedBefore, unlockedAfter;
    };
    // A win opens the level after the one played, not one more level per win. Winning lev1 again
    // with two open leaves two, lev2 with three open leaves three, and lev3 has no successor to
    // open.
    const Case cases[] = {{"lev1", 1, 2}, {"lev1", 2, 2}, {"lev2", 2, 3}, {"lev3", 3, 3}, {"lev2", 3, 3}};
    for (const Case& c : cases) {
        world("babyland")->setUnlockedLevelCount(c.unlockedBefore);
        play(level("babyland", c.level));
        player()->finish();
        EXPECT_EQ(world("babyland")->getUnlockedLevelCount(), c.unlockedAfter) << c.level << " " << c.unlockedBefore;
    }
}

TEST_F(ProgressionTest, AnAttemptSettlesExactlyOnce) {
    const Settlement won = [](PlayerManager& p) { p.finish(); };
    const Settlement lost = [](PlayerManager& p) { p.gameOver(); };
    const Settlement quit = [](PlayerManager& p) { p.gameDismissed(); };
    struct Case {
        const char* what;
        Settlement first, second;
        int gold;      // after the first settlement only
        int unlocked;  // levels open after it
    };
    // A win pays the 150 held before, 50 from the kill mission and the 2 coins picked up. The
    // collect mission stays unpaid because addCoins() does not notify a collected pickup. A loss
    // or a quit leaves 150 and opens no level.
    const Case cases[] = {{"finish twice", won, won, 150 + 50 + 2, 2},
                          {"finish then gameOver", won, lost, 150 + 50 + 2, 2},
                          {"gameOver then dismissed", lost, quit, 150, 1},
                          {"dismissed then finish", quit, won, 150, 1}};
    for (const Case& c : cases) {
        std::remove(dir.file("save/profile.edt").c_str());  // each case from a fresh installation
        restart();
        profile()->getGold().setValue(150);
        profile()->setPickupAmount("ice", 4);
        world("babyland")->setUnlockedLevelCount(1);
        // A quit writes nothing, so the file has to hold the starting state already for the
        // reloaded checks to find it.
        ASSERT_EQ(profile()->save(), 0);
        play(level("babyland", "lev1"));
        ASSERT_EQ(player()->takePickup(PickupManager::getInstance()->getPickupByClass(PickupClass::Ice), 3), 3);
        player()->addCoins(2);
        player()->notifyMonsterKilled({});
        c.first(*player());
        // Read between the two endings: these values need no column in the table, as the second
        // ending must simply leave them as they are.
        const int stock = profile()->getPickupAmount("ice");
        const int kills = AchievementManager::getInstance()->findAchievement("kills")->getCurrent();
        // A copy, not a reference, because restart() frees the level before the flags are compared
        // again.
        const auto flags = level("babyland", "lev1")->getProgress().missions;
        const std::string saved = dir.read("save/profile.edt");
        c.second(*player());
        EXPECT_EQ(dir.read("save/profile.edt"), saved) << c.what << ": saved once";
        EXPECT_EQ(profile()->getGold().getValue(), c.gold) << c.what;
        EXPECT_EQ(profile()->getPickupAmount("ice"), stock) << c.what;
        EXPECT_EQ(AchievementManager::getInstance()->findAchievement("kills")->getCurrent(), kills) << c.what;
        EXPECT_EQ(world("babyland")->getUnlockedLevelCount(), c.unlocked) << c.what;
        // A retry takes the items out once; a second refill takes nothing more.
        player()->refillPickups();
        player()->refillPickups();
        // After a win the three carried ice are back and the third mission has added one, so 5
        // drops to 2; after a loss or a quit 4 drops to 1. The reload below finds the full stock
        // again.
        EXPECT_EQ(profile()->getPickupAmount("ice"), stock - 3) << c.what;
        // A quit saves nothing: the file holds the state before the attempt, which is the same.
        restart();
        EXPECT_EQ(profile()->getGold().getValue(), c.gold) << c.what << " reloaded";
        EXPECT_EQ(profile()->getPickupAmount("ice"), stock) << c.what << " reloaded";
        EXPECT_EQ(level("babyland", "lev1")->getProgress().missions, flags) << c.what << " reloaded";
        EXPECT_EQ(AchievementManager::getInstance()->findAchievement("kills")->getCurrent(), kills) << c.what;
        EXPECT_EQ(world("babyland")->getUnlockedLevelCount(), c.unlocked) << c.what << " reloaded";
    }
}

TEST_F(ProgressionTest, CoinsCreditedDuringPlayAreKeptAndALostAttemptKeepsTheStartingBalance) {
    profile()->getGold().setValue(100);
    play(level("babyland", "lev2"));
    player()->addCoins(40);
    profile()->getGold().setValue(125);  // a reward paid while the level runs
    player()->finish();
    // The gain is added to the balance at the end, 125 + 40. Writing back the starting balance
    // plus the gain would give 140 and lose the reward.
    EXPECT_EQ(profile()->getGold().getValue(), 165);

    play(level("babyland", "lev2"));
    player()->addCoins(40);
    player()->gameOver();
    EXPECT_EQ(profile()->getGold().getValue(), 165);
}

TEST_F(ProgressionTest, MissionsPayOnceAndTheSeasonalWorldPaysOnlyTheLatest) {
    play(level("babyland", "lev1"));
    ASSERT_EQ(player()->getMissions().size(), 3u);
    player()->notifyMonsterKilled({});
    player()->notifyPickupCollected(PickupClass::Coin);
    player()->notifyPickupCollected(PickupClass::Coin);
    // No coins were added with addCoins(), so the 50 gold checked next is the kill mission's
    // reward alone.
    player()->finish();
    EXPECT_EQ(profile()->getGold().getValue(), 50);
    EXPECT_EQ(profile()->getCash().getValue(), 2);
    EXPECT_EQ(profile()->getPickupAmount("ice"), 1);
    // A reference to the level's own flags, valid as long as the catalogue is not freed.
    const auto& flags = level("babyland", "lev1")->getProgress().missions;
    EXPECT_EQ(flags, (std::array<int, 3>{1, 1, 1}));

    // Won again: every mission starts completed and closed, none pays.
    play(level("babyland", "lev1"));
    for (const auto& m : player()->getMissions()) EXPECT_TRUE(m->isCompleted() && m->isClosed());
    player()->notifyMonsterKilled({});
    player()->finish();
    EXPECT_EQ(profile()->getGold().getValue(), 50);
    EXPECT_EQ(profile()->getCash().getValue(), 2);

    LevelProperty* seasonal = level("noel", "lev21");
    // The steps of play() are written out because the missions are passed in explicitly here. The
    // order is the same: current level, missions, then init().
    LevelManager::getInstance()->setCurrentLevel(seasonal);
    player()->initMissions(seasonal, lev1Missions());
    player()->init();
    player()->notifyMonsterKilled({});  // missions 0 and 2 (no deaths) complete; 1 does not
    player()->finish();
    // Completion is recorded for both missions although only the later one is rewarded, so the
    // flags alone do not tell what was paid.
    EXPECT_EQ(seasonal->getProgress().missions, (std::array<int, 3>{1, 0, 1}));
    EXPECT_EQ(profile()->getGold().getValue(), 50) << "mission 0 is marked but does not pay";
    EXPECT_EQ(profile()->getPickupAmount("ice"), 2) << "mission 2 pays";
}

TEST_F(ProgressionTest, AMapOutsideTheCatalogueSettlesCurrenciesAndItemsButNoLevel) {
    profile()->setPickupAmount("ice", 2);
    // With no level, carried items and coins still settle: both ice leave the stock and come back
    // unused. The three eggs have no level to be recorded on, so babyland's total stays 0.
    play(nullptr);
    player()->takePickup(PickupManager::getInstance()->getPickupByClass(PickupClass::Ice), 2);
    player()->addCoins(9);
    player()->addEggs(3);
    player()->finish();
    EXPECT_EQ(profile()->getGold().getValue(), 9);
    EXPECT_EQ(profile()->getPickupAmount("ice"), 2);
    EXPECT_EQ(world("babyland")->getTotalEggs(), 0);
}

}  // namespace
}  // namespace progression_test
