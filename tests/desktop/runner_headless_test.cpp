/*
 * Runs the real runner binary as a child process and judges it by its exit status and the files it
 * leaves behind. Each test has its own temporary directory, which holds the writable data, input
 * scripts and pictures named on the command line. Pictures are read back into this process, to
 * check their size, count their colours or compare two runs. The remaining tests cover bad command
 * lines and output paths, which end with status 2, and a relative writable directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "tests/desktop/runner_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using runner_process::readPng;
int runRunner(const std::string& args) { return runner_process::run(args); }

// Reads one pixel in four along both axes, so a 960x640 picture gives 240 * 160 = 38400 samples. A
// colour found only between the samples is missed, which makes the result a lower bound.
size_t distinctColours(const engine::Image& image) {
    std::set<uint32_t> colours;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4) colours.insert(image.pixelAt(x, y));
    return colours.size();
}

class RunnerHeadlessTest : public testing::Test {
protected:
    // readPng uses the FileUtils instance of this process, so it is released here and does not
    // carry over into the next test.
    void TearDown() override { engine::FileUtils::freeInstance(); }
    testing_support::TempDir dir;
};

}  // namespace

TEST_F(RunnerHeadlessTest, WritesAScreenSizedPictureOfTheShowcase) {
    std::string args = "--showcase --headless --frames 90 --seed 3 --writable " + dir.file("save") + " --screenshot " +
                       dir.file("last.png") + " --screenshot-every 30 " + dir.file("shots");
    ASSERT_EQ(runRunner(args), 0);
    auto last = readPng(dir.file("last.png"));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->getWidth(), 960);
    EXPECT_EQ(last->getHeight(), 640);
    // Sprites, text and particles make a picture of many colours, not a cleared screen.
    EXPECT_GT(distinctColours(*last), 50u);
    // 90 frames with a picture at each 30th give these three names; the frame number is padded to
    // five digits.
    for (const char* shot : {"shots/frame_00030.png", "shots/frame_00060.png", "shots/frame_00090.png"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(shot))) << shot;
    // The showcase writes its sheet into the writable directory.
    EXPECT_TRUE(std::filesystem::exists(dir.file("save/showcase/showcase_sheet.png")));
}

TEST_F(RunnerHeadlessTest, TheSameSeedAndInputGiveTheSamePicture) {
    dir.write("input.txt", "5 touch began 0 480 320\n10 touch ended 0 480 320\n12 key down Space\n20 back\n");
    for (const char* name : {"a.png", "b.png"}) {
        std::string args = "--headless --frames 40 --seed 9 --size 480x320 --input " + dir.file("input.txt") +
                           " --writable " + dir.file("save") + " --screenshot " + dir.file(name);
        ASSERT_EQ(runRunner(args), 0) << name;
    }
    auto a = readPng(dir.file("a.png")), b = readPng(dir.file("b.png"));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getWidth(), 480);
    // The decoded pixels are compared, not the files, so only what was drawn counts here.
    EXPECT_EQ(a->getData(), b->getData());
}

TEST_F(RunnerHeadlessTest, HelpAndBadCommandLines) {
    EXPECT_EQ(runRunner("--help"), 0);
    EXPECT_EQ(runRunner("--frames"), 2);
    EXPECT_EQ(runRunner("--no-such-flag"), 2);
    // "jump" is not a script command, so this file exists and can be read but fails to parse;
    // missing.txt covers the file that is absent.
    dir.write("bad.txt", "1 jump\n");
    EXPECT_EQ(runRunner("--headless --frames 1 --input " + dir.file("bad.txt")), 2);
    EXPECT_EQ(runRunner("--headless --frames 1 --input " + dir.file("missing.txt")), 2);
    EXPECT_EQ(runRunner("--headless --frames 1 --content " + dir.file("nowhere")), 2);
}

// Outputs named on the command line are checked before the first frame: nothing is run, nothing written.
TEST_F(RunnerHeadlessTest, OutputsThatCannotBeWrittenAreRefusedBeforeTheRun) {
    // Opening a FIFO for writing normally blocks until a reader appears, so a runner that simply
    // opened this path could hang the test.
    ASSERT_EQ(::mkfifo(dir.file("fifo.png").c_str(), 0644), 0);
    dir.write("plain-file", "x");
    const std::string common = "--showcase --headless --frames 600 --writable " + dir.file("save");
    const std::string cases[] = {"--screenshot " + dir.file("fifo.png"), "--screenshot /dev/null",
                                 "--screenshot " + dir.file("none/x.png"),
                                 "--screenshot-every 10 " + dir.file("plain-file")};
    for (const std::string& outputs : cases) {
        EXPECT_EQ(runRunner(common + " " + outputs), 2) << outputs;
        // The save directory is the sign that a run got under way, so it must still be absent
        // after a refusal.
        EXPECT_FALSE(std::filesystem::exists(dir.file("save"))) << outputs;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo.png")));
    EXPECT_EQ(dir.read("plain-file"), "x");
}

TEST_F(RunnerHeadlessTest, TheShowcaseTakesARelativeWritableDirectory) {
    // The shell changes directory in its own process, which leaves the test's working directory
    // alone. PLATFORMER_RUNNER is used after the cd, so its path must still resolve from there.
    std::string command = "cd " + dir.path() + " && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + PLATFORMER_RUNNER +
                          " --showcase --headless --frames 5 --writable rel --screenshot shot.png > /dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("rel/showcase/showcase_sheet.png")));
    EXPECT_TRUE(readPng(dir.file("shot.png")));
}
