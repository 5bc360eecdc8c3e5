#include "desktop/input_script.hpp"

#include <gtest/gtest.h>

using desktop::parseInputScript;
using Type = engine::InputEvent::Type;

TEST(InputScriptTest, ReadsKeysTouchesAndBackInFrameOrder) {
    auto script = parseInputScript(
        "# jump, then tap\n"
        "10 key down Space\n"
        "\n"
        "12 key up Space\n"
        "5 touch began 0 100 200.5\n"
        "5 touch moved 0 110 200\n"
        "30 back\n");
    ASSERT_TRUE(script.ok()) << script.error;
    ASSERT_EQ(script.events.size(), 5u);
    EXPECT_EQ(script.events[0].frame, 5);
    EXPECT_EQ(script.events[0].event.type, Type::TOUCH_BEGAN);  // the earlier frame first
    EXPECT_EQ(script.events[0].event.screen, engine::Vec2(100, 200.5f));
    EXPECT_EQ(script.events[1].event.type, Type::TOUCH_MOVED);  // same frame: file order
    EXPECT_EQ(script.events[2].event.type, Type::KEY_DOWN);
    EXPECT_EQ(script.events[2].event.key, "Space");
    EXPECT_EQ(script.events[3].event.type, Type::KEY_UP);
    EXPECT_EQ(script.events[4].event.type, Type::BACK);
    EXPECT_EQ(script.events[4].frame, 30);
}

TEST(InputScriptTest, NamesTheLineOfTheFirstMistake) {
    const std::pair<const char*, const char*> cases[] = {
        {"1 back\nx back\n", "line 2:"},
        {"1 key press A\n", "line 1:"},
        {"1 touch began 0 10\n", "line 1:"},
        {"1 touch began -1 10 10\n", "line 1:"},
        {"1 touch ended 0 nan 10\n", "line 1:"},
        {"-4 back\n", "line 1:"},
        {"1 back now\n", "line 1:"},
    };
    for (const auto& [text, where] : cases) {
        auto script = parseInputScript(text);
        EXPECT_FALSE(script.ok()) << text;
        EXPECT_EQ(script.error.rfind(where, 0), 0u) << script.error;
        EXPECT_TRUE(script.events.empty());
    }
}
