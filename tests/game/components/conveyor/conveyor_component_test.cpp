/*
 * Inflates conveyors from a JSON record, with and without a map object's properties, and reads
 * back the speed and the tags they accept. Instance keys carry a "conveyor_" prefix, may be text
 * and win over the record; a speed out of range is logged and read as 0.
 */
#include "game/components/conveyor/conveyor_component.hpp"

#include <cmath>

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using ConveyorComponentTest = ComponentRecordTest;

TEST_F(ConveyorComponentTest, SpeedAndAcceptedTagsWithInstanceOverrides) {
    RefPtr<ConveyorComponent> c = inflate<ConveyorComponent>(R"({"velocity": -2.5, "tags": "CharacterFoot|Monster"})");
    EXPECT_FLOAT_EQ(c->getSpeed(), -2.5f);
    EXPECT_TRUE(c->isAccepting(PhysicsTag::CharacterFoot));
    EXPECT_TRUE(c->isAccepting(PhysicsTag::Monster));
    EXPECT_FALSE(c->isAccepting(PhysicsTag::CharacterBody));

    // The instance's tags replace the record's, they are not merged: Monster is gone once the
    // instance says "Bullet|Nonsense".
    RefPtr<ConveyorComponent> placed =
        inflate<ConveyorComponent>(R"({"velocity": -2.5, "tags": "Monster"})",
                                   R"({"conveyor_velocity": "4", "conveyor_tags": "Bullet|Nonsense"})");
    EXPECT_FLOAT_EQ(placed->getSpeed(), 4);
    EXPECT_TRUE(placed->isAccepting(PhysicsTag::Bullet));
    EXPECT_FALSE(placed->isAccepting(PhysicsTag::Monster));
    // An unknown name adds nothing, not the tag every untagged fixture has.
    EXPECT_EQ(placed->getTags().size(), 1u);
    EXPECT_FALSE(placed->isAccepting(PhysicsTag::None));

    EXPECT_TRUE(inflate<ConveyorComponent>(R"({})")->getTags().empty());
}

TEST_F(ConveyorComponentTest, ASpeedNoBodyCouldTakeIsReportedAndZero) {
    for (const char* json : {R"({"velocity": 1e30})", R"({"velocity": -1000})"}) {
        // The log is shared by both passes, so without clearing it the first speed's message would
        // satisfy the second check too.
        log.clear();
        EXPECT_EQ(inflate<ConveyorComponent>(json)->getSpeed(), 0) << json;
        EXPECT_TRUE(log.contains("\"velocity\"")) << json;
    }
}

}  // namespace
