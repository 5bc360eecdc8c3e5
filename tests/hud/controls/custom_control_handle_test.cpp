/*
 * Checks how the controls' layout gets from the JSON file into Coords and back. The reading tests
 * put a text in the temporary directory, load it and compare the whole result, so a value that
 * should have stayed at its default is checked along with those that were read. The others move
 * the visible area, save under another locale, or make the write fail.
 */
#include "hud/controls/custom_control_handle.hpp"

#include <clocale>

#include "tests/hud/controls/controls_fixture.hpp"

namespace {

using Coords = CustomControlHandle::Coords;
using engine::Vec2;

class ControlLayoutFileTest : public controls_test::ControlsFixture {
protected:
    // Starts from fresh Coords on every call, so nothing from an earlier load can hide a value
    // that was not filled in.
    Coords load() {
        Coords c;
        CustomControlHandle::loadConfig(c);
        return c;
    }
};

// The arguments go left, right, jump, fire, and the scales follow the same order.
Coords layout(Vec2 l, Vec2 r, Vec2 j, Vec2 f, std::array<float, 4> s = {1, 1, 1, 1}) {
    Coords c;
    c.position = {l, r, j, f};
    c.scale = s;
    return c;
}

// For a visible area from x 0 to 960: jump stands 80 in from the right edge and fire 60.
const Coords DEFAULTS = layout(Vec2(80, 80), Vec2(240, 80), Vec2(880, 80), Vec2(900, 220));

TEST_F(ControlLayoutFileTest, ReadsWhatItCanAndTakesDefaultsForTheRest) {
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        Coords expected;
    };
    // A bad member costs just its own default, while numbers out of range are pulled to the
    // nearest limit: x 1e9 becomes 960, y -1e9 becomes 0, scale 5 becomes 1.6 and 0.1 becomes 0.6.
    // Numbers written as strings are not converted.
    const Case cases[] = {
        {"no file", nullptr, DEFAULTS},
        {"not an object", "[1, 2, 3]", DEFAULTS},
        {"not JSON", "{\"left\": [", DEFAULTS},
        {"missing member", R"({"left":[100,90],"right":[300,90],"fire":[700,300]})",
         layout(Vec2(100, 90), Vec2(300, 90), Vec2(880, 80), Vec2(700, 300))},
        {"one number", R"({"left":[100],"jump":5})", DEFAULTS},
        {"strings", R"({"left":["100","90"],"right":"x"})", DEFAULTS},
        {"three numbers", R"({"left":[1,2,3]})", DEFAULTS},
        {"far off", R"({"left":[1e9,-1e9]})", layout(Vec2(960, 0), Vec2(240, 80), Vec2(880, 80), Vec2(900, 220))},
        {"a wider screen's layout", R"({"left":[80,80],"right":[240,80],"jump":[1058,80],"fire":[1078,220]})",
         layout(Vec2(80, 80), Vec2(240, 80), Vec2(960, 80), Vec2(960, 220))},
        {"scales, one too big, one not a number",
         R"({"left":[80,80],"right":[240,80],"jump":[880,80],"fire":[900,220],"scale":{"left":1.5,"right":5,"jump":"x","fire":0.1}})",
         layout(Vec2(80, 80), Vec2(240, 80), Vec2(880, 80), Vec2(900, 220), {1.5f, 1.6f, 1, 0.6f})},
        {"scale not an object", R"({"scale":[2,2]})", DEFAULTS},
    };
    for (const Case& c : cases) {
        // Without this, "no file" would read whatever an earlier run of the loop had written.
        std::remove(dir.file(CustomControlHandle::CONFIG_FILE).c_str());
        if (c.file) dir.write(CustomControlHandle::CONFIG_FILE, c.file);
        EXPECT_EQ(load(), c.expected) << c.name;
    }
}

TEST_F(ControlLayoutFileTest, NotANumberTakesTheDefault) {
    // JSON has no NaN; a writer that wrote one anyway gives text the parser may accept or refuse.
    dir.write(CustomControlHandle::CONFIG_FILE, R"({"left":[NaN,80],"right":[Infinity,80]})");
    // Both outcomes must end the same, and Infinity counts as no number here: it is not pulled to
    // the edge as 1e9 is.
    EXPECT_EQ(load(), DEFAULTS);
}

TEST_F(ControlLayoutFileTest, DefaultsFollowTheVisibleArea) {
    EXPECT_EQ(load(), DEFAULTS);
    // A visible area that starts at x 10 and is 1004 wide (a wider screen than the design).
    Lirana::VisibleView::_x = 10;
    Lirana::VisibleView::_width = 1004;
    Coords wide;
    CustomControlHandle::loadDefaultConfig(wide);
    // The right edge is 10 + 1004 = 1014, so jump lands at 1014 - 80 = 934 and fire at 1014 - 60 =
    // 954; left and right just shift by 10.
    EXPECT_EQ(wide, layout(Vec2(90, 80), Vec2(250, 80), Vec2(934, 80), Vec2(954, 220)));
    EXPECT_EQ(CustomControlHandle::getDefaultConfig(), CustomControlHandle::toJson(wide));
}

TEST_F(ControlLayoutFileTest, SavesAndReadsBackInTheCLocaleWhateverTheLocale) {
    const Coords mine =
        layout(Vec2(480.5f, 300.25f), Vec2(240, 80), Vec2(700, 90), Vec2(900, 220), {1, 1, 1.5f, 0.75f});
    // A comma locale, where one is installed, must not turn 480.5 into 480,5.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale call may overwrite the string the pointer leads to.
    std::string saved = old ? old : "C";
    // Where this locale is missing, the call returns null and changes nothing, and the test still
    // passes in the old one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(CustomControlHandle::saveConfig(mine), 0);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_NE(dir.read(CustomControlHandle::CONFIG_FILE).find("480.5"), std::string::npos);
    // Exact comparison works because 480.5, 300.25, 1.5 and 0.75 have exact binary values.
    EXPECT_EQ(load(), mine);
}

TEST_F(ControlLayoutFileTest, AFailedWriteSaysSoAndLeavesTheOldFile) {
    // Tests run as root, which writes into read-only directories: the write fails before its rename
    // instead, as on a full disk.
    dir.write(CustomControlHandle::CONFIG_FILE, "{\"left\":[100,100]}");
    engine::FileUtils::getInstance().setBeforeRenameHook([](const std::string&, const std::string&) { return false; });
    const int code = CustomControlHandle::saveConfig(DEFAULTS);
    // The code is kept first and checked afterwards, so the hook is gone before any check runs.
    engine::FileUtils::getInstance().setBeforeRenameHook(nullptr);
    EXPECT_NE(code, 0);
    EXPECT_EQ(dir.read(CustomControlHandle::CONFIG_FILE), "{\"left\":[100,100]}");
}

}  // namespace
