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

// Tests read from this folder and write only to their copies, so they can run in any order.
const std::string PACK = std::string(PLATFORMER_BINARY_DIR) + "/content";

// Counts the places where the prefix occurs, which is the number of report lines when each line
// holds it once. The search restarts one character after the last hit, so it moves on and ends at
// npos. Callers pass a file name with its colon, or a field name; an empty prefix would match at
// each position and count characters instead.
size_t linesFor(const std::string& report, const std::string& prefix) {
    size_t n = 0;
    for (size_t at = report.find(prefix); at != std::string::npos; at = report.find(prefix, at + 1)) ++n;
    return n;
}

// Writes Data/prototypes/NAME.edt of the pack, encoded as the game reads it.
void writePrototype(const std::string& root, const std::string& name, const std::string& json) {
    auto bytes = Lirana::DataUtils::encodeText(GameConfig::getDataKey(), json);
    // A fatal assertion leaves only this helper, not the test that called it: the test goes on,
    // already marked as failed, with whatever file the pack had.
    ASSERT_TRUE(bytes) << name;
    // The encoded bytes must reach the disk unchanged, hence binary mode and write with an
    // explicit size instead of text output.
    std::ofstream(root + "/Data/prototypes/" + name + ".edt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
}

// A 20 x 10 map with a floor and the hero, the object groups given and the entity objects given.
std::string mapWith(const std::string& groups, const std::string& entities) {
    // The caller's groups come before Entities and its entities after the hero. Ids 1 and 3 are
    // taken, so callers number theirs otherwise. The floor starts at y 432 and is 48 high, which
    // reaches the map's lower edge at 10 x 48 = 480, and the hero's box from 384 ends on the floor
    // at 432. These fixed parts must bring no complaint of their own, since a test compares the
    // number of report lines for its map.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="20" height="10" tilewidth="48" tileheight="48">
 <properties><property name="bg" value="babyland/meadow/"/></properties>
 <objectgroup name="Platforms"><object id="1" x="0" y="432" width="960" height="48"/></objectgroup>
)" + groups +
           R"( <objectgroup name="Entities">
  <object id="3" name="character" x="0" y="384" width="48" height="48"/>
)" + entities +
           R"( </objectgroup>
</map>
)";
}

// Faults are placed in a prototype and in a map, because a component's field can be set in either:
// hazard.tags of a prototype is the property hazard_tags of an object. One run lints both files,
// and each has its own list of lines and its own count.
TEST(EdtLintComponentsTest, NamesKindsPrototypesAndSpeedsTheComponentsReadAreCheckedWithFileAndField) {
    ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
    testing_support::TempDir dir;
    const std::string root = dir.path() + "pack";
    fs::copy(PACK, root, fs::copy_options::recursive);
    // Names joined by "|" are checked one by one: in "CharacterBody|Lava" only "Lava" is reported,
    // and in "Left|Up" only "Up". The Execute checkpoint is faulty by what it lacks, a command
    // record.
    const std::string json = R"({"render": {"image": "fire0.png"},
        "hazard": {"class": "Fire", "tags": "CharacterBody|Lava", "leftover": "cinders"},
        "conveyor": {"tags": "Feet"}, "magnet": {"maskBits": "Pickup|Iron"},
        "portal": {"in": "Left|Up", "out": "Sideways"},
        "button": {"class": "Deactivate", "value": "motor"},
        "pickup": {"class": "Power", "power": {"class": "Flying"}, "leftover": "smoke"},
        "checkpoint": {"class": "Execute"}, "autodie": {"time": -1}, "move": {"vx": 5000}})";
    writePrototype(root, "fire", json);
    // The two springs differ only in their value: "@" marks the rest as JSON, so "@[1]" is a list
    // one number short and "@[1, 12]" is a full pair. The portals fail in two ways, as "a" leads
    // to a name the map does not have and "self" leads to its own name.
    std::ofstream(root + "/Maps/stations.tmx")
        << mapWith(R"( <objectgroup name="MovingPlatforms">
  <object id="2" name="h" x="0" y="0" width="480" height="24"><properties>
   <property name="ename" value="lift"/><property name="velocity" value="-2"/><property name="delay" value="soon"/>
  </properties></object>
 </objectgroup>
)",
                   R"(  <object id="4" name="a" x="96" y="384" width="48" height="96"><properties>
   <property name="prototype" value="portal"/><property name="ename" value="a"/><property name="opposite" value="b"/>
   <property name="portal_out" value="Up"/></properties></object>
  <object id="5" name="self" x="192" y="384" width="48" height="96"><properties>
   <property name="prototype" value="portal"/><property name="ename" value="self"/><property name="opposite" value="self"/>
  </properties></object>
  <object id="6" name="stop" x="288" y="408" width="48" height="24"><properties>
   <property name="prototype" value="switch-stop"/><property name="button_target" value="elevator"/>
   <property name="button_class" value="Explode"/></properties></object>
  <object id="7" name="go" x="336" y="408" width="48" height="24"><properties>
   <property name="prototype" value="switch-go"/><property name="button_value" value="motorz"/></properties></object>
  <object id="10" name="spring" x="480" y="408" width="48" height="24"><properties>
   <property name="prototype" value="button-bounce"/><property name="button_value" value="@[1]"/></properties></object>
  <object id="11" name="spring2" x="528" y="408" width="48" height="24"><properties>
   <property name="prototype" value="button-bounce"/><property name="button_value" value="@[1, 12]"/></properties></object>
  <object id="8" name="saw" x="384" y="384" width="48" height="48"><properties>
   <property name="prototype" value="blades"/><property name="hazard_tags" value="Lava"/>
   <property name="hazard_leftover" value="dust"/></properties></object>
  <object id="9" name="pad" x="432" y="408" width="64" height="24"><properties>
   <property name="prototype" value="checkpoint"/><property name="checkpoint_class" value="Teleport"/></properties></object>
)");

    std::ostringstream out, err;
    EXPECT_EQ(edt::lint(GameConfig::getDataKey(), root, edt::Streams{out, err}), edt::FAILED);
    const std::string report = out.str();
    const std::string proto = "prototypes/fire.edt: ", map = "Maps/stations.tmx: ";
    // Two of these are faults of range and not of spelling: an autodie time of -1 is no length of
    // time, and a vx of 5000 lies outside -1000 to 1000.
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
    // A field is named by its group, the object's name and id, and the property. A moving
    // platform's speed starts at 0, unlike move.vx, so -2 is refused here although it would be in
    // range there. The order of the entries plays no part, since each is searched for on its own.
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
        "Entities.go #7.button_value: \"motorz\" is not a component kind",
        "Entities.spring #10.button_value: a Bounce button needs two numbers [x, y]",
    };
    for (const std::string& line : expectedProto)
        EXPECT_NE(report.find(proto + line + "\n"), std::string::npos) << line;
    for (const std::string& line : expectedMap) EXPECT_NE(report.find(map + line + "\n"), std::string::npos) << line;
    // The "go" switch names the lift, which the map has, and the second spring a good impulse; nothing else.
    EXPECT_EQ(linesFor(report, proto), std::size(expectedProto)) << report;
    // The searches above would let a false alarm through; only the exact counts turn one into a
    // failure. An entry added to the map or the prototype therefore needs its expected line too,
    // or must be sound.
    EXPECT_EQ(linesFor(report, map), std::size(expectedMap)) << report;
}

// The decor list holds four faulty entries followed by three good ones. The expected indexes 0 to
// 3 rely on that order, so a new entry is best added at the end.
TEST(EdtLintComponentsTest, DecorationClassesAndTheirPicturesAreChecked) {
    ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
    testing_support::TempDir dir;
    const std::string root = dir.path() + "pack";
    fs::copy(PACK, root, fs::copy_options::recursive);
    // "Zzz" appears three times to part its cases: with a picture that does not exist the picture
    // is named, with no picture at all a letter frame is asked for, and with decor-z.png it
    // passes. The number 4 in place of a class tests the type of the field and not its value.
    const std::string json = R"({"render": {"image": "coin0.png"}, "decor": {},
        "init": {"decor": {"list": [{"decor": "Sparkles"}, {"decor": "Zzz", "image": "no-such-z.png"}, {"decor": "Zzz"},
                                    {"decor": 4}, {"decor": "Zzz", "image": "decor-z.png"}, {"decor": "CheckPoint"},
                                    {"decor": "Health", "maxHP": 3}]}}})";
    writePrototype(root, "fire", json);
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
    // Exactly four lines also means that "CheckPoint", and "Health" with its maxHP, are accepted.
    EXPECT_EQ(linesFor(report, proto), std::size(expected)) << report;
}

// A behaviour written in code has needs of its own: animation states it plays, prototypes it
// builds from, times and pairs of numbers it reads. Four prototypes here fall short of them, and a
// fifth is sound and serves the map objects. All files are written before the single lint run,
// since the map is checked against the prototypes.
TEST(EdtLintComponentsTest, CodedBehavioursGetTheirStatesPrototypesAndTuningAndObjectsTheirDecorations) {
    ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
    testing_support::TempDir dir;
    const std::string root = dir.path() + "pack";
    fs::copy(PACK, root, fs::copy_options::recursive);
    // Tesla has a gleam_hor record with an unknown component inside, an empty gleam_ball and no
    // gleam_ver; the last two give the same message. Its cooldown of 0 is refused because a time
    // must be above zero. Of Babaship's delays, -1 is refused and 2 passes.
    const std::pair<const char*, const char*> prototypes[] = {
        {"bold-guy", R"({"render": {"image": "bold-guy0.png"}, "animation": {"map": {"walk": "bold-guy-walk"}},
            "ai": {}, "init": {"ai": {"class": "CryingBoldGuy"}}})"},
        {"tesla", R"({"render": {"image": "tesla0.png"}, "ai": {}, "init": {"ai": {"class": "Tesla"}},
            "data": {"data": {"tesla.gleam_hor": {"render": {"image": "gleam-h0.png"}, "lava": {}},
                              "tesla.gleam_ball": {}, "tesla.cooldown": 0}}})"},
        {"babaship", R"({"render": {"image": "babaship0.png"}, "animation": {"map": {"normal": "babaship-fly"}},
            "ai": {}, "init": {"ai": {"class": "Babaship"}},
            "data": {"data": {"babaship.r1": "no-such-orb", "babaship.delayR1": -1, "babaship.delayR2": 2,
                              "babaship.impulseR2": [1]}}})"},
        {"spark", R"({"render": {"image": "electric0.png"}, "ai": {}, "init": {"ai": {"class": "Electric"}},
            "data": {"data": {"electric.size": "big"}}})"},
        {"fire", R"({"render": {"image": "coin0.png"}, "decor": {}})"},
    };
    for (const auto& [name, json] : prototypes) writePrototype(root, name, json);
    // Object "a" has a readable list with two bad entries, "b" has text after "@" that is no JSON
    // array, and "c" has a valid empty list on a prototype without a decor component, which is
    // reported although the list holds nothing. The quotes are escaped because they stand inside
    // an XML attribute.
    std::ofstream(root + "/Maps/coded.tmx")
        << mapWith("", R"(  <object id="4" name="a" x="96" y="384" width="48" height="48"><properties>
   <property name="prototype" value="fire"/><property name="decor_list" value="@[{&quot;decor&quot;: &quot;Sparkles&quot;}, 3]"/>
  </properties></object>
  <object id="5" name="b" x="192" y="384" width="48" height="48"><properties>
   <property name="prototype" value="fire"/><property name="decor_list" value="@{"/></properties></object>
  <object id="6" name="c" x="288" y="384" width="48" height="48"><properties>
   <property name="prototype" value="coin"/><property name="decor_list" value="@[]"/></properties></object>
)");
    std::ostringstream out, err;
    EXPECT_EQ(edt::lint(GameConfig::getDataKey(), root, edt::Streams{out, err}), edt::FAILED);
    const std::string report = out.str();
    // Neighbouring string literals join into one, so a message split over two source lines is
    // still one entry. A comma lost between two entries would join them as well and lower the
    // count.
    const std::string expected[] = {
        "prototypes/bold-guy.edt: animation.map.punch: the CryingBoldGuy behaviour plays \"punch\"; the prototype has "
        "none",
        "prototypes/bold-guy.edt: animation.map.cry: the CryingBoldGuy behaviour plays \"cry\"; the prototype has none",
        "prototypes/tesla.edt: data.data.tesla.gleam_hor.lava: not a component kind",
        "prototypes/tesla.edt: data.data.tesla.gleam_ver: the Tesla behaviour builds from it: it must be a prototype "
        "record",
        "prototypes/tesla.edt: data.data.tesla.gleam_ball: the Tesla behaviour builds from it: it must be a prototype "
        "record",
        "prototypes/tesla.edt: data.data.tesla.cooldown: must be a positive, finite number of seconds",
        "prototypes/babaship.edt: animation.map.attack: the Babaship behaviour plays \"attack\"; the prototype has "
        "none",
        "prototypes/babaship.edt: data.data.babaship.r1: \"no-such-orb\" is no prototype of the index",
        "prototypes/babaship.edt: data.data.babaship.delayR1: must be a positive, finite number of seconds",
        "prototypes/babaship.edt: data.data.babaship.impulseR2: must be a list of two numbers",
        "prototypes/spark.edt: data.data.electric.size: must be a list of two numbers",
        "Maps/coded.tmx: Entities.a #4.decor_list[0].decor: unknown name \"Sparkles\"",
        "Maps/coded.tmx: Entities.a #4.decor_list[1]: not a decoration record",
        "Maps/coded.tmx: Entities.b #5.decor_list: not a list of decorations (\"@\" and a JSON array)",
        "Maps/coded.tmx: Entities.c #6.decor_list: the prototype has no decor component to hold it",
    };
    for (const std::string& line : expected) EXPECT_NE(report.find(line + "\n"), std::string::npos) << line;
    size_t lines = 0;
    // The leading slash ties a prototype's name to the start of its file name. No line is expected
    // for "/fire.edt"; it is counted so that a complaint about it spoils the total. Bold-guy gives
    // 2, tesla 4, babaship 4, spark 1, fire 0 and the map 4, which makes 15.
    for (const char* file : {"/bold-guy.edt", "/tesla.edt", "/babaship.edt", "/spark.edt", "/fire.edt", "coded.tmx"})
        lines += linesFor(report, file + std::string(": "));
    EXPECT_EQ(lines, std::size(expected)) << report;
}

// The fault lies between two files: the pickup stays as the pack has it, and the shop it relies on
// is replaced. The report must still blame the prototype's field, where the unmet need is stated.
TEST(EdtLintComponentsTest, APowerPickupNeedsTheShopItemOfItsPower) {
    ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
    testing_support::TempDir dir;
    const std::string root = dir.path() + "pack";
    fs::copy(PACK, root, fs::copy_options::recursive);
    // A shop without the speed boots: the pack's speed pickup has nothing to use.
    auto bytes = Lirana::DataUtils::encodeText(GameConfig::getDataKey(), R"([
        {"id": "hancock", "type": "Hancock", "name": "Socks", "price": 1, "image": "item-hancock.png"},
        {"id": "magneto", "type": "Magneto", "name": "Magnet", "price": 1, "image": "item-magneto.png"}])");
    ASSERT_TRUE(bytes);
    std::ofstream(root + "/Data/shopitems.edt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    std::ostringstream out, err;
    EXPECT_EQ(edt::lint(GameConfig::getDataKey(), root, edt::Streams{out, err}), edt::FAILED);
    const std::string report = out.str();
    const std::string line =
        "prototypes/power-speed.edt: pickup.power.class: uses the shop item of class \"Flash\", which the shop has "
        "not\n";
    EXPECT_NE(report.find(line), std::string::npos) << report;
    // The prefix is a field and not a file, so the prototypes are counted together: a power pickup
    // whose item is still in the shop must add nothing.
    EXPECT_EQ(linesFor(report, "pickup.power.class"), 1u) << report;
}

}  // namespace
