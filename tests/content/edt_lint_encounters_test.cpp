// `edt lint` reads the particle effects and prototypes that portals and bombs name in their data
// records, and a Bounce button's impulse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/edt/edt_lint.hpp"

namespace fs = std::filesystem;

namespace {

const std::string PACK = std::string(PLATFORMER_BINARY_DIR) + "/content";

void writePrototype(const std::string& root, const std::string& name, const std::string& json) {
    auto bytes = Lirana::DataUtils::encodeText(GameConfig::getDataKey(), json);
    // On failure this returns from the helper only; the calling test carries on and ends as
    // failed.
    ASSERT_TRUE(bytes);
    std::ofstream(root + "/Data/prototypes/" + name + ".edt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
}

size_t linesFor(const std::string& report, const std::string& prefix) {
    size_t n = 0;
    // Restarting at at + 1 skips the hit just counted; restarting at at would find it again
    // without end.
    for (size_t at = report.find(prefix); at != std::string::npos; at = report.find(prefix, at + 1)) ++n;
    return n;
}

// Two of the pack's prototypes are overwritten and one run checks both, each against its own
// prefix. Complaints about other files would not be noticed here.
TEST(EdtLintEncountersTest, EffectsAndPrototypesNamedInDataAndBounceValuesAreChecked) {
    ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
    testing_support::TempDir dir;
    const std::string root = dir.path() + "pack";
    fs::copy(PACK, root, fs::copy_options::recursive);
    // Three of the four entries are faulty: an effect the index does not list, a number where a
    // name belongs, and an unknown prototype. The fourth, gold.fx, names a listed effect and must
    // pass.
    writePrototype(root, "portal-fx", R"({"render": {"image": "portal-fx.png"},
        "data": {"data": {"portal.fx": "fxwarp", "ice.fx": 3, "gold.fx": "fxgoldexplosion",
                          "gold.prototype": "nugget"}}})");
    // The list has the right length, but "up" is not a number, so counting the entries alone would
    // not catch it.
    writePrototype(root, "button-bounce", R"({"render": {"image": "bounce-off.png"},
        "button": {"class": "Bounce", "value": [4, "up"]}})");

    std::ostringstream out, err;
    EXPECT_EQ(edt::lint(GameConfig::getDataKey(), root, edt::Streams{out, err}), edt::FAILED);
    const std::string report = out.str();
    const std::string portal = "prototypes/portal-fx.edt: ", button = "prototypes/button-bounce.edt: ";
    const std::string expectedPortal[] = {
        "data.data.portal.fx: \"fxwarp\" is not in the index's particles",
        "data.data.ice.fx: not the name of a particle description",
        "data.data.gold.prototype: \"nugget\" is no prototype of the index",
    };
    for (const std::string& line : expectedPortal)
        EXPECT_NE(report.find(portal + line + "\n"), std::string::npos) << line << "\n" << report;
    // A fourth line would mean that the good gold.fx was reported.
    EXPECT_EQ(linesFor(report, portal), std::size(expectedPortal)) << report;
    EXPECT_NE(report.find(button + "button.value: a Bounce button needs two numbers [x, y]\n"), std::string::npos)
        << report;
    EXPECT_EQ(linesFor(report, button), 1u) << report;
}

}  // namespace
