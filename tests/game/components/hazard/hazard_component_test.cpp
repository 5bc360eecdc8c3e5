/*
 * Inflates hazards from records and map objects and checks their class, tags, flags and leftover.
 * The leftover names another prototype and is looked up while inflating, which is why the fixture
 * registers two of them first. The last test also sends a hazard through the pool.
 */
#include "game/components/hazard/hazard_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using component_test::record;
using engine::RefPtr;

class HazardComponentTest : public ComponentRecordTest {
protected:
    void SetUp() override {
        ComponentRecordTest::SetUp();
        // Only these two names can be resolved as a leftover; "crater" below is refused because it
        // is not among them.
        level.prototypes["ash"] = record(R"({"render": {"image": "ash.png"}})");
        level.prototypes["smoke"] = record(R"({"render": {"image": "smoke.png"}})");
    }
};

TEST_F(HazardComponentTest, FieldsFromTheRecordAndTheInstanceWins) {
    struct Case {
        const char* label;
        const char* record;
        const char* instance;
        HazardClass expected;
        std::set<PhysicsTag> tags;
        bool persistent, fromMonster;
        const char* leftover;
    };
    // Instance keys carry a "hazard_" prefix and their values are text, so "true" must be read as
    // a flag. Names that are not known fall away: "Lava" adds no tag and the class "Acid" becomes
    // None.
    const Case cases[] = {
        {"defaults", R"({})", "", HazardClass::None, {}, true, false, ""},
        {"record",
         R"({"class": "Fire", "tags": "CharacterBody|Monster|Lava", "persistent": false, "fromMonster": true,
                       "leftover": "ash"})",
         "",
         HazardClass::Fire,
         {PhysicsTag::CharacterBody, PhysicsTag::Monster},
         false,
         true,
         "ash"},
        {"instance wins",
         R"({"class": "Fire", "tags": "Monster", "persistent": false, "leftover": "ash"})",
         R"({"hazard_class": "Toxic", "hazard_tags": "CharacterFoot", "hazard_persistent": "true",
             "hazard_fromMonster": "true", "hazard_leftover": "smoke"})",
         HazardClass::Toxic,
         {PhysicsTag::CharacterFoot},
         true,
         true,
         "smoke"},
        {"an unknown class", R"({"class": "Acid"})", "", HazardClass::None, {}, true, false, ""},
    };
    for (const Case& c : cases) {
        RefPtr<HazardComponent> h = inflate<HazardComponent>(c.record, c.instance);
        ASSERT_TRUE(h) << c.label;
        EXPECT_EQ(h->getHazardClass(), c.expected) << c.label;
        EXPECT_EQ(h->getTags(), c.tags) << c.label;
        EXPECT_EQ(h->isPersistent(), c.persistent) << c.label;
        EXPECT_EQ(h->isFromMonster(), c.fromMonster) << c.label;
        EXPECT_EQ(h->getLeftover(), c.leftover) << c.label;
    }
    // Checked over the whole table: not even the unknown tag and class may leave a message about a
    // prototype hazard.
    EXPECT_FALSE(log.contains("prototype hazard"));
}

TEST_F(HazardComponentTest, ALeftoverNamingNoPrototypeIsReportedAndDroppedAndAReusedHazardIsFresh) {
    RefPtr<HazardComponent> h =
        inflate<HazardComponent>(R"({"class": "Mine", "tags": "Bullet", "leftover": "crater"})");
    EXPECT_EQ(h->getLeftover(), "");
    EXPECT_TRUE(log.contains("crater"));

    RefPtr<HazardComponent> fire =
        inflate<HazardComponent>(R"({"class": "Fire", "tags": "Monster", "leftover": "ash"})");
    HazardComponent* first = fire.get();
    recycle(fire);
    fire = nullptr;
    // This record gives neither tags nor leftover, so a Monster tag or "ash" here could only come
    // from the hazard's earlier use.
    RefPtr<HazardComponent> next = inflate<HazardComponent>(R"({"class": "Blades"})");
    ASSERT_EQ(next.get(), first);
    EXPECT_TRUE(next->getTags().empty());
    EXPECT_EQ(next->getLeftover(), "");
    EXPECT_TRUE(next->isPersistent());
}

}  // namespace
