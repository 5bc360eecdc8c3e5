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

TEST_F(RunnerGameTest, TheGameGoesFromTheSplashToTheMenu) {
    std::string args = "--headless --frames 150 --seed 1 --writable " + dir.file("save") + " --screenshot " +
                       dir.file("last.png") + " --screenshot-every 10 " + dir.file("shots");
    ASSERT_EQ(runGame(args), 0);
    auto splash = readPng(dir.file("shots/frame_00020.png"));
    auto covered = readPng(dir.file("shots/frame_00040.png"));
    auto last = readPng(dir.file("last.png"));
    ASSERT_TRUE(splash && covered && last);
    // The menu's cover hides it at first, then lifts off the space background.
    const engine::Color4B black(0, 0, 0, 255);
    EXPECT_NE(colourAt(*splash, 10, 10), black);
    EXPECT_EQ(colourAt(*covered, 480, 320), black);
    const engine::Color4B corner = colourAt(*last, 10, 10);
    EXPECT_GT(corner.b, corner.r);
    EXPECT_LT(corner.r + corner.g, 120);
    // The green play button right of the centre, below the title: (520, 250) in design units.
    const engine::Color4B play = colourAt(*last, 520 - 60, 640 - 250);
    EXPECT_GT(play.g, play.r);
    EXPECT_GT(play.g, play.b);
}

}  // namespace
