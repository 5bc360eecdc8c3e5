/*
 * Inflates monsters from records and map objects and checks hit points, flags and scores, then
 * counts hits down and reuses a pooled monster. Instance keys need the "monster_" prefix to have
 * an effect. Bad values are logged and replaced by usable ones, so a monster starts with at least
 * one hit point.
 */
#include "game/components/monster/monster_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using MonsterComponentTest = ComponentRecordTest;

TEST_F(MonsterComponentTest, FieldsComeFromTheRecordAndTheInstanceOverridesWin) {
    struct Case {
        const char* label;
        const char* record;
        const char* instance;
        int hp;
        bool stompable, shootable, deadlyArms;
        int stomp, special;
    };
    // Instance values are text: "0" and "false" both switch a flag off, and "@" introduces JSON,
    // so the scoring {"stomp": 7} wins over the record's 100. Plain "hp" and "render_hp" leave the
    // 2 hit points of the record alone.
    const Case cases[] = {
        {"defaults", R"({})", "", 1, true, true, true, 0, 0},
        {"record", R"({"name": "walker", "hp": 2, "stompable": false, "shootable": false, "deadlyArms": false,
                       "scoring": {"stomp": 100, "special": 150}})",
         "", 2, false, false, false, 100, 150},
        {"instance overrides", R"({"hp": 1, "stompable": true, "scoring": {"stomp": 100}})",
         R"({"monster_hp": "3", "monster_stompable": "false", "monster_deadlyArms": "0",
             "monster_scoring": "@{\"stomp\": 7}"})",
         3, false, true, false, 7, 0},
        {"an instance key of another kind is ignored", R"({"hp": 2})", R"({"hp": 5, "render_hp": 6})", 2, true, true,
         true, 0, 0},
    };
    for (const Case& c : cases) {
        RefPtr<MonsterComponent> m = inflate<MonsterComponent>(c.record, c.instance);
        ASSERT_TRUE(m) << c.label;
        EXPECT_EQ(m->getHp(), c.hp) << c.label;
        // A monster starts unhurt, so its maximum equals its current hit points, also when the
        // instance set them.
        EXPECT_EQ(m->getMaxHp(), c.hp) << c.label;
        EXPECT_EQ(m->isStompable(), c.stompable) << c.label;
        EXPECT_EQ(m->isShootable(), c.shootable) << c.label;
        EXPECT_EQ(m->hasDeadlyArms(), c.deadlyArms) << c.label;
        EXPECT_EQ(m->getScores("stomp"), c.stomp) << c.label;
        EXPECT_EQ(m->getScores("special"), c.special) << c.label;
        // No record here scores "normal"; a missing kind reads as 0.
        EXPECT_EQ(m->getScores("normal"), 0) << c.label;
    }
    EXPECT_FALSE(log.contains("prototype monster")) << "none of these records is wrong";
}

TEST_F(MonsterComponentTest, BadHitPointsAndScoringAreReportedAndReplaced) {
    // Zero hit points become 1, and a scoring that is a number instead of an object gives no
    // scores.
    RefPtr<MonsterComponent> m = inflate<MonsterComponent>(R"({"hp": 0, "scoring": 12})");
    EXPECT_EQ(m->getHp(), 1);
    EXPECT_EQ(m->getMaxHp(), 1);
    EXPECT_EQ(m->getScores("stomp"), 0);
    EXPECT_TRUE(log.contains("\"hp\""));
    EXPECT_TRUE(log.contains("\"scoring\""));
}

TEST_F(MonsterComponentTest, HitsStopAtZeroAndAReusedComponentStartsFresh) {
    RefPtr<MonsterComponent> m = inflate<MonsterComponent>(R"({"name": "boss", "hp": 2, "stompable": false,
                                                                "scoring": {"stomp": 5}})");
    // takeHit() returns what is left: 2 goes to 1, then 0, and a further hit stays at 0 instead of
    // going negative. The maximum is not touched.
    EXPECT_EQ(m->takeHit(), 1);
    EXPECT_EQ(m->takeHit(), 0);
    EXPECT_EQ(m->takeHit(), 0);
    EXPECT_EQ(m->getMaxHp(), 2);

    MonsterComponent* first = m.get();
    recycle(m);
    m = nullptr;
    RefPtr<MonsterComponent> next = inflate<MonsterComponent>(R"({})");
    ASSERT_EQ(next.get(), first) << "taken from the pool";
    EXPECT_EQ(next->getName(), "");
    EXPECT_EQ(next->getHp(), 1);
    EXPECT_TRUE(next->isStompable());
    EXPECT_EQ(next->getScores("stomp"), 0);
}

}  // namespace
