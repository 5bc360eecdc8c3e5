/*
 * Folds the timed states of a power component onto a base value and checks the result as states
 * come and go. The folded value is cached per class, so a state that expires or is removed has to
 * mark its class dirty before the next request can show the change. Durations run down in steps of
 * one frame. Building a state description from records, and reuse of a pooled component, are
 * checked as well.
 */
#include "game/powers/power_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using component_test::record;
using engine::RefPtr;

using PowerComponentTest = ComponentRecordTest;
constexpr float FRAME = 1.0f / 60;

// The small margin absorbs rounding in the running sum, which could otherwise fall just short of
// the target and add a frame. For 1.05 s the loop makes 63 steps of 1/60 s.
void advanceSeconds(PowerComponent& p, float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += FRAME) p.advance(FRAME);
}

TEST_F(PowerComponentTest, MultipliersApplyBeforeAdditionsAndLeaveWhenTheirTimeIsUp) {
    RefPtr<PowerComponent> p = PowerComponent::create();
    p->addState(PowerClass::Speed, 1, true, false, 10, true);
    p->addState(PowerClass::Speed, 2, false, false, 1, true);
    p->addState(PowerClass::JumpForce, 0.5f, false, true, 10, true);
    // The addition was added first, yet the multiplier is applied first: 7 * 2 + 1 = 15, where the
    // order of adding would give (7 + 1) * 2 = 16.
    EXPECT_FLOAT_EQ(p->getAccumulatedValue(PowerClass::Speed, 7), 7 * 2 + 1);
    EXPECT_FLOAT_EQ(p->getAccumulatedValue(PowerClass::JumpForce, 18), 9);
    EXPECT_FLOAT_EQ(p->getAccumulatedValue(PowerClass::Magnet, 0.01f), 0.01f) << "no state: the base";
    EXPECT_FLOAT_EQ(p->getAccumulatedValue(PowerClass::Speed, 100), 15) << "clean: the cached value, whatever the base";

    // Long enough to end the one-second multiplier but not the ten-second addition, which leaves 7
    // + 1 = 8. Without the dirty mark the cached 15 would come back.
    advanceSeconds(*p, 1.05f);
    EXPECT_EQ(p->getClassCount(PowerClass::Speed), 1);
    EXPECT_FLOAT_EQ(p->getAccumulatedValue(PowerClass::Speed, 7), 8);
}

TEST_F(PowerComponentTest, MergingExtendsOneEqualStateOnly) {
    struct Case {
        const char* label;
        PowerClass c;
        float value;
        bool additive;
        bool merge;
        size_t states;
        float duration;  // of the first state
    };
    const Case cases[] = {
        {"same class, mode and value", PowerClass::Speed, 2, false, true, 1, 10},
        {"without merging", PowerClass::Speed, 2, false, false, 2, 5},
        {"other mode", PowerClass::Speed, 2, true, true, 2, 5},
        {"other value", PowerClass::Speed, 2.001f, false, true, 2, 5},
        {"other class", PowerClass::JumpForce, 2, false, true, 2, 5},
    };
    for (const Case& c : cases) {
        RefPtr<PowerComponent> p = PowerComponent::create();
        PowerState* first = p->addState(PowerClass::Speed, 2, false, false, 5, true);
        // A merge hands back the existing state with the durations summed, 5 + 5 = 10. Otherwise a
        // new state is added and the first keeps its 5.
        PowerState* second = p->addState(c.c, c.value, c.additive, false, 5, c.merge);
        EXPECT_EQ(p->getStateCount(), c.states) << c.label;
        EXPECT_EQ(first == second, c.states == 1) << c.label;
        EXPECT_FLOAT_EQ(first->duration, c.duration) << c.label;
    }
}

TEST_F(PowerComponentTest, ARemovedOrExpiredStateMarksItsClassDirty) {
    RefPtr<PowerComponent> p = PowerComponent::create();
    // Held here so that the pointer is still valid for the second removal.
    RefPtr<PowerState> s(p->addState(PowerClass::Magnet, 5, true, false, 8, true));
    EXPECT_FLOAT_EQ(p->getAccumulatedValue(PowerClass::Magnet, 0.01f), 5.01f);
    p->removeState(s.get());
    p->removeState(s.get());  // a second removal finds nothing
    EXPECT_EQ(p->getClassCount(PowerClass::Magnet), 0);
    EXPECT_FLOAT_EQ(p->getAccumulatedValue(PowerClass::Magnet, 0.01f), 0.01f);

    p->addState(PowerClass::Speed, 3, true, false, 0, false);
    p->advance(FRAME);
    EXPECT_EQ(p->getStateCount(), 0u) << "no duration: gone at the next processing";
}

TEST_F(PowerComponentTest, DescriptionsTakeInstanceValuesOnlyWhenTheyAreFloatingPoint) {
    DataMap instanceFloats{{"power_value", DataValue(3.5f)}, {"power_duration", DataValue(2.0)}};
    // A string and an integer are both passed over, so the record's 1.5 and 4 remain.
    DataMap instanceOthers{{"power_value", DataValue("9")}, {"power_duration", DataValue(9)}};
    const DataMap r = record(R"({"class": "JumpForce", "value": 1.5, "additive": false, "negative": true,
                                 "duration": 4})");
    RefPtr<PowerStateData> plain = PowerStateData::create(r);
    EXPECT_EQ(plain->powerClass, PowerClass::JumpForce);
    EXPECT_FLOAT_EQ(plain->value, 1.5f);
    EXPECT_FALSE(plain->additive);
    EXPECT_TRUE(plain->negative);
    EXPECT_FLOAT_EQ(plain->duration, 4);
    RefPtr<PowerStateData> floats = PowerStateData::create(r, &instanceFloats);
    EXPECT_FLOAT_EQ(floats->value, 3.5f);
    EXPECT_FLOAT_EQ(floats->duration, 2);
    RefPtr<PowerStateData> others = PowerStateData::create(r, &instanceOthers);
    EXPECT_FLOAT_EQ(others->value, 1.5f);
    EXPECT_FLOAT_EQ(others->duration, 4);

    RefPtr<PowerStateData> unknown = PowerStateData::create(record(R"({"class": "Flying"})"));
    EXPECT_EQ(unknown->powerClass, PowerClass::None);
    EXPECT_TRUE(unknown->additive);
    EXPECT_FLOAT_EQ(unknown->value, 0);
}

TEST_F(PowerComponentTest, APooledComponentComesBackEmptyAndDirty) {
    RefPtr<PowerComponent> p = PowerComponent::create();
    p->addState(PowerClass::Speed, 2, false, false, 5, true);
    // This leaves 14 in the cache, so a component reused without a reset would answer 14 below
    // instead of 7.
    EXPECT_FLOAT_EQ(p->getAccumulatedValue(PowerClass::Speed, 7), 14);
    PowerComponent* raw = p.get();
    recycle(p);
    p = nullptr;
    RefPtr<PowerComponent> again = PowerComponent::create();
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->getStateCount(), 0u);
    EXPECT_FLOAT_EQ(again->getAccumulatedValue(PowerClass::Speed, 7), 7);
}

}  // namespace
