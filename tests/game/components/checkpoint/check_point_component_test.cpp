/*
 * Checks how a checkpoint component is read from its record and instance overrides, which defaults
 * it falls back to, and when it keeps a command. A table covers the accepted combinations, and a
 * second test covers a malformed command and the reset of a component reused from the pool.
 */
#include "game/components/checkpoint/check_point_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using CheckPointComponentTest = ComponentRecordTest;

TEST_F(CheckPointComponentTest, FieldsFromTheRecordTheInstanceWinsAndNoClassIsARevivePointFiringOnce) {
    struct Case {
        const char* label;
        const char* record;
        // An empty string here means that inflate gets a null instance, not an empty map.
        const char* instance;
        CheckPointClass expected;
        bool once;
        int direction;
        const char* data;  // a string value of "data", or "" for none
        bool command;
    };
    // Missing and unknown classes both fall back to Revive, firing once with direction 0. Instance
    // values are strings and are converted, so "true" becomes a bool and "1" a number. A command
    // is kept for Execute but dropped for Revive.
    const Case cases[] = {
        {"no class", R"({})", "", CheckPointClass::Revive, true, 0, "", false},
        {"an unknown class", R"({"class": "Teleport"})", "", CheckPointClass::Revive, true, 0, "", false},
        {"record", R"({"class": "Message", "once": false, "direction": 2, "data": "hello"})", "",
         CheckPointClass::Message, false, 2, "hello", false},
        {"instance wins", R"({"class": "Message", "once": false, "data": "hello"})",
         R"({"checkpoint_class": "Speech", "checkpoint_once": "true", "checkpoint_direction": "1",
             "checkpoint_data": "bye"})",
         CheckPointClass::Speech, true, 1, "bye", false},
        {"execute keeps its command",
         R"({"class": "Execute", "command": {"cmd": "Call", "component": "animation", "function": "change"}})", "",
         CheckPointClass::Execute, true, 0, "", true},
        {"the command of another class is not kept", R"({"class": "Revive", "command": {"cmd": "Call"}})", "",
         CheckPointClass::Revive, true, 0, "", false},
        {"an instance command", R"({"class": "Execute", "command": {"cmd": "List"}})",
         R"({"checkpoint_command": "@{\"cmd\": \"Call\"}"})", CheckPointClass::Execute, true, 0, "", true},
    };
    for (const Case& c : cases) {
        RefPtr<CheckPointComponent> p = inflate<CheckPointComponent>(c.record, c.instance);
        ASSERT_TRUE(p) << c.label;
        EXPECT_EQ(p->getCheckPointClass(), c.expected) << c.label;
        EXPECT_EQ(p->isOnce(), c.once) << c.label;
        EXPECT_EQ(p->getDirection(), c.direction) << c.label;
        EXPECT_EQ(p->getData().isNull() ? "" : p->getData().asString(), std::string(c.data)) << c.label;
        EXPECT_EQ(!p->getCommand().empty(), c.command) << c.label;
        EXPECT_FALSE(p->isActivated()) << c.label;
    }
    // The last case's instance command replaced the record's.
    EXPECT_EQ(inflate<CheckPointComponent>(cases[6].record, cases[6].instance)->getCommand().at("cmd").asString(),
              "Call");
    EXPECT_FALSE(log.contains("prototype checkpoint"));
}

TEST_F(CheckPointComponentTest, AnExecutePointWithoutACommandIsReportedAndAReusedPointIsFresh) {
    // A command that is not a map counts as none; the component is still created and the field is
    // logged.
    RefPtr<CheckPointComponent> p = inflate<CheckPointComponent>(R"({"class": "Execute", "command": 3})");
    EXPECT_TRUE(p->getCommand().empty());
    EXPECT_TRUE(log.contains("\"command\""));

    // Every field set here differs from its default, so anything left over after recycling would
    // show in the checks below.
    RefPtr<CheckPointComponent> used =
        inflate<CheckPointComponent>(R"({"class": "Execute", "once": false, "data": "x", "command": {"cmd": "Call"}})");
    used->setActivated(true);
    CheckPointComponent* first = used.get();
    recycle(used);
    used = nullptr;
    RefPtr<CheckPointComponent> next = inflate<CheckPointComponent>(R"({})");
    // Without the same object coming back, the checks for a fresh state would say nothing about
    // the reset.
    ASSERT_EQ(next.get(), first);
    EXPECT_FALSE(next->isActivated());
    EXPECT_TRUE(next->isOnce());
    EXPECT_TRUE(next->getData().isNull());
    EXPECT_TRUE(next->getCommand().empty());
}

}  // namespace
