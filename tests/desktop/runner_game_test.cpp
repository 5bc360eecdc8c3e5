#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "engine/base/color.hpp"
#include "tests/desktop/runner_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using runner_process::readPng;
int runGame(const std::string& args) { return runner_process::run(args); }

// Top-left origin, as the picture is stored.
engine::Color4B colourAt(const engine::Image& image, int x, int y) {
    const uint8_t* p = image.getData().data() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return engine::Color4B(p[0], p[1], p[2], p[3]);
}

class RunnerGameTest : public testing::Test {
protected:
    void TearDown() override { engine::FileUtils::freeInstance(); }
    testing_support::TempDir dir;
};

TEST_F(RunnerGameTest, TheGameGoesFromTheSplashThroughLoadingToTheTitle) {
    std::string args = "--headless --frames 120 --seed 1 --writable " + dir.file("save") + " --screenshot " +
                       dir.file("last.png") + " --screenshot-every 10 " + dir.file("shots");
    ASSERT_EQ(runGame(args), 0);
    auto splash = readPng(dir.file("shots/frame_00020.png"));
    auto loading = readPng(dir.file("shots/frame_00040.png"));
    auto last = readPng(dir.file("last.png"));
    ASSERT_TRUE(splash && loading && last);
    // Between the two, the loading screen: its icon in the middle of black.
    const engine::Color4B black(0, 0, 0, 255);
    EXPECT_EQ(colourAt(*loading, 10, 10), black);
    EXPECT_EQ(colourAt(*loading, 950, 630), black);
    int iconPixels = 0;
    for (int y = 290; y < 350; ++y)
        for (int x = 450; x < 510; ++x) iconPixels += colourAt(*loading, x, y) == black ? 0 : 1;
    EXPECT_GT(iconPixels, 1000);
    // The title's plain sky against the splash picture's gradient at the same corner.
    const engine::Color4B sky(118, 190, 235, 255);
    EXPECT_EQ(colourAt(*last, 10, 10), sky);
    EXPECT_EQ(colourAt(*last, 950, 630), sky);
    EXPECT_NE(colourAt(*splash, 10, 10), sky);
}

}  // namespace
