/*
 * These tests pin down the bookkeeping of a single attempt in PlayerManager, apart from any level
 * or catalogue. Each one starts from a profile holding 250 gold, changes lives, coins, shurikens,
 * score or event counts, and reads them back. The attempt is in play until its first ending call,
 * and init() returns it to the starting values.
 */
#include "progression/player_manager.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "data/profile_manager.hpp"
#include "engine/assets/file_utils.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

class PlayerManagerTest : public testing::Test {
protected:
    // The order matters: the writable folder is set before the profile is first asked for, and the
    // gold before the player is created, because a new player shows the profile's 250 coins
    // without a call to init().
    void SetUp() override {
        ASSERT_TRUE(engine::FileUtils::getInstance().setWritablePath(dir.file("save")));
        ProfileManager::getInstance()->getGold().setValue(250);
        player = PlayerManager::getInstance();
    }
    // Teardown runs in reverse order of setup, so nothing is freed while a manager that was built
    // on it still exists.
    void TearDown() override {
        PlayerManager::freeInstance();
        ProfileManager::freeInstance();
        engine::FileUtils::freeInstance();
    }

    testing_support::TempDir dir;
    // Not owned: it points at the singleton and is invalid once freeInstance() has run.
    PlayerManager* player = nullptr;
};

TEST_F(PlayerManagerTest, AnAttemptStartsWithThreeLivesTheProfilesCoinsAndNothingCounted) {
    EXPECT_EQ(player->getLives(), 3);
    EXPECT_EQ(player->getCoins(), 250);
    EXPECT_EQ(player->getShurikens(), PlayerManager::START_SHURIKENS);
    EXPECT_EQ(player->getScore(), 0);
    EXPECT_EQ(player->getOutcome(), PlayerManager::Outcome::PLAYING);

    player->addScore(40);
    player->addCoins(3);
    player->takeLife();
    player->takeShuriken();
    player->notifyMonsterKilled({"walker", true, false, true, false, PickupClass::None});
    player->notifyCharacterDied();
    player->notifyPickupUsed({PickupClass::Shuriken, false, true});
    player->notifyPickupCollected(PickupClass::Coin);
    // Ending the attempt moves the outcome away from PLAYING, so the check after init() proves
    // that the outcome is reset along with the counts.
    player->gameOver();
    player->init();
    EXPECT_EQ(player->getLives(), 3);
    EXPECT_EQ(player->getCoins(), 250);
    EXPECT_EQ(player->getShurikens(), PlayerManager::START_SHURIKENS);
    EXPECT_EQ(player->getScore(), 0);
    EXPECT_EQ(player->getKills(), 0);
    EXPECT_EQ(player->getDeaths(), 0);
    EXPECT_EQ(player->getPickupsUsed(PickupClass::Shuriken), 0);
    EXPECT_EQ(player->getPickupsCollected(PickupClass::Coin), 0);
    EXPECT_EQ(player->getOutcome(), PlayerManager::Outcome::PLAYING);
    // The coins of the attempt are the attempt's: the profile is not touched.
    EXPECT_EQ(ProfileManager::getInstance()->getGold().getValue(), 250);
}

TEST_F(PlayerManagerTest, AmountsStayBetweenZeroAndTheLargestInteger) {
    player->addScore(INT_MAX - 5);
    // The plain sum would pass INT_MAX by 5; the score stops at the limit. At the other end, 250 -
    // 1000 stops at 0.
    player->addScore(10);
    EXPECT_EQ(player->getScore(), INT_MAX);
    player->addCoins(-1000);
    EXPECT_EQ(player->getCoins(), 0);

    for (int i = 0; i < 3; ++i) EXPECT_TRUE(player->takeLife());
    // A refused take changes nothing, so no debt builds up: one life given afterwards makes 1, and
    // five shurikens added to none make 5.
    EXPECT_FALSE(player->takeLife());
    EXPECT_EQ(player->getLives(), 0);
    player->giveLife();
    EXPECT_EQ(player->getLives(), 1);

    for (int i = 0; i < PlayerManager::START_SHURIKENS; ++i) EXPECT_TRUE(player->takeShuriken());
    EXPECT_FALSE(player->takeShuriken());
    EXPECT_EQ(player->getShurikens(), 0);
    player->addShurikens(5);
    EXPECT_EQ(player->getShurikens(), 5);
}

TEST_F(PlayerManagerTest, EventsAreCountedByKind) {
    player->notifyMonsterKilled({"walker", true, false, true, false, PickupClass::None});
    player->notifyMonsterKilled({"bat", false, true, true, false, PickupClass::Hollow});
    player->notifyCharacterDied();
    player->notifyPickupUsed({PickupClass::Shuriken, false, false});
    // The two uses differ in their flags but count under the same class, giving 2. A class with no
    // event, such as Egg, reads as 0.
    player->notifyPickupUsed({PickupClass::Shuriken, true, false});
    player->notifyPickupCollected(PickupClass::Coin);
    EXPECT_EQ(player->getKills(), 2);
    EXPECT_EQ(player->getLastKill().monsterName, "bat");
    EXPECT_EQ(player->getLastKill().pickupClass, PickupClass::Hollow);
    EXPECT_EQ(player->getDeaths(), 1);
    EXPECT_EQ(player->getPickupsUsed(PickupClass::Shuriken), 2);
    EXPECT_EQ(player->getPickupsUsed(PickupClass::Egg), 0);
    EXPECT_EQ(player->getPickupsCollected(PickupClass::Coin), 1);
}

// The first ending fixes the outcome and the second call is ignored, even a win after a loss.
TEST_F(PlayerManagerTest, AnAttemptEndsOnceWhicheverWayComesFirst) {
    using End = std::function<void(PlayerManager&)>;
    const End won = [](PlayerManager& p) { p.finish(); };
    const End lost = [](PlayerManager& p) { p.gameOver(); };
    const End quit = [](PlayerManager& p) { p.gameDismissed(); };
    struct Case {
        End first, second;
        PlayerManager::Outcome outcome;
    };
    const Case cases[] = {
        {won, lost, PlayerManager::Outcome::WON},
        {lost, won, PlayerManager::Outcome::LOST},
        {quit, won, PlayerManager::Outcome::QUIT},
    };
    for (const Case& c : cases) {
        // Without this the WON of the first row would stay in force and decide the rows after it.
        player->init();
        c.first(*player);
        c.second(*player);
        EXPECT_EQ(player->getOutcome(), c.outcome);
    }
}

TEST_F(PlayerManagerTest, AFreedManagerIsMadeAgainClean) {
    player->addScore(99);
    PlayerManager::freeInstance();
    EXPECT_FALSE(PlayerManager::hasInstance());
    // The fixture's pointer is stale here, so the new instance is fetched through getInstance(),
    // which creates it.
    EXPECT_EQ(PlayerManager::getInstance()->getScore(), 0);
}

}  // namespace
