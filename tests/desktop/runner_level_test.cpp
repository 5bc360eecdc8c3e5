// The runner's level viewer and level play, as the real binary runs them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "tests/desktop/runner_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using runner_process::readPng;
using runner_process::run;

class RunnerLevelTest : public testing::Test {
protected:
    void TearDown() override { engine::FileUtils::freeInstance(); }
    // Ends with a space so that a test can append its own flags directly.
    std::string common() const { return "--headless --writable " + dir.file("w") + " "; }
    testing_support::TempDir dir;
};

TEST_F(RunnerLevelTest, TheViewerShowsTheSameLevelForTheSameSeed) {
    for (const char* name : {"a.png", "b.png"})
        ASSERT_EQ(run(common() + "--view Maps/lev1.tmx --frames 150 --seed 4 --screenshot " + dir.file(name)), 0);
    // Compares the PNG files byte for byte, so the encoding has to repeat as well as the pixels.
    EXPECT_EQ(dir.read("a.png"), dir.read("b.png"));
    auto image = readPng(dir.file("a.png"));
    ASSERT_TRUE(image);
    std::set<uint32_t> colours;
    const auto& data = image->getData();
    // Samples one pixel in 97, at four bytes each, and leaves alpha out of the packed colour. The
    // bound i + 3 keeps the last sample inside the data.
    for (size_t i = 0; i + 3 < data.size(); i += 4 * 97)
        colours.insert(uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2]);
    EXPECT_GT(colours.size(), 50u);  // a place, not a plain colour
}

TEST_F(RunnerLevelTest, AMapThatCannotBeShownOrPlayedEndsTheRunWithItsCode) {
    // A missing map gives status 1 in the viewer but 2 in level play, and asking for both modes at
    // once is also refused with 2.
    EXPECT_EQ(run(common() + "--view Maps/no-such-map.tmx --frames 120"), 1);
    EXPECT_EQ(run(common() + "--level Maps/no-such-map.tmx --frames 120"), 2);
    EXPECT_EQ(run(common() + "--level Maps/lev1.tmx --view Maps/lev1.tmx"), 2);
}

}  // namespace
