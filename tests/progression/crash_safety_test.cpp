// A process killed at any moment leaves a profile a fresh start can use: the last settlement it
// acknowledged or the one after, whole, and never the defaults.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "engine/base/random.hpp"
#include "tests/progression/progression_fixture.hpp"

namespace progression_test {
namespace {

constexpr int STOCK = 100000;
constexpr int GOLD_PER_WIN = 3;
constexpr int PP_PER_WIN = 7;

class CrashSafetyTest : public ProgressionTest {
protected:
    PickupProperty* ice() { return PickupManager::getInstance()->getPickupByClass(PickupClass::Ice); }

    // Win n of the child's loop: lev2 with 3 coins, n eggs and one of two carried items used.
    void settleWin(int n) {
        play(level("babyland", "lev2"));
        player()->setPointValues({0, 0, 0, 0, 0});
        player()->addScores(PP_PER_WIN);
        player()->addCoins(GOLD_PER_WIN);
        player()->addEggs(n);
        player()->takePickup(ice(), 2);
        player()->getPickups().front()->setAmount(1);
        player()->finish();  // saves
    }

    // The child settles and saves until killed, writing each finished save's number to `ack`.
    [[noreturn]] void saveLoop(int ack) {
        for (int n = 1; n < 1000000; ++n) {
            settleWin(n);
            if (::write(ack, &n, sizeof n) != sizeof n) break;
        }
        ::_exit(0);
    }

    // Forks the loop, kills it after a seeded number of microseconds; answers the last save acknowledged.
    int killSaveLoopAt(int micros) {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            saveLoop(fds[1]);
        }
        ::close(fds[1]);
        ::usleep(useconds_t(micros));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        int last = 0, n = 0;
        while (::read(fds[0], &n, sizeof n) == sizeof n) last = n;
        ::close(fds[0]);
        return last;
    }

    void killMidSave(int kills, uint64_t seed) {
        engine::Random::getInstance().reseed(seed);
        for (int k = 0; k < kills; ++k) {
            std::remove(dir.file("save/profile.edt").c_str());
            restart();
            profile()->setPickupAmount("ice", STOCK);
            ASSERT_EQ(profile()->save(), 0);
            const int acked = killSaveLoopAt(engine::randomInt(0, 20000));
            restart();
            // The loaded state names its settlement by the gold; every other field must agree with it.
            const int n = profile()->getGold().getValue() / GOLD_PER_WIN;
            ASSERT_TRUE(n == acked || n == acked + 1) << "kill " << k << ": loaded " << n << ", acked " << acked;
            ASSERT_EQ(profile()->getGold().getValue(), n * GOLD_PER_WIN) << "kill " << k;
            ASSERT_EQ(profile()->getPickupAmount("ice"), STOCK - n) << "kill " << k;
            ASSERT_EQ(profile()->getPowerPoints().getValue(), n * PP_PER_WIN) << "kill " << k;
            ASSERT_EQ(level("babyland", "lev2")->getProgress().bestEggs, n) << "kill " << k;
        }
    }
};

TEST_F(CrashSafetyTest, AKillMidSaveLeavesTheLastAcknowledgedSettlementOrTheNext) { killMidSave(200, 17); }

// The long run: ctest lists it as disabled; run it with
// game_tests --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_Long*'.
TEST_F(CrashSafetyTest, DISABLED_LongAThousandKillsMidSave) { killMidSave(1000, 1017); }

TEST_F(CrashSafetyTest, AKillMidAttemptAfterASaveKeepsTheCarriedItems) {
    profile()->setPickupAmount("ice", 5);
    profile()->setPickupAmount("gold", 2);
    ASSERT_EQ(profile()->save(), 0);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        play(level("babyland", "lev1"));
        player()->takePickup(ice(), 3);
        player()->takePickup(PickupManager::getInstance()->getPickupByClass(PickupClass::Gold), 2);
        const char ok = profile()->save() == 0 ? 'y' : 'n';  // as when the game goes to the background
        (void)!::write(fds[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(fds[1]);
    char ok = 0;
    pollfd wait{fds[0], POLLIN, 0};
    ASSERT_EQ(::poll(&wait, 1, 10000), 1);
    ASSERT_EQ(::read(fds[0], &ok, 1), 1);
    ::close(fds[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(ok, 'y');
    restart();
    EXPECT_EQ(profile()->getPickupAmount("ice"), 5);
    EXPECT_EQ(profile()->getPickupAmount("gold"), 2);
}

TEST_F(CrashSafetyTest, ASaveDuringALevelCountsTheCarriedItemsAndTheLevelEndLeavesThemCounted) {
    profile()->setPickupAmount("ice", 4);
    play(level("babyland", "lev1"));
    ASSERT_EQ(player()->takePickup(ice(), 3), 3);
    EXPECT_EQ(profile()->getPickupAmount("ice"), 1) << "the stock in memory lends them to the level";
    ASSERT_EQ(profile()->save(), 0);
    // One used; the settlement returns the other two.
    player()->getPickups().front()->setAmount(2);
    player()->gameOver();
    EXPECT_EQ(profile()->getPickupAmount("ice"), 3);
    restart();
    EXPECT_EQ(profile()->getPickupAmount("ice"), 3);
}

}  // namespace
}  // namespace progression_test
