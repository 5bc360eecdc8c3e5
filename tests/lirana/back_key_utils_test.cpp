#include "lirana/back_key_utils.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"

namespace {

using engine::KeyCode;
using Lirana::BackKeyUtils;

class BackKeyUtilsTest : public testing::Test {
protected:
    void SetUp() override { BackKeyUtils::attachToNotification(); }
    void TearDown() override { BackKeyUtils::freeInstance(); }
    BackKeyUtils& stack() { return *BackKeyUtils::getInstance(); }
    // An entry that notes its name when back reaches it.
    BackKeyUtils::Handler noting(const std::string& name) {
        return [this, name] {
            heard.push_back(name);
            return true;
        };
    }

    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    std::vector<std::string> heard;
};

TEST_F(BackKeyUtilsTest, TheKeyIsHeardOnReleaseByTheTopEntryAlone) {
    EXPECT_EQ(stack().getParent(), director.director().getNotificationNode());
    input.pressKey(KeyCode::BACK);  // nothing on the stack: nothing happens
    int screen = 0, dialog = 0;
    stack().pushListener(&screen, noting("screen"));
    stack().pushListener(&dialog, noting("dialog"));
    input.keyDown(KeyCode::ESCAPE);
    EXPECT_TRUE(heard.empty()) << "a press alone does nothing";
    input.keyUp(KeyCode::ESCAPE);
    input.pressKey(KeyCode::BACKSPACE);
    input.pressKey(KeyCode::A);
    EXPECT_EQ(heard, (std::vector<std::string>{"dialog", "dialog"}));
}

TEST_F(BackKeyUtilsTest, TwoDialogsCloseTopFirstAndPoppingBelowTheTopKeepsTheOrder) {
    int screen = 0, lower = 0, upper = 0;
    stack().pushListener(&screen, noting("screen"));
    stack().pushListener(&lower, noting("lower"));
    // The upper dialog closes itself when back reaches it.
    stack().pushListener(&upper, [this, &upper] {
        heard.push_back("upper");
        stack().popListener(&upper);
        return true;
    });
    input.pressKey(KeyCode::BACK);
    input.pressKey(KeyCode::BACK);
    EXPECT_EQ(heard, (std::vector<std::string>{"upper", "lower"}));

    // A screen entry below the top leaves; the dialog stays on top.
    stack().pushListener(noting("ownerless"));
    stack().popListener(&screen);
    stack().popListener(&screen);  // no match: no change
    EXPECT_EQ(stack().getDepth(), 2u);
    input.pressKey(KeyCode::BACK);
    EXPECT_EQ(heard.back(), "ownerless");
    stack().popListener(nullptr);
    input.pressKey(KeyCode::BACK);
    EXPECT_EQ(heard.back(), "lower");
}

TEST_F(BackKeyUtilsTest, AHandlerMayReplaceItselfOrPushAnotherDuringItsCall) {
    int owner = 0;
    // Large captures live outside the function object: freeing the running handler would be seen.
    const std::vector<std::string> name(8, "replaced");
    stack().pushListener(&owner, [this, &owner, name] {
        stack().popListener(&owner);
        stack().pushListener(&owner, noting("after"));
        stack().pushListener(noting("pushed"));
        heard.push_back(name.back());
        return true;
    });
    input.pressKey(KeyCode::BACK);
    input.pressKey(KeyCode::BACK);
    EXPECT_EQ(heard, (std::vector<std::string>{"replaced", "pushed"}));
    EXPECT_EQ(stack().getDepth(), 2u);
}

TEST_F(BackKeyUtilsTest, ANewDirectorIsHeardAfterAttachingAgain) {
    stack().pushListener(noting("kept"));
    testing_support::ManualDirector next;  // the old director and its listeners go
    BackKeyUtils::attachToNotification();
    input.pressKey(KeyCode::BACK);
    EXPECT_EQ(heard, std::vector<std::string>{"kept"});
}

}  // namespace
