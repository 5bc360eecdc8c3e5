/*
 * Checks what GameApplication::getBatchList() gives for the keys of "batches.json" and when it
 * reads the file again. The tests rewrite or remove the file between calls, so an unchanged answer
 * shows a remembered list and a changed one a new read.
 */
#include <gtest/gtest.h>

#include "app/game_application.hpp"
#include "tests/app/app_fixture.hpp"

namespace {

using Sheets = std::vector<std::string>;

class BatchListTest : public testing::Test {
protected:
    // The batch file lies in "UI/", so the content folders have to be search paths before it is
    // asked for.
    void SetUp() override { fx.useContentFolders(); }
    app_testing::AppFixture fx;
};

TEST_F(BatchListTest, KeysGiveTheirSheetsAndUnknownKeysNone) {
    fx.writeBatches(R"({"ui": ["ui.plist", "hud.plist"], "game": ["game.plist", 7, true], "uii": []})");
    EXPECT_EQ(GameApplication::getBatchList("ui"), (Sheets{"ui.plist", "hud.plist"}));
    // Elements that are not strings are converted as values usually are.
    EXPECT_EQ(GameApplication::getBatchList("game"), (Sheets{"game.plist", "7", "true"}));
    // Keys match only as a whole: "iu" must not be taken for its neighbours "ui" or "uii".
    EXPECT_EQ(GameApplication::getBatchList("iu"), Sheets{});
    EXPECT_EQ(GameApplication::getBatchList(""), Sheets{});
}

TEST_F(BatchListTest, ReadOnceWhileItHoldsKeys) {
    fx.writeBatches(R"({"ui": ["old.plist"], "ui": ["ui.plist"]})");  // the later list wins
    EXPECT_EQ(GameApplication::getBatchList("ui"), Sheets{"ui.plist"});
    fx.writeBatches(R"({"ui": ["changed.plist"]})");
    // The file now names another sheet, so the old answer can only come from memory. Each test
    // therefore has to start without a remembered list.
    EXPECT_EQ(GameApplication::getBatchList("ui"), Sheets{"ui.plist"});
}

TEST_F(BatchListTest, AMissingOrBrokenFileIsTriedAgainOnTheNextCall) {
    fx.removeBatches();
    EXPECT_EQ(GameApplication::getBatchList("ui"), Sheets{});
    fx.writeBatches(R"({"ui": ["ui.plist")");  // cut short
    EXPECT_EQ(GameApplication::getBatchList("ui"), Sheets{});
    // Valid JSON, but an array has no keys, so it must not be remembered as a successful read.
    fx.writeBatches(R"(["ui.plist"])");  // not an object
    EXPECT_EQ(GameApplication::getBatchList("ui"), Sheets{});
    fx.writeBatches(R"({"ui": ["ui.plist"]})");
    EXPECT_EQ(GameApplication::getBatchList("ui"), Sheets{"ui.plist"});
}

}  // namespace
