// `edt lint` reads the plain components' enumerations, the prototypes and entities they name and the
// numbers they hand to bodies, in prototypes and in the map objects that place them.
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

size_t linesFor(const std::string& report, const std::string& prefix) {
    size_t n = 0;
    for (size_t at = report.find(prefix); at != std::string::npos; at = report.find(prefix, at + 1)) ++n;
    return n;
}

TEST(EdtLintComponentsTest, NamesKindsPrototypesAndSpeedsTheComponentsReadAreCheckedWithFileAndField) {
    ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
    testing_support::TempDir dir;
    const std::string root = dir.path() + "pack";
    fs::copy(PACK, root, fs::copy_options::recursive);
    const std::string json = R"({"render": {"image": "fire0.png"},
        "hazard": {"class": "Fire", "tags": "CharacterBody|Lava", "leftover": "cinders"},
        "conveyor": {"tags": "Feet"}, "magnet": {"maskBits": "Pickup|Iron"},
        "portal": {"in": "Left|Up", "out": "Sideways"},
        "button": {"class": "Deactivate", "value": "motor"},
        "pickup": {"class": "Power", "power": {"class": "Flying"}, "leftover": "smoke"},
        "checkpoint": {"class": "Execute"}, "autodie": {"time": -1}, "move": {"vx": 5000}})";
    auto bytes = Lirana::DataUtils::encodeText(GameConfig::getDataKey(), json);
    ASSERT_TRUE(bytes);
    std::ofstream(root + "/Data/prototypes/fire.edt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    std::ofstream(root + "/Maps/stations.tmx") << R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="20" height="10" tilewidth="48" tileheight="48">
 <properties><property name="bg" value="babyland/meadow/"/></properties>
 <objectgroup name="Platforms"><object id="1" x="0" y="432" width="960" height="48"/></objectgroup>
 <objectgroup name="MovingPlatforms">
  <object id="2" name="h" x="0" y="0" width="480" height="24"><properties>
   <property name="ename" value="lift"/><property name="velocity" value="-2"/><property name="delay" value="soon"/>
  </properties></object>
 </objectgroup>
 <objectgroup name="Entities">
  <object id="3" name="character" x="0" y="384" width="48" height="48"/>
  <object id="4" name="a" x="96" y="384" width="48" height="96"><properties>
   <property name="prototype" value="portal"/><property name="ename" value="a"/><property name="opposite" value="b"/>
   <property name="portal_out" value="Up"/></properties></object>
  <object id="5" name="self" x="192" y="384" width="48" height="96"><properties>
   <property name="prototype" value="portal"/><property name="ename" value="self"/><property name="opposite" value="self"/>
  </properties></object>
  <object id="6" name="stop" x="288" y="408" width="48" height="24"><properties>
   <property name="prototype" value="switch-stop"/><property name="button_target" value="elevator"/>
   <property name="button_class" value="Explode"/></properties></object>
  <object id="7" name="go" x="336" y="408" width="48" height="24"><properties>
   <property name="prototype" value="switch-go"/></properties></object>
  <object id="8" name="saw" x="384" y="384" width="48" height="48"><properties>
   <property name="prototype" value="blades"/><property name="hazard_tags" value="Lava"/>
   <property name="hazard_leftover" value="dust"/></properties></object>
  <object id="9" name="pad" x="432" y="408" width="64" height="24"><properties>
   <property name="prototype" value="checkpoint"/><property name="checkpoint_class" value="Teleport"/></properties></object>
 </objectgroup>
</map>
)";

    std::ostringstream out, err;
    EXPECT_EQ(edt::lint(GameConfig::getDataKey(), root, edt::Streams{out, err}), edt::FAILED);
    const std::string report = out.str();
    const std::string proto = "prototypes/fire.edt: ", map = "Maps/stations.tmx: ";
    const std::string expectedProto[] = {
        "hazard.tags: unknown name \"Lava\"",
        "hazard.leftover: \"cinders\" is no prototype of the index",
        "conveyor.tags: unknown name \"Feet\"",
        "magnet.maskBits: unknown name \"Iron\"",
        "portal.in: unknown name \"Up\"",
        "portal.out: unknown name \"Sideways\"",
        "button.value: \"motor\" is not a component kind",
        "pickup.power.class: unknown name \"Flying\"",
        "pickup.leftover: \"smoke\" is no prototype of the index",
        "checkpoint.command: an Execute checkpoint needs a command record",
        "autodie.time: not a number of seconds",
        "move.vx: not a speed from -1000 to 1000 m/s",
    };
    const std::string expectedMap[] = {
        "MovingPlatforms.h #2.velocity: not a speed from 0 to 1000 m/s",
        "MovingPlatforms.h #2.delay: not a number",
        "Entities.a #4.portal_out: unknown name \"Up\"",
        "Entities.a #4.opposite: no object of the map is named \"b\"",
        "Entities.self #5.opposite: a portal cannot lead to itself",
        "Entities.stop #6.button_class: unknown name \"Explode\"",
        "Entities.stop #6.button_target: no object of the map is named \"elevator\"",
        "Entities.saw #8.hazard_tags: unknown name \"Lava\"",
        "Entities.saw #8.hazard_leftover: \"dust\" is no prototype of the index",
        "Entities.pad #9.checkpoint_class: unknown name \"Teleport\"",
    };
    for (const std::string& line : expectedProto)
        EXPECT_NE(report.find(proto + line + "\n"), std::string::npos) << line;
    for (const std::string& line : expectedMap) EXPECT_NE(report.find(map + line + "\n"), std::string::npos) << line;
    // The "go" switch names the lift, which the map has; nothing else is wrong.
    EXPECT_EQ(linesFor(report, proto), std::size(expectedProto)) << report;
    EXPECT_EQ(linesFor(report, map), std::size(expectedMap)) << report;
}

TEST(EdtLintComponentsTest, DecorationClassesAndTheirPicturesAreChecked) {
    ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
    testing_support::TempDir dir;
    const std::string root = dir.path() + "pack";
    fs::copy(PACK, root, fs::copy_options::recursive);
    const std::string json = R"({"render": {"image": "coin0.png"}, "decor": {},
        "init": {"decor": {"list": [{"decor": "Sparkles"}, {"decor": "Zzz", "image": "no-such-z.png"}, {"decor": "Zzz"},
                                    {"decor": 4}, {"decor": "Zzz", "image": "decor-z.png"}, {"decor": "CheckPoint"},
                                    {"decor": "Health", "maxHP": 3}]}}})";
    auto bytes = Lirana::DataUtils::encodeText(GameConfig::getDataKey(), json);
    ASSERT_TRUE(bytes);
    std::ofstream(root + "/Data/prototypes/fire.edt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    std::ostringstream out, err;
    EXPECT_EQ(edt::lint(GameConfig::getDataKey(), root, edt::Streams{out, err}), edt::FAILED);
    const std::string report = out.str(), proto = "prototypes/fire.edt: ";
    const std::string expected[] = {
        "init.decor.list[0].decor: unknown name \"Sparkles\"",
        "init.decor.list[1]: \"no-such-z.png\" is in no \"game\" sheet and no file",
        "init.decor.list[2].image: a Zzz decoration needs a letter frame",
        "init.decor.list[3].decor: a decoration needs a class name",
    };
    for (const std::string& line : expected) EXPECT_NE(report.find(proto + line + "\n"), std::string::npos) << line;
    EXPECT_EQ(linesFor(report, proto), std::size(expected)) << report;
}

}  // namespace
