// The behaviour kinds are registered and built by the entity factory from one prototype.
#include <gtest/gtest.h>

#include "game/components/autodie/auto_die_component.hpp"
#include "game/components/button/button_component.hpp"
#include "game/components/checkpoint/check_point_component.hpp"
#include "game/components/conveyor/conveyor_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/hazard/hazard_component.hpp"
#include "game/components/magnet/magnet_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/move/move_component.hpp"
#include "game/components/mover/mover_component.hpp"
#include "game/components/pickup/pickup_component.hpp"
#include "game/components/portal/portal_component.hpp"
#include "game/components/register_components.hpp"
#include "game/factory/entity_factory.hpp"
#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::record;

// Registration has to be repeated for each test, because the base class's TearDown resets the
// component registry.
class BehaviourKindsTest : public component_test::ComponentRecordTest {
protected:
    void SetUp() override {
        ComponentRecordTest::SetUp();
        registerComponentKinds();
    }
};

TEST_F(BehaviourKindsTest, EachKindIsRegisteredUnderItsName) {
    // Pairs the name used in prototypes with the class id of the component it must produce, so a
    // kind registered under another's name is caught.
    const std::pair<const char*, unsigned> kinds[] = {
        {"monster", MonsterComponent::classId()}, {"pickup", PickupComponent::classId()},
        {"button", ButtonComponent::classId()},   {"conveyor", ConveyorComponent::classId()},
        {"data", DataComponent::classId()},       {"magnet", MagnetComponent::classId()},
        {"mover", MoverComponent::classId()},     {"move", MoveComponent::classId()},
        {"autodie", AutoDieComponent::classId()}, {"checkpoint", CheckPointComponent::classId()},
        {"hazard", HazardComponent::classId()},   {"portal", PortalComponent::classId()},
    };
    for (const auto& [name, id] : kinds) {
        const ComponentRegistry::Kind* kind = ComponentRegistry::find(name);
        // Stops the test here when the kind is missing, since the checks below dereference it.
        ASSERT_NE(kind, nullptr) << name;
        EXPECT_EQ(kind->classId, id) << name;
        EXPECT_TRUE(kind->inflate) << name;
        // A kind has an initPrototype function exactly when it is flagged for the init phase; one
        // without the other is an error.
        EXPECT_EQ(bool(kind->initPrototype), kind->initPhase) << name;
    }
}

TEST_F(BehaviourKindsTest, TheFactoryBuildsThemWithTheMapObjectsOverrides) {
    // Each top-level key is a kind name and its value is the record that kind is inflated from.
    const DataMap prototype = record(R"({
        "monster": {"name": "walker", "hp": 1},
        "pickup": {"class": "Coin", "value": 2},
        "button": {"class": "Signal"},
        "conveyor": {"velocity": 1, "tags": "CharacterFoot"},
        "data": {"data": {"k": 1}},
        "magnet": {"force": 3, "distance": 2, "maskBits": "Pickup"}
    })");
    // An override key joins the kind and the field, as in "monster_hp". "data" stands alone and
    // holds a string whose leading "@" marks the rest as JSON. Pickup and magnet have no override
    // here.
    const DataMap instance = record(R"({"monster_hp": 4, "button_class": "EndGame", "conveyor_velocity": -1,
                                        "data": "@{\"k\": 2}"})");
    engine::RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(prototype, &instance);
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->getComponent<MonsterComponent>());
    // The override of 4 beats the prototype's hp of 1, while the pickup below keeps the
    // prototype's value of 2.
    EXPECT_EQ(e->getComponent<MonsterComponent>()->getMaxHp(), 4);
    EXPECT_EQ(e->getComponent<PickupComponent>()->getValue(), 2);
    EXPECT_EQ(e->getComponent<ButtonComponent>()->getButtonClass(), ButtonClass::EndGame);
    EXPECT_FLOAT_EQ(e->getComponent<ConveyorComponent>()->getSpeed(), -1);
    // The "@" string was parsed into a map, so k is the instance's 2 and not the prototype's 1.
    EXPECT_EQ(e->getComponent<DataComponent>()->get("k").asInt(), 2);
    // The category name "Pickup" is turned into its mask bit, 8, which is 1 << 3.
    EXPECT_EQ(e->getComponent<MagnetComponent>()->getMask(), 8);
}

}  // namespace
