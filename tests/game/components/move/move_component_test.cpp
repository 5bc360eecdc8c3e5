/*
 * Checks the drift speeds read from a record: missing ones are 0, the map object has no say, and
 * unusable ones are logged and replaced.
 */
#include "game/components/move/move_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using MoveComponentTest = ComponentRecordTest;

TEST_F(MoveComponentTest, SpeedsFromTheRecordAndOutOfRangeOnesAreClamped) {
    RefPtr<MoveComponent> still = inflate<MoveComponent>(R"({})");
    EXPECT_EQ(still->getVx(), 0);
    EXPECT_EQ(still->getVy(), 0);
    RefPtr<MoveComponent> cloud = inflate<MoveComponent>(R"({"vx": -0.4, "vy": 0.1})", R"({"move_vx": 3})");
    EXPECT_FLOAT_EQ(cloud->getVx(), -0.4f) << "a drift takes nothing from its map object";
    EXPECT_FLOAT_EQ(cloud->getVy(), 0.1f);
    EXPECT_FALSE(log.contains("prototype move"));

    // 1e12 is a valid float and is cut to the limit. -1e39 is beyond a float's range of about
    // 3.4e38, so it has no finite value to cut and becomes 0.
    RefPtr<MoveComponent> wild = inflate<MoveComponent>(R"({"vx": 1e12, "vy": -1e39})");
    EXPECT_EQ(wild->getVx(), MoveComponent::MAX_SPEED);
    EXPECT_EQ(wild->getVy(), 0) << "not finite";
    EXPECT_TRUE(log.contains("\"vx\""));
    EXPECT_TRUE(log.contains("\"vy\""));
}

}  // namespace
