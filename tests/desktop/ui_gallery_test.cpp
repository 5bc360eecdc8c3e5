// The UI gallery's own script, played in this process through the whole runner.
#include "desktop/ui_gallery.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop/runner.hpp"
#include "engine/assets/file_utils.hpp"
#include "tests/desktop/runner_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

class UIGalleryTest : public testing::Test {
protected:
    void TearDown() override { engine::FileUtils::freeInstance(); }
    testing_support::TempDir dir;
};

// The events of a trace without their frames.
std::vector<std::string> events(const std::string& trace) {
    std::vector<std::string> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(line.find(' ') + 1));
    return out;
}

TEST_F(UIGalleryTest, TheScriptPressesEachKindSwitchesTheGroupDragsTheSliderAndAnswersTheAlerts) {
    const std::string script = std::string(PLATFORMER_SOURCE_DIR) + "/tests/replays/gallery.replay";
    testing::internal::CaptureStdout();
    const int code = desktop::runRunner(
        "platformer",
        {"--headless", "--gallery", "--content", std::string(PLATFORMER_BINARY_DIR) + "/content", "--writable",
         dir.file("w"), "--input", script, "--trace", dir.file("trace.txt"), "--frames", "600", "--seed", "1"});
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, 0);
    const std::vector<std::string> expected = {
        "shown",       "press plain",     "press popout", "press tiled",
        "press multi", "toggle off",      "group off",  // the plain button's next tap falls on a disabled button
        "toggle on",   "group on",        "slider 0.10",  "slider 0.27",
        "slider 0.47", "slider 0.75",     "alert two",    "answer positive",  // by its button
        "alert two",   "answer cancel",                                       // by back
        "alert one",   "answer positive",                                     // by back: the one button's callback
        "back 1",                                                             // back with no alert reaches the gallery
    };
    EXPECT_EQ(events(dir.read("trace.txt")), expected);
    EXPECT_NE(out.find("RESULT {\"frames\":600,\"plain\":1,\"popout\":1,\"tiled\":1,\"multi\":1,\"toggles\":2,"
                       "\"toggle\":\"on\",\"group\":\"on\",\"slider\":0.75,\"alerts\":\"positive,cancel,positive\","
                       "\"backs\":1,\"depth\":1}"),
              std::string::npos)
        << out;
}

TEST_F(UIGalleryTest, TheGalleryExcludesALevel) {
    EXPECT_EQ(runner_process::run("--headless --writable " + dir.file("w") + " --gallery --level Maps/lev1.tmx"), 2);
}

}  // namespace
