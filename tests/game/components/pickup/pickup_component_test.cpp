/*
 * Checks how pickup records, alone or merged with an instance record, become component state. The
 * cases inflate a component from JSON text and read it back through its getters, while
 * `level.prototypes` decides which prototype names resolve and `log` collects the complaints about
 * those that do not. SetUp therefore registers its two names before a case inflates a record that
 * mentions them.
 */
#include "game/components/pickup/pickup_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using component_test::record;
using engine::RefPtr;

class PickupComponentTest : public ComponentRecordTest {
protected:
    void SetUp() override {
        ComponentRecordTest::SetUp();
        level.prototypes["shuriken"] = record(R"({"bullet": {"class": "Straight"}})");
        level.prototypes["sparkle"] = record(R"({"render": {"image": "s.png"}})");
    }
};

TEST_F(PickupComponentTest, ClassValueAndPayloadByClass) {
    RefPtr<PickupComponent> coin = inflate<PickupComponent>(R"({"class": "Coin", "value": 5})");
    EXPECT_EQ(coin->getPickupClass(), PickupClass::Coin);
    EXPECT_EQ(coin->getValue(), 5);
    EXPECT_TRUE(coin->getPower().empty());
    EXPECT_EQ(coin->getItemName(), "");

    RefPtr<PickupComponent> power =
        inflate<PickupComponent>(R"({"class": "Power", "power": {"class": "Speed", "value": 2, "duration": 3}})");
    EXPECT_EQ(power->getPickupClass(), PickupClass::Power);
    EXPECT_EQ(power->getPower().at("class").asString(), "Speed");

    // The instance names what this hidden pickup reveals.
    RefPtr<PickupComponent> hidden =
        inflate<PickupComponent>(R"({"class": "Hidden", "item": "sparkle"})", R"({"item": "shuriken"})");
    EXPECT_EQ(hidden->getItemName(), "shuriken");
    // `bullet` is a key of the shuriken prototype and not of sparkle, so the payload too was
    // looked up by the instance's name.
    EXPECT_TRUE(hidden->getItem().count("bullet"));

    RefPtr<PickupComponent> unknown = inflate<PickupComponent>(R"({"class": "Diamond", "value": 3})");
    EXPECT_EQ(unknown->getPickupClass(), PickupClass::None);
    EXPECT_FALSE(log.contains("prototype pickup"));
}

TEST_F(PickupComponentTest, TheLeftoverOfTheRecordWinsThenTheInstances) {
    // Precedence is the reverse of `item` above: here the record's name beats the instance's,
    // though both prototypes exist.
    EXPECT_EQ(inflate<PickupComponent>(R"({"leftover": "sparkle"})", R"({"leftover": "shuriken"})")->getLeftover(),
              "sparkle");
    EXPECT_EQ(inflate<PickupComponent>(R"({"leftover": ""})", R"({"leftover": "shuriken"})")->getLeftover(),
              "shuriken");
    EXPECT_EQ(inflate<PickupComponent>(R"({})")->getLeftover(), "");
}

TEST_F(PickupComponentTest, NamesOfMissingPrototypesAreReportedAndDropped) {
    RefPtr<PickupComponent> hidden = inflate<PickupComponent>(R"({"class": "Hidden", "item": "ghost"})");
    EXPECT_EQ(hidden->getItemName(), "");
    EXPECT_TRUE(hidden->getItem().empty());
    EXPECT_TRUE(log.contains("ghost"));

    EXPECT_EQ(inflate<PickupComponent>(R"({"class": "Coin", "leftover": "nothing"})")->getLeftover(), "");
    EXPECT_TRUE(log.contains("nothing"));

    EXPECT_TRUE(inflate<PickupComponent>(R"({"class": "Power"})")->getPower().empty());
    EXPECT_TRUE(log.contains("\"power\""));
}

TEST_F(PickupComponentTest, APooledPickupHoldsNothingOfItsLastLife) {
    RefPtr<PickupComponent> power = inflate<PickupComponent>(R"({"class": "Power", "power": {"class": "Speed"},
                                                                 "leftover": "sparkle"})");
    // Kept for the address comparison below and not dereferenced, so it may outlive the reference.
    PickupComponent* first = power.get();
    recycle(power);
    // Dropped before the next inflate, so this case no longer holds the recycled object.
    power = nullptr;
    RefPtr<PickupComponent> coin = inflate<PickupComponent>(R"({"class": "Coin", "value": 1})");
    // On a different object the checks below would say nothing about reuse, so the case stops
    // here.
    ASSERT_EQ(coin.get(), first);
    EXPECT_TRUE(coin->getPower().empty());
    EXPECT_EQ(coin->getLeftover(), "");
}

}  // namespace
