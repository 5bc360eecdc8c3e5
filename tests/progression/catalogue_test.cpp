/*
 * These tests drive the progression catalogues from raw text and JSON to the state a player sees.
 * They cover mission relations and counting, level records, world unlocking, saved progress,
 * achievement tiers and the handling of malformed entries. Except for the plain relation checks,
 * they run on the shared fixture, whose start() loads the encoded files and whose restart() frees
 * the singletons and loads again. Pointers obtained from a manager before restart() therefore have
 * to be looked up anew afterwards.
 */
#include <gtest/gtest.h>

#include "progression/achievements.hpp"
#include "progression/missions.hpp"
#include "tests/progression/progression_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace progression_test {
namespace {

// A check has three answers: 1 is satisfied now, 0 is not yet, and -1 is failed for good. The last
// exists because counts only grow: with target 3, "==" gives 0 at count 2, since one more event
// can still satisfy it, but -1 at count 4, from which there is no way back.
TEST(MissionChecks, EveryRelationBelowAtAndAboveItsTarget) {
    using R = MissionValueCondition;
    struct Case {
        const char* text;
        int below, at, above;  // counts 2, 3, 4 against target 3
    };
    const Case cases[] = {{"==", 0, 1, -1}, {"!=", 1, 0, 1}, {"<", 1, -1, -1},
                          {"<=", 1, 1, -1}, {">", 0, 0, 1},  {">=", 0, 1, 1}};
    for (const Case& c : cases) {
        // EQUAL is the fallback for text that does not parse, so a relation the parser failed to
        // recognise would behave as "==" and break the other rows.
        const R r = MissionValueConditionCheck::parse(c.text, R::EQUAL);
        EXPECT_EQ(MissionValueConditionCheck::check(3, 2, r), c.below) << c.text;
        EXPECT_EQ(MissionValueConditionCheck::check(3, 3, r), c.at) << c.text;
        EXPECT_EQ(MissionValueConditionCheck::check(3, 4, r), c.above) << c.text;
    }
    // Unknown text yields the fallback passed in, here LESS_EQUAL, and is not read as the similar
    // ">=".
    EXPECT_EQ(MissionValueConditionCheck::parse("=>", R::LESS_EQUAL), R::LESS_EQUAL);
    EXPECT_TRUE(MissionTrivalueCheck::ok(0, false));
    EXPECT_TRUE(MissionTrivalueCheck::ok(-1, false));
    EXPECT_FALSE(MissionTrivalueCheck::ok(1, false));
    // A 2 is not taken as a plain yes: it is refused even when the actual value is true.
    EXPECT_FALSE(MissionTrivalueCheck::ok(2, true));
}

TEST_F(ProgressionTest, MissionsCountOnlyTheEventsTheyAskFor) {
    // The missions are created directly, without initMissions(), and still receive the events
    // notified on the player. This one asks for three stomped walkers, so an event has to match
    // both the name and the way of killing to count.
    auto kill = KillMonsterMission::create(
        0, "", PickupClass::Coin, 1,
        {{"name", DataValue("walker")}, {"amount", DataValue(3)}, {"stomping", DataValue(1)}});
    auto die = DieMission::create(1, "", PickupClass::None, 0, {{"amount", DataValue(1)}});
    auto collect = CollectPickupMission::create(
        2, "", PickupClass::None, 0,
        {{"item", DataValue("Coin")}, {"relation", DataValue("==")}, {"amount", DataValue(10)}});
    auto find =
        FindObjectMission::create(3, "", PickupClass::None, 0, {{"portal", DataValue(2)}, {"door", DataValue(0)}});
    // With no relation given, the amount is an upper limit: zero deaths and one death satisfy an
    // amount of 1, and the second death fails it. That is why the mission is complete before
    // anything has happened.
    EXPECT_TRUE(die->isCompleted());
    // Name and number are right here, so only the missing stomp can keep the count at 0.
    for (int i = 0; i < 3; ++i) player()->notifyMonsterKilled({"walker", false, false, false, true});  // by a bullet
    player()->notifyMonsterKilled({"bat", false, false, true, false});
    EXPECT_EQ(kill->getCount(), 0);
    for (int i = 0; i < 3; ++i) player()->notifyMonsterKilled({"walker", true, false, true, false});
    EXPECT_TRUE(kill->isCompleted());
    player()->notifyCharacterDied();
    EXPECT_TRUE(die->isCompleted() && !die->isClosed());
    player()->notifyCharacterDied();
    // Closed without being completed is the failed state. The first death left the mission open,
    // because a further one could still spoil it.
    EXPECT_TRUE(die->isClosed() && !die->isCompleted());
    for (int i = 0; i < 10; ++i) player()->notifyPickupCollected(PickupClass::Coin);
    EXPECT_TRUE(collect->isCompleted());
    // An exact target can be overshot: the tenth coin completes the mission and the eleventh turns
    // it into a failure.
    player()->notifyPickupCollected(PickupClass::Coin);
    EXPECT_TRUE(collect->isClosed() && !collect->isCompleted());
    EXPECT_EQ(find->getWanted().size(), 1u) << "a count of 0 drops the name";
    // Two portals are wanted, so the first leaves the mission at one of two.
    player()->notifyObjectFound({"portal"});
    EXPECT_FALSE(find->isCompleted());
    player()->notifyObjectFound({"portal"});
    EXPECT_TRUE(find->isCompleted());
}

TEST_F(ProgressionTest, LevelRecordsDefaultsAndMissionFiles) {
    LevelProperty* lev1 = level("babyland", "lev1");
    EXPECT_EQ(lev1->getMissions().size(), 3u);
    EXPECT_EQ(lev1->getBg(), "meadow/");
    // The two positions are independent: index 12 comes from the digits of the id, while list
    // index 4 is the place passed to buildRecord(). No lev12.mis exists in the content folder,
    // which gives an empty mission list and not a failed creation.
    auto lev12 = LevelProperty::create(world("babyland"), LevelProperty::buildRecord("lev12", 4, "x/"));
    EXPECT_EQ(lev12->getIndex(), 12);
    EXPECT_EQ(lev12->getListIndex(), 4);
    EXPECT_EQ(lev12->getName(), "lev12");
    EXPECT_EQ(lev12->getFilename(), "Maps/lev12.tmx");
    EXPECT_EQ(lev12->getEgg(), "hud-egg");
    EXPECT_TRUE(lev12->getMissions().empty());

    testing_support::LogCapture log;
    // Four missions are one more than a level keeps; progress holds three flags, one for each
    // mission. The surplus is dropped and the file named in the log.
    content("lev5.mis", R"({"missions": [{"class": "Die"}, {"class": "Die"}, {"class": "Die"}, {"class": "Die"}]})");
    // Written directly and not through content(), so the file lacks the encoding the loader
    // expects. The level must still be created, with its background intact.
    dir.write("content/lev6.mis", "not encoded");
    auto lev5 = LevelProperty::create(nullptr, LevelProperty::buildRecord("lev5", 0, ""));
    auto lev6 = LevelProperty::create(nullptr, LevelProperty::buildRecord("lev6", 1, "b/"));
    EXPECT_EQ(lev5->getMissions().size(), 3u);
    EXPECT_EQ(lev6->getBg(), "b/");
    EXPECT_TRUE(log.contains("lev5.mis"));
    EXPECT_TRUE(log.contains("lev6.mis"));
}

TEST_F(ProgressionTest, OpeningAWorldAnswersWhyNotAndUnlocksOnce) {
    // One egg on each of three levels makes 3 of the 4 that babyland's minEggs asks for, hence "1
    // more" in the message. Babyland is the world consulted because its unlock list names
    // steampunk; noel stands in no such list and gets the other answer.
    for (int i = 0; i < 3; ++i) level("babyland", "lev" + std::to_string(i + 1))->getProgress().bestEggs = 1;
    EXPECT_EQ(LevelManager::getInstance()->openWorld("steampunk").message,
              "You need 1 more eggs\nin Babyland\nto unlock this world.");
    EXPECT_EQ(LevelManager::getInstance()->openWorld("noel").message, "COMING SOON...");
    // The total becomes 1 + 1 + 2 = 4, which meets the minimum exactly.
    level("babyland", "lev3")->getProgress().bestEggs = 2;
    EXPECT_TRUE(LevelManager::getInstance()->openWorld("steampunk").opened);
    EXPECT_EQ(AchievementManager::getInstance()->findAchievement("open")->getCurrent(), 1);
    // Saved at once: a fresh process finds it open.
    restart();
    EXPECT_FALSE(world("steampunk")->isLocked());
    EXPECT_EQ(AchievementManager::getInstance()->findAchievement("open")->getCurrent(), 1);
}

TEST_F(ProgressionTest, SavedWorldStateIsReadDefensively) {
    struct Case {
        const char* what;
        const char* saved;
        int unlocked, eggs, flag0, flag2;
    };
    // A level string holds the best eggs and then three mission flags, and is taken whole or not
    // at all: "3 1 0" leaves everything at 0. Numbers that do parse are brought into range, so "-5
    // 7 0 -1" gives 0 eggs and flags 1, 0, 1. The unlocked count is kept between 1 and the number
    // of levels, so 99 becomes 3 and -4 becomes 1.
    const Case cases[] = {
        {"four numbers", R"({"level": 2, "levels": ["3 1 0 1"]})", 2, 3, 1, 1},
        {"level past the end", R"({"level": 99})", 3, 0, 0, 0},
        {"level below 1", R"({"level": -4})", 1, 0, 0, 0},
        {"three numbers", R"({"levels": ["3 1 0"]})", 1, 0, 0, 0},
        {"trailing text", R"({"levels": ["3 1 0 1 x"]})", 1, 0, 0, 0},
        {"negative eggs, odd flags", R"({"levels": ["-5 7 0 -1"]})", 1, 0, 1, 1},
        {"five strings for three levels", R"({"levels": ["1 0 0 0", "1 0 0 0", "1 0 0 0", "9 1 1 1", "9 1 1 1"]})", 1,
         1, 0, 0},
        {"wrong shape", R"({"level": "two", "levels": {"a": 1}})", 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each row needs a freshly loaded world; otherwise a value left by the previous row could
        // pass for one that this row's data failed to set.
        restart();
        world("babyland")->loadFromData(Lirana::JsonUtils::getValueFromJson(c.saved).asValueMap());
        LevelProperty* lev1 = level("babyland", "lev1");
        EXPECT_EQ(world("babyland")->getUnlockedLevelCount(), c.unlocked) << c.what;
        EXPECT_EQ(lev1->getProgress().bestEggs, c.eggs) << c.what;
        EXPECT_EQ(lev1->getProgress().missions[0], c.flag0) << c.what;
        EXPECT_EQ(lev1->getProgress().missions[2], c.flag2) << c.what;
    }
    // The seasonal world has every level open, on a fresh profile and whatever was saved.
    EXPECT_EQ(world("noel")->getUnlockedLevelCount(), 2);
    world("noel")->loadFromData({{"level", DataValue(1)}});
    EXPECT_EQ(world("noel")->getUnlockedLevelCount(), 2);
}

TEST_F(ProgressionTest, AchievementsCapAtTheTierAndClaimMovesOn) {
    AchievementProperty* kills = AchievementManager::getInstance()->findAchievement("kills");
    // 8 + 4 would be 12, but the first tier stops at 10. The excess is lost: after the claim the
    // second tier starts from 0, not 2.
    kills->loadFromData({{"current", DataValue(8)}});
    AchievementEvent four;
    four.killed = 4;
    AchievementManager::getInstance()->postEvent(four);
    EXPECT_EQ(kills->getCurrent(), 10);
    ASSERT_TRUE(kills->claim());
    EXPECT_EQ(profile()->getGold().getValue(), 7);
    EXPECT_EQ(kills->getLevel(), 2);
    EXPECT_EQ(kills->getCurrent(), 0);
    EXPECT_FALSE(kills->claim());

    struct Case {
        const char* saved;
        int level, current;
        bool finished;
    };
    // The achievement has two tiers, so a saved level of 3 means finished. Level 0 is raised to 1
    // and its 99 cut to that tier's 10; a negative count becomes 0.
    const Case cases[] = {{R"({"level": 3})", 3, 0, true},
                          {R"({"level": 0, "current": 99})", 1, 10, false},
                          {R"({"level": 2, "current": -3})", 2, 0, false}};
    for (const Case& c : cases) {
        kills->loadFromData(Lirana::JsonUtils::getValueFromJson(c.saved).asValueMap());
        EXPECT_EQ(kills->getLevel(), c.level) << c.saved;
        EXPECT_EQ(kills->getCurrent(), c.current) << c.saved;
        EXPECT_EQ(kills->isFinished(), c.finished) << c.saved;
    }
    kills->loadFromData({{"level", DataValue(2)}, {"current", DataValue(50)}});
    ASSERT_TRUE(kills->claim());
    EXPECT_TRUE(kills->isFinished() && kills->isClaimed());
    EXPECT_EQ(profile()->getPickupAmount("ice"), 2);
    // Claiming the last tier leaves the count at 50, and later events no longer move it.
    AchievementManager::getInstance()->postEvent(four);
    EXPECT_EQ(kills->getCurrent(), 50);
}

TEST_F(ProgressionTest, BadCatalogueEntriesAreSkippedWithADataError) {
    testing_support::LogCapture log;
    // Only "c" survives, with its negative price turned into 0. The others fall out for not being
    // an object, for an unknown type, for having no image and for repeating an id.
    content("shopitems.edt", R"([1, {"id": "a", "type": "Nope", "image": "x.png"}, {"id": "b", "type": "Ice"},
        {"id": "c", "type": "Ice", "price": -5, "image": "c.png"}, {"id": "c", "type": "Gold", "image": "d.png"}])");
    // The first "w" stays with a single level, as the malformed level id and the repeated lev1 are
    // dropped one by one without losing the world.
    content("worlds.edt",
            R"({"worlds": ["x", {"name": "no id"}, {"id": "w", "levels": ["../etc/passwd", "lev1", "lev1"]},
        {"id": "w"}]})");
    content("achievements.edt",
            R"({"achievements": [{"id": "a", "class": "Fly", "levels": []}, {"id": "b", "class": "Die"}]})");
    restart();
    ASSERT_EQ(PickupManager::getInstance()->getPickups().size(), 1u);
    EXPECT_EQ(PickupManager::getInstance()->getPickups()[0]->getPrice(), 0);
    ASSERT_EQ(LevelManager::getInstance()->getWorlds().size(), 1u);
    EXPECT_EQ(world("w")->getLevels().size(), 1u);
    ASSERT_EQ(AchievementManager::getInstance()->getAchievements().size(), 1u);
    EXPECT_TRUE(AchievementManager::getInstance()->getAchievements()[0]->isFinished()) << "no tiers: finished";
    EXPECT_GE(log.count("data error"), 10);

    // Cleared so that the count below covers only the restart with the file missing, which must
    // report it exactly once.
    log.clear();
    dir.write("content/worlds.edt", "");
    std::remove(dir.file("content/worlds.edt").c_str());
    restart();
    EXPECT_TRUE(LevelManager::getInstance()->getWorlds().empty());
    EXPECT_EQ(log.count("worlds.edt"), 1);
}

}  // namespace
}  // namespace progression_test
