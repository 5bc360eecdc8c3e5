/*
 * Checks how parseRunnerOptions turns a list of arguments, without the program name, into either
 * filled options or an error. One test sets many flags at once and then looks at the defaults of
 * an empty list. The others cover refused values and combinations, and a pair of flags that is
 * valid only together.
 */
#include "desktop/runner_options.hpp"

#include <gtest/gtest.h>

using desktop::parseRunnerOptions;

TEST(RunnerOptionsTest, ReadsEveryFlag) {
    auto parsed = parseRunnerOptions({"--content",  "c",
                                      "--writable", "w",
                                      "--headless", "--frames",
                                      "120",        "--size",
                                      "800x600",    "--screenshot",
                                      "last.png",   "--screenshot-every",
                                      "30",         "shots",
                                      "--input",    "in.txt",
                                      "--seed",     "7",
                                      "--key",      "0123456789abcdef"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const auto& o = parsed.options;
    EXPECT_EQ(o.contentDir, "c");
    EXPECT_EQ(o.writableDir, "w");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_EQ(o.screenshot, "last.png");
    EXPECT_EQ(o.screenshotEvery, 30);
    EXPECT_EQ(o.screenshotDir, "shots");
    EXPECT_EQ(o.inputScript, "in.txt");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataKey, "0123456789abcdef");
    EXPECT_FALSE(o.help);

    // Passing --frames -1 is refused below, so a value of -1 here can only mean that the flag was
    // not given.
    auto defaults = parseRunnerOptions({});
    EXPECT_EQ(defaults.options.width, 960);
    EXPECT_EQ(defaults.options.height, 640);
    EXPECT_EQ(defaults.options.frames, -1);
    EXPECT_FALSE(defaults.options.seed);
    EXPECT_TRUE(parseRunnerOptions({"--help"}).options.help);
}

TEST(RunnerOptionsTest, RefusesBadOrMissingValues) {
    // A size needs two numbers in range and nothing after them, so 0x640, 99999x640 and 960x640x
    // all fail. --screenshot-every takes a count above zero and then a directory. The gallery
    // excludes both --level and --view, and --trace is refused on its own.
    const std::vector<std::vector<std::string>> cases = {
        {"--frames"},
        {"--frames", "-1"},
        {"--frames", "ten"},
        {"--size", "960"},
        {"--size", "0x640"},
        {"--size", "99999x640"},
        {"--size", "960x640x"},
        {"--screenshot-every", "5"},
        {"--screenshot-every", "0", "d"},
        {"--seed", "-3"},
        {"--content"},
        {"--key"},
        {"--key", ""},
        {"--bogus"},
        {"--gallery", "--level", "Maps/lev1.tmx"},
        {"--gallery", "--view", "Maps/lev1.tmx"},
        {"--trace", "t.txt"},
    };
    for (const auto& args : cases) {
        auto parsed = parseRunnerOptions(args);
        // Some cases hold a lone flag, so args[1] is read only when it exists.
        EXPECT_FALSE(parsed.ok()) << args[0] << (args.size() > 1 ? " " + args[1] : "");
    }
}

TEST(RunnerOptionsTest, TheGalleryTakesATrace) {
    // The same --trace t.txt that is refused alone is accepted once --gallery stands beside it.
    auto parsed = parseRunnerOptions({"--gallery", "--trace", "t.txt"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_TRUE(parsed.options.gallery);
    EXPECT_EQ(parsed.options.traceFile, "t.txt");
}
