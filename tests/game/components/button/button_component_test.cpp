/*
 * Checks how a button component takes its class, target, value, images and flags from a prototype
 * record, with the placed instance's prefixed keys winning over it. It also checks that a button
 * taken back from the pool carries nothing over from its earlier use.
 */
#include "game/components/button/button_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using ButtonComponentTest = ComponentRecordTest;

TEST_F(ButtonComponentTest, FieldsComeFromTheRecordAndTheInstanceOverridesWin) {
    const char* record = R"({"class": "OpenDoor", "target": "door1", "value": "physics", "img-normal": "b0.png",
                             "img-pressed": "b1.png"})";
    RefPtr<ButtonComponent> plain = inflate<ButtonComponent>(record);
    EXPECT_EQ(plain->getButtonClass(), ButtonClass::OpenDoor);
    EXPECT_EQ(plain->getTarget(), "door1");
    EXPECT_EQ(plain->getValue().asString(), "physics");
    EXPECT_EQ(plain->getNormalImage(), "b0.png");
    EXPECT_EQ(plain->getPressedImage(), "b1.png");
    EXPECT_FALSE(plain->isPersistent());
    EXPECT_FALSE(plain->isDone());

    // Instance keys use underscores where the record has hyphens: "button_img_normal" overrides
    // "img-normal". Values arrive as strings, so "true" is read as a bool and "@[4, 12]" is parsed
    // as a JSON array.
    RefPtr<ButtonComponent> placed = inflate<ButtonComponent>(
        record, R"({"button_class": "Bounce", "button_target": "door2", "button_value": "@[4, 12]",
                   "button_img_normal": "c0.png", "button_img_pressed": "c1.png", "button_persistent": "true"})");
    EXPECT_EQ(placed->getButtonClass(), ButtonClass::Bounce);
    EXPECT_EQ(placed->getTarget(), "door2");
    ASSERT_TRUE(placed->getValue().isVector());
    EXPECT_EQ(placed->getValue().asValueVector().at(1).asInt(), 12);
    EXPECT_EQ(placed->getNormalImage(), "c0.png");
    EXPECT_EQ(placed->getPressedImage(), "c1.png");
    EXPECT_TRUE(placed->isPersistent());
}

TEST_F(ButtonComponentTest, AnUnknownOrMissingClassActivatesAndADoneButtonIsFreshWhenReused) {
    EXPECT_EQ(inflate<ButtonComponent>(R"({"class": "Explode"})")->getButtonClass(), ButtonClass::Activate);
    RefPtr<ButtonComponent> end = inflate<ButtonComponent>(R"({"class": "EndGame", "persistent": true})");
    EXPECT_EQ(end->getButtonClass(), ButtonClass::EndGame);
    end->setDone(true);
    // Keeps the bare address, purely to recognise the same object after the reference is dropped.
    ButtonComponent* first = end.get();
    recycle(end);
    end = nullptr;
    RefPtr<ButtonComponent> next = inflate<ButtonComponent>(R"({})");
    // The checks below prove a reset only if this is the very object that was marked done; a newly
    // allocated one would pass them anyway.
    ASSERT_EQ(next.get(), first);
    EXPECT_EQ(next->getButtonClass(), ButtonClass::Activate);
    EXPECT_FALSE(next->isDone());
    EXPECT_FALSE(next->isPersistent());
    EXPECT_TRUE(next->getValue().isNull());
}

}  // namespace
