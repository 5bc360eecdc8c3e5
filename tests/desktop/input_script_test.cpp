/*
 * Feeds short scripts to parseInputScript and checks its two outcomes: events sorted by frame, or
 * an error message with an empty event list. A script line holds a frame number, then a key, touch
 * or back command with its arguments. The first cases check order, field values and malformed
 * lines. The later ones follow a touch id through its life: it has to begin before it can move,
 * end or be cancelled, and that rule is applied in frame order.
 */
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
    // The text has seven lines but gives five events, since the comment and the blank line produce
    // none.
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
        // With a start position of 0, rfind can match only at the front, so this asks whether the
        // message begins with the line number.
        EXPECT_EQ(script.error.rfind(where, 0), 0u) << script.error;
        // Nothing is kept from a script with a mistake, not even the valid first line of the first
        // text.
        EXPECT_TRUE(script.events.empty());
    }
}

TEST(InputScriptTest, ACancelledTouchEndsItSoItsIdCanBeginAgain) {
    auto script = parseInputScript(
        "1 touch began 1 10 10\n"
        "2 touch cancelled 1 10 10\n"
        "3 touch began 1 20 20\n"
        "4 touch ended 1 20 20\n");
    ASSERT_TRUE(script.ok()) << script.error;
    ASSERT_EQ(script.events.size(), 4u);
    EXPECT_EQ(script.events[1].event.type, Type::TOUCH_CANCELLED);
    // Cancelling keeps the id on the event and also frees it, which is why the begin at frame 3 is
    // accepted.
    EXPECT_EQ(script.events[1].event.touchId, 1);
}

TEST(InputScriptTest, ATouchOutOfOrderIsAnErrorNamingItsLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;  // the whole message: the line number, why, the line itself
    };
    const Case cases[] = {
        {"moved before it began", "1 touch moved 1 10 10\n", "line 1: touch 1 is not down: 1 touch moved 1 10 10"},
        {"cancelled while up", "1 touch cancelled 2 10 10\n", "line 1: touch 2 is not down: 1 touch cancelled 2 10 10"},
        {"ended twice", "1 touch began 1 5 5\n2 touch ended 1 5 5\n3 touch ended 1 5 5\n",
         "line 3: touch 1 is not down: 3 touch ended 1 5 5"},
        {"began twice", "1 touch began 1 5 5\n2 touch began 1 6 6\n",
         "line 2: touch 1 began again while down: 2 touch began 1 6 6"},
        {"moved after cancelled", "1 touch began 3 5 5\n2 touch cancelled 3 5 5\n3 touch moved 3 6 6\n",
         "line 3: touch 3 is not down: 3 touch moved 3 6 6"},
        // Play order, not file order: the end at frame 2 comes before the begin at frame 4.
        {"ended in an earlier frame", "4 touch began 1 5 5\n2 touch ended 1 5 5\n",
         "line 2: touch 1 is not down: 2 touch ended 1 5 5"},
    };
    for (const Case& c : cases) {
        auto script = parseInputScript(c.text);
        EXPECT_EQ(script.error, c.error) << c.name;
        EXPECT_TRUE(script.events.empty()) << c.name;
    }
    // Two fingers with their own ids interleave freely.
    EXPECT_TRUE(
        parseInputScript("1 touch began 1 5 5\n2 touch began 2 6 6\n3 touch ended 1 5 5\n4 touch ended 2 6 6\n").ok());
}
