/*
 * Checks a magnet's force, reach and mask when given in code and when read from a record. A record
 * without them gives zeros and no message, while a value out of range is logged and read as 0.
 */
#include "game/components/magnet/magnet_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using MagnetComponentTest = ComponentRecordTest;

TEST_F(MagnetComponentTest, ValuesFromCodeAndFromTheRecord) {
    RefPtr<MagnetComponent> hero = MagnetComponent::create(30, 0.01f, static_cast<int>(PhysicsBit::Pickup));
    EXPECT_FLOAT_EQ(hero->getForce(), 30);
    EXPECT_FLOAT_EQ(hero->getDistance(), 0.01f);
    EXPECT_EQ(hero->getMask(), 8);

    RefPtr<MagnetComponent> m = inflate<MagnetComponent>(
        R"({"force": 12, "distance": 4, "maskBits": "Pickup|Monster"})", R"({"magnet_force": 99})");
    EXPECT_FLOAT_EQ(m->getForce(), 12) << "a magnet takes nothing from its map object";
    EXPECT_FLOAT_EQ(m->getDistance(), 4);
    // The names are joined bit by bit: Pickup is 8 and Monster 4, which makes 12.
    EXPECT_EQ(m->getMask(), 12);

    RefPtr<MagnetComponent> none = inflate<MagnetComponent>(R"({})");
    EXPECT_EQ(none->getForce(), 0);
    EXPECT_EQ(none->getDistance(), 0);
    EXPECT_EQ(none->getMask(), 0);
    EXPECT_FALSE(log.contains("prototype magnet"));
}

TEST_F(MagnetComponentTest, AReachOrForceNoRayCouldUseIsReportedAndZero) {
    // One value is too large and the other negative; each must be reported under its own key, so
    // one bad value does not hide the other.
    RefPtr<MagnetComponent> m = inflate<MagnetComponent>(R"({"force": 1e20, "distance": -3})");
    EXPECT_EQ(m->getForce(), 0);
    EXPECT_EQ(m->getDistance(), 0);
    EXPECT_TRUE(log.contains("\"force\""));
    EXPECT_TRUE(log.contains("\"distance\""));
}

}  // namespace
