/*
 * Runs the pack linter over the built demo pack and over damaged copies of it, and checks the exit
 * code and the text of the report. Two plain tests lint the pack as it stands and a folder that
 * does not exist. Each fixture test starts from a fresh copy, spoils files through the helpers for
 * plain and encoded text, lints the copy once and searches the joined output for the expected
 * messages. These tests do not count lines, so further complaints are allowed; a few checks name
 * text that must be absent. The damage has to be written before the lint call, which reads the
 * folder as it then is.
 */
#include "tools/edt/edt_lint.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

const std::string PACK = std::string(PLATFORMER_BINARY_DIR) + "/content";

// Keeps the text beside the exit code, so that a failing check can print the whole report.
struct LintRun {
    int exit = 0;
    std::string out;
};

LintRun lint(const std::string& dir) {
    std::ostringstream out, err;
    LintRun r;
    r.exit = edt::lint(GameConfig::getDataKey(), dir, edt::Streams{out, err});
    // The two streams are joined, out before err, so a message is found whichever stream it went
    // to.
    r.out = out.str() + err.str();
    return r;
}

// A copy of the demo pack, broken on purpose one reference at a time.
class BrokenPackTest : public testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test edits a copy
    // that was never made. Each test gets its own fixture object, and with it its own folder, so
    // damage does not pass from one test to the next.
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
        root = dir.path() + "pack";
        fs::copy(PACK, root, fs::copy_options::recursive);
    }
    // Replaces the whole file, or makes a new one in a folder that already exists: ofstream
    // creates no folders.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root + "/" + name, std::ios::binary) << text;
    }
    // For the files lint decodes with the game's key: the .edt catalogues, prototypes and groups,
    // and the .mis missions. Maps, plists, atlases and background details are plain text and go
    // through write.
    void writeEncoded(const std::string& name, const std::string& json) {
        auto bytes = Lirana::DataUtils::encodeText(GameConfig::getDataKey(), json);
        ASSERT_TRUE(bytes);
        std::ofstream(root + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    }
    // A file that cannot be opened reads as an empty string, so replace then fails with its "has
    // no" message.
    std::string read(const std::string& name) {
        std::ifstream in(root + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Changes the first match only, so the text searched for must be long enough to pick the right
    // place. If it is not found, the file stays as it was and the test fails, which shows at once
    // when the demo pack has changed under a test.
    void replace(const std::string& name, const std::string& from, const std::string& to) {
        std::string text = read(name);
        auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << name << " has no " << from;
        write(name, text.replace(at, from.size(), to));
    }

    testing_support::TempDir dir;
    std::string root;
};

}  // namespace

// The counterpart of the tests on broken copies: they show that faults are found, this one that
// sound data draws no complaint. A check that is too strict fails here first.
TEST(EdtLintTest, TheDemoPackHasNoProblems) {
    LintRun r = lint(PACK);
    EXPECT_EQ(r.exit, edt::OK) << r.out;
    EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;
}

// Lint has to return the failing code for such a folder; an exception that escaped it would fail
// this test too.
TEST(EdtLintTest, AFolderThatIsNotThereFails) { EXPECT_EQ(lint("/nonexistent/pack").exit, edt::FAILED); }

// Many files are spoiled at once and linted in one run, so lint must go on after a fault, even
// after a file it cannot decode. The faults are kept apart, so that one does not hide the message
// of another.
TEST_F(BrokenPackTest, EveryKindOfBrokenReferenceIsReportedWithFileAndField) {
    write("UI/batches.json", R"({"ui": ["ui.plist"], "game": ["game.plist", "missing.plist"]})");
    // The closing dict tag is part of the search text, so only an entry that ends its dict
    // matches. That is the metadata's textureFileName, as the expected message shows.
    replace("UI/ui.plist", "<string>ui.png</string>\n    </dict>", "<string>nope.png</string>\n    </dict>");
    // Each entry fails in its own way: "ghost" is in no sheet, "ingame" uses a frame that the ui
    // batch does not load, and "loose" is not batched, so it is looked up as a file. "spin" asks
    // for two frames, numbered from 0, so "nothing1.png" is the last of them.
    writeEncoded("Data/images.edt",
                 R"({"ui": {"ghost": {"name": "ghost.png"}, "ingame": {"name": "coin0.png"}}, "game": {
        "loose": {"name": "loose.png", "batched": false},
        "spin": {"animating": true, "animation": {"prefix": "nothing", "count": 2}}}})");
    // Nine frames counted from 0 end at char-jump8.png, the frame the expected line names. A delay
    // of 0 is refused because it must be positive.
    writeEncoded("Data/animations.edt",
                 R"({"char-idle": {"delay": 0.1}, "char-walk": {"frames": ["char-walk0.png"], "delay": 0},
        "char-jump": {"prefix": "char-jump", "count": 9}, "char-attack": {"prefix": "char-attack"}})");
    writeEncoded("Data/gameplay.edt", R"({"saveme": {"prices": [1]}, "packs": {"coins": [{"for": 1, "get": 10}],
        "fblike": {"get": 1, "cash": "yes"}, "fbshare": {"get": 1, "cash": false}, "twshare": {"get": 1, "cash": true}}})");
    // The sound list is checked in both directions: "quack" names a file that does not exist, and
    // "jump", which the game plays, is left out of the list.
    writeEncoded("Data/sounds-android.edt", R"({"coin": "coin.wav", "quack": "quack.wav"})");
    fs::remove(root + "/Sounds/noel.ogg");
    // The index still lists the egg, so the fault is reported at the index entry and not at the
    // file that has gone.
    fs::remove(root + "/Data/prototypes/egg.edt");
    // The misspelt "rendr" stands beside a proper "render", so the picture is checked as well. The
    // two init entries fail for different reasons: "move" has no init phase at all, while "timing"
    // is not declared by this prototype.
    writeEncoded("Data/prototypes/coin.edt", R"({"rendr": {}, "render": {"image": "nowhere.png"},
        "physics": {"body": {"fixtures": [{"kind": "blob", "tag": "Monstr", "catBits": "Pickup|Charcter"}]}},
        "pickup": {"class": "Coyn"}, "animation": {"map": {"spin": "no-such-animation"}},
        "init": {"move": {}, "timing": {}}})");
    std::string proto = read("Data/prototypes/walker.edt");
    // Flips one bit in the middle of the encoded file. The file keeps its size and is still there
    // to be opened, but it no longer decodes.
    proto[proto.size() / 2] ^= 0x20;
    write("Data/prototypes/walker.edt", proto);
    writeEncoded("Data/bullets/upward.edt", R"({"start": [[1, 2]]})");
    replace("fx/mobdying.plist", "particle-puff.png", "no-puff.png");
    // The newlines around the name make it match a whole line, so a longer region name that
    // contains "head" is left alone. The skeleton still asks for "head", which the atlas then does
    // not have.
    replace("Character/Vava.atlas", "\nhead\n", "\nhat\n");
    // This makes the skeleton as a whole unreadable, yet the missing "head" region must still be
    // reported, so that check cannot depend on a skeleton that loads.
    replace("Character/Vava.json", R"("name": "arm_back", "bone": "arm_back")",
            R"("name": "arm_back", "bone": "tail")");

    LintRun r = lint(root);
    EXPECT_EQ(r.exit, edt::FAILED);
    // The entries are pieces of lines. "Vava.json: (file): unreadable: " and the unknown bone are
    // searched for apart, so the words between them may change.
    const char* expected[] = {
        "batches.json: game[1]: \"missing.plist\" is missing",
        "ui.plist: metadata.textureFileName: \"nope.png\" is missing",
        "images.edt: ui.ghost.name: \"ghost.png\" is in no sheet",
        "images.edt: ui.ingame.name: \"coin0.png\" is in no sheet of the \"ui\" batch, which loads this group",
        "images.edt: game.loose.name: file \"loose.png\" is missing",
        "images.edt: game.spin.animation: frame \"nothing1.png\" is in no \"game\" sheet and no file",
        "animations.edt: char-idle: neither \"frames\" nor a \"prefix\"",
        "animations.edt: char-walk.delay: not a positive number of seconds",
        "animations.edt: char-jump: frame \"char-jump8.png\" is in no sheet and no file",
        "gameplay.edt: packs.fblike: needs \"get\" and a true or false \"cash\"",
        "sounds-android.edt: quack: \"quack.wav\" is missing",
        "sounds-android.edt: jump: missing (the game plays it)",
        "(game): music: \"noel.ogg\" is missing",
        "index.edt: prototypes.egg: \"prototypes/egg.edt\" is missing",
        "prototypes/walker.edt: (file): does not decode: ",
        "prototypes/coin.edt: rendr: not a component kind",
        "prototypes/coin.edt: render.image: \"nowhere.png\" is in no \"game\" sheet and no file",
        "prototypes/coin.edt: physics.body.fixtures[0].kind: unknown fixture kind \"blob\"",
        "prototypes/coin.edt: physics.body.fixtures[0].tag: unknown name \"Monstr\"",
        "prototypes/coin.edt: physics.body.fixtures[0].catBits: unknown name \"Charcter\"",
        "prototypes/coin.edt: pickup.class: unknown name \"Coyn\"",
        "prototypes/coin.edt: animation.map.spin: \"no-such-animation\" is not in animations.edt",
        "prototypes/coin.edt: init.move: not a component kind with an init phase",
        "prototypes/coin.edt: init.timing: the prototype declares no such component",
        "bullets/upward.edt: start: needs two [x, y] impulses",
        "mobdying.plist: textureFileName: \"no-puff.png\" is missing",
        "Vava.json: skins.default.head.head: region \"head\" is not in Vava.atlas",
        "Vava.json: (file): unreadable: ",
        "unknown bone \"tail\"",
    };
    for (const char* line : expected)
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
}

// Here whole catalogues and names the game itself asks for are taken away, so the complaints are
// about what is absent and not about a bad value.
TEST_F(BrokenPackTest, MissingCataloguesAndRequiredNamesAreReported) {
    fs::remove(root + "/Data/gameplay.edt");
    // One missing sheet gives two messages: the sheet itself, and the frame "mirel/circle.png"
    // that is needed from it.
    fs::remove(root + "/UI/mirelres.plist");
    fs::remove(root + "/BG/splash-960.png");
    // The new index has no "particles" entry and an empty "prototypes", so the names the game uses
    // by itself, such as mobdying and checkpole, are reported although no data file refers to them
    // here. The picture "mob-walk0.png" is refused because monster images must come from a ui
    // sheet.
    writeEncoded("Data/index.edt",
                 R"({"prototypes": {}, "groups": {"row": "rowgroup"}, "bullets": {"Laser": "bullets/straight"},
        "monster-images": {"m": {"image": "nobody.png"}, "w": {"image": "mob-walk0.png"}}})");
    // The index names this file as "rowgroup", so group names are paths below Data without the
    // extension. Its only member has a picture but no group component.
    writeEncoded("Data/rowgroup.edt", R"({"members": [{"render": {"image": "coin0.png"}}]})");
    // The parse error is expected at 1:2, the first character after the opening brace, where a
    // member name should begin.
    write("Character/Vava.json", "{not json");
    // Only the frame's key changes, so the sheet still loads and the fault shows only when the
    // interface asks for that frame by name.
    replace("UI/ui.plist", "<key>aero-frame-paused.png</key>", "<key>aero-frame-pausd.png</key>");

    LintRun r = lint(root);
    EXPECT_EQ(r.exit, edt::FAILED);
    const char* expected[] = {
        "(game): gameplay constants: \"gameplay.edt\" is missing",
        "(game): material sheet: \"mirelres.plist\" is missing",
        "mirelres.plist: frames: no frame \"mirel/circle.png\"",
        "(game): image: \"splash-960.png\" is missing",
        "index.edt: particles: missing or not an object",
        "index.edt: particles.mobdying: missing (the game uses it)",
        "index.edt: prototypes.checkpole: missing (the game builds it by name)",
        "rowgroup.edt: members[0]: declares no \"group\" component",
        "index.edt: bullets.Laser: unknown bullet class",
        "index.edt: monster-images.m.image: \"nobody.png\" is in no \"ui\" sheet and no file",
        "Vava.json: (file): not JSON (1:2 Missing a name for object member.)",
        "index.edt: monster-images.w.image: \"mob-walk0.png\" is in no \"ui\" sheet and no file",
        "(game): interface: frame \"aero-frame-paused.png\" is in no \"ui\" sheet",
    };
    for (const char* line : expected)
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
}

// Covers three maps, the background descriptions they lead to, and two things that depend on
// frames: a sign's nested action and the ship at departure.
TEST_F(BrokenPackTest, LevelMapsAndTheirBackgroundsAreChecked) {
    // A map that cannot be parsed must be reported alone, without ending the run for the maps
    // beside it.
    write("Maps/garbled.tmx", "<map");
    // The layer's value 2 in a tileset that starts at 1 is the tile with id 2 - 1 = 1, whose
    // prototype is "ghost-egg". The platform "zeppelin" stands for the prototype "mover-zeppelin",
    // and the object "sun" in BG1 for a picture below the map's bg prefix. There is no Platforms
    // group, and the hero is placed twice.
    write("Maps/broken.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="4" height="3" tilewidth="32" tileheight="48">
 <properties><property name="bg" value="babyland/broken/"/><property name="time" type="float" value="-3"/></properties>
 <tileset firstgid="1" name="t" tilewidth="32" tileheight="48" tilecount="2" columns="2">
  <image source="missing.png" width="64" height="48"/>
  <tile id="1"><properties><property name="prototype" value="ghost-egg"/></properties></tile>
 </tileset>
 <layer name="Egg" width="4" height="3"><data encoding="csv">0,2,0,0,0,0,0,0,0,0,0,0</data></layer>
 <objectgroup name="Entities">
  <object id="1" name="character" x="0" y="0" width="48" height="48"/>
  <object id="2" name="character" x="48" y="0" width="48" height="48"/>
  <object id="3" name="boo" x="0" y="0" width="48" height="48"><properties><property name="prototype" value="ghost"/></properties></object>
 </objectgroup>
 <objectgroup name="MovingPlatforms"><object id="4" name="zeppelin" x="0" y="0" width="96" height="24"/></objectgroup>
 <objectgroup name="BG1"><object id="5" name="sun" x="0" y="0"/></objectgroup>
</map>
)");
    // This map has ground, but neither piece is usable: a box of width 0 and a polygon of two
    // points. The objects have no name, so they are reported by id alone, as "#1" and "#2".
    write("Maps/nobg.tmx", R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="4" height="3" tilewidth="48" tileheight="48">
 <objectgroup name="Platforms">
  <object id="1" x="0" y="0" width="0" height="48"/>
  <object id="2" x="0" y="0"><polygon points="0,0 48,0"/></object>
 </objectgroup>
 <objectgroup name="Entities"><object id="3" name="character" x="0" y="0" width="48" height="48"/></objectgroup>
</map>
)");
    // The folder has to exist before write can put a file in it.
    fs::create_directories(root + "/BG/babyland/broken");
    // A group's pieces must fill a square, so a count of 3 fails while 1 passes, and then its
    // piece is looked for as "gone1.png": pieces are numbered from 1, unlike animation frames,
    // which start at 0. There are three layers where four are needed.
    write("BG/babyland/broken/details.txt", R"({"bgColor": "#4a3b7a", "fx": {"name": "nothing.plist"}, "layers": [
        {"group": [{"prefix": "far-a", "count": 3}]}, {"group": [{"prefix": "gone", "count": 1}]}, {}]})");
    // Without its first two digits the colour reads as 008fd2ff in AARRGGBB order, so it is a
    // valid number whose alpha is 0.
    replace("BG/babyland/meadow/details.txt", "0xff8fd2ff", "8fd2ff");
    // The faults sit one level down, inside a Sequence, so they are found only if inner actions
    // are visited as well. One frame counted from 0 is "nope0.png".
    writeEncoded("Data/prototypes/sign.edt",
                 R"({"render": {"node": [{"image": "sign.png"}], "action": {"type": "Sequence",
        "innerActions": [{"type": "Wobble"}, {"type": "Animate", "animation": {"prefix": "nope", "count": 1}}]}}})");
    replace("Misc/game.plist", "<key>spaceship_beam.png</key>", "<key>spaceship_bream.png</key>");

    LintRun r = lint(root);
    EXPECT_EQ(r.exit, edt::FAILED);
    // The tileset's message is searched for in two pieces, since the path printed before
    // "missing.png" is not fixed here.
    const char* expected[] = {
        "Maps/garbled.tmx: (file): unreadable: ",
        "Maps/broken.tmx: tilewidth: tiles are 32 x 48; one tile is one metre of 48 x 48",
        "Maps/broken.tmx: tileset t: image \"",
        "missing.png\" is missing",
        "Maps/broken.tmx: properties.time: not a positive number of seconds",
        "Maps/broken.tmx: Platforms: missing: the level has no ground",
        "Maps/broken.tmx: Entities.boo #3: \"ghost\" is no prototype or group of the index",
        "Maps/broken.tmx: Entities: 2 objects named \"character\"; the hero starts at exactly one",
        "Maps/broken.tmx: MovingPlatforms.zeppelin #4: no prototype \"mover-zeppelin\" for this platform",
        "Maps/broken.tmx: Egg: tiles of prototype \"ghost-egg\", which the index does not have",
        "Maps/broken.tmx: BG1.sun: \"babyland/broken/sun.png\" is missing",
        "babyland/broken/details.txt: layers: needs exactly four layer records",
        "babyland/broken/details.txt: layers[0].group[0].count: 3 pieces do not make a square picture",
        "babyland/broken/details.txt: layers[1].group[0]: piece \"babyland/broken/gone1.png\" is missing",
        "babyland/broken/details.txt: fx.name: \"babyland/broken/nothing.plist\" is missing",
        "babyland/broken/details.txt: bgColor: \"#4a3b7a\" is not a hexadecimal colour code (AARRGGBB)",
        "babyland/meadow/details.txt: bgColor: \"8fd2ff\" has alpha 0: nothing would show",
        "Maps/nobg.tmx: Platforms.#1: a box platform needs a width and a height",
        "Maps/nobg.tmx: Platforms.#2: a polygon needs at least three points",
        "Maps/nobg.tmx: properties.bg: missing: the prefix of the level's background",
        "prototypes/sign.edt: render.action.innerActions[0].type: unknown action type \"Wobble\"",
        "prototypes/sign.edt: render.action.innerActions[1].animation: frame \"nope0.png\" is in no \"game\" sheet",
        "(game): departure: frame \"spaceship_beam.png\" is in no \"game\" sheet",
    };
    for (const char* line : expected)
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
}

TEST_F(BrokenPackTest, SpawnPrototypesAndGroupFilesAreChecked) {
    // Both the fields and the whole are at fault: the hive has no physics component, so the
    // spawner itself is reported besides its three bad values.
    writeEncoded("Data/prototypes/hive.edt", R"({"render": {"image": "hive.png"},
        "spawner": {"prototype": "nobody", "delay": -1, "face": "Sideways"}})");
    // This one has the render and physics components, which leaves the empty prototype name as the
    // fault under test.
    writeEncoded("Data/prototypes/chute.edt", R"({"render": {"image": "chute.png"}, "physics": {"body": {}},
        "spawner": {"prototype": ""}})");
    // The leader and both ends of a joint refer to members by name, so names must be present and
    // unique. "boss" and "c" match no member, the first two members share "a", and the third has
    // no name. The number 3 stands where a joint record belongs.
    writeEncoded("Data/groups/piston.edt", R"({"leader": "boss", "members": [
        {"render": {"image": "coin0.png"}, "group": {"name": "a"}},
        {"render": {"image": "coin0.png"}, "group": {"name": "a"}},
        {"render": {"image": "coin0.png"}, "group": {}}],
        "joints": [{"type": "rope", "a": "a", "b": "c"}, 3]})");
    LintRun r = lint(root);
    EXPECT_EQ(r.exit, edt::FAILED);
    const char* expected[] = {
        "hive.edt: spawner.prototype: \"nobody\" is no prototype of the index",
        "hive.edt: spawner.delay: not a number of seconds",
        "hive.edt: spawner.face: unknown name \"Sideways\"",
        "hive.edt: spawner: a spawner needs a render and a physics component",
        "chute.edt: spawner.prototype: a spawner needs the name of a prototype to spawn",
        "piston.edt: members[1].group.name: \"a\" names two members",
        "piston.edt: members[2].group.name: a member needs a name",
        "piston.edt: leader: no member is named \"boss\"",
        "piston.edt: joints[0].type: unknown joint type \"rope\"",
        "piston.edt: joints[0].b: no member is named \"c\"",
        "piston.edt: joints[1]: not a joint record",
    };
    for (const char* line : expected)
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
    // The joint's end "a" exists, even though two members bear the name, so the repeated name is
    // reported at the member and not again at the joint.
    EXPECT_EQ(r.out.find("piston.edt: joints[0].a"), std::string::npos);
}

// The four catalogues refer to one another: worlds name levels, missions and achievements grant
// shop items, and achievements name worlds. They are replaced together, so a change to one can
// alter the messages about another.
TEST_F(BrokenPackTest, ProgressionCataloguesAreCheckedAgainstThePack) {
    // The level "lev9" is given no mission text in this test, and its map is expected under the
    // level's own key, Maps/lev9.tmx. "../lev2" is refused because a key may not contain a path.
    // The last two worlds are skipped, one for a repeated id and one for an empty id.
    writeEncoded("Data/worlds.edt", R"({"worlds": [
        {"id": "babyland", "icon": "no-icon", "planet": "planet-babyland", "levelpin": "pin", "bgm": "silence",
         "bg": "nowhere/", "unlock": ["atlantis"], "levels": ["lev1", "lev1", "../lev2", "lev9"]},
        {"id": "noel", "icon": "icon-noel", "planet": "planet-noel", "levelpin": "pin-noel"},
        {"id": "babyland"}, {"id": "", "levels": []}]})");
    // "Shuriken" and "Coyn" fail differently: the first is an item class that the shop below does
    // not offer, the second is no reward at all. The list holds four missions, one more than
    // allowed, and a negative amount counts as 0.
    writeEncoded("Missions/lev1.mis", R"({"filename": "Maps/nomap.tmx", "egg": "no-egg", "missions": [
        {"class": "Kil", "reward": "Gem", "rewardAmount": -1},
        {"class": "Kill", "reward": "Shuriken", "parameters": {"name": "dragon", "item": "Sword"}},
        {"class": "Die", "reward": "Coyn"}, {"class": "Die"}]})");
    // The shop is cut down to two records with the same id, which is why "Shuriken" and "Hollow"
    // cannot be granted. The first picture is expected in both the ui and the game sheets, so one
    // bad name gives two lines. The second record is skipped as a repeat, yet its type is still
    // checked.
    writeEncoded("Data/shopitems.edt", R"([{"id": "ice", "type": "Ice", "image": "item-nothing.png"},
        {"id": "ice", "type": "Icy", "image": "item-ice.png"}])");
    // The repeated "explorer" is also checked to the end: its item and its levels, an object where
    // a list belongs, are both reported.
    writeEncoded("Data/achievements.edt", R"({"achievements": [
        {"id": "explorer", "class": "Unlock", "name": "atlantis", "levels": [{"amount": -2, "reward": "Hollow"}]},
        {"id": "explorer", "class": "Collect", "item": "Sword", "levels": {}}]})");

    LintRun r = lint(root);
    EXPECT_EQ(r.exit, edt::FAILED);
    const char* expected[] = {
        "worlds.edt: worlds[0].icon: \"no-icon.png\" is in no \"ui\" sheet and no file",
        "worlds.edt: worlds[0].bgm: \"silence.ogg\" is missing",
        "worlds.edt: worlds[0].bg: \"nowhere/details.txt\" is missing",
        "worlds.edt: worlds[0].unlock[0]: names no world of the catalogue",
        "worlds.edt: worlds[0].levels[1]: a second \"lev1\": it is skipped",
        "worlds.edt: worlds[0].levels[2]: not a level key (a name without a path)",
        "lev9.mis: filename: map \"Maps/lev9.tmx\" is missing",
        "worlds.edt: worlds[2].id: a second \"babyland\": it is skipped",
        "worlds.edt: worlds[3].id: empty id: the record is skipped",
        "lev1.mis: filename: map \"Maps/nomap.tmx\" is missing",
        "lev1.mis: egg: \"no-egg\" is not in animations.edt",
        "lev1.mis: missions: more than three missions: the later ones are dropped",
        "lev1.mis: missions[0].class: unknown mission class \"Kil\"",
        "lev1.mis: missions[0].rewardAmount: negative: it reads 0",
        "lev1.mis: missions[1].reward: no shop item of class \"Shuriken\" to grant",
        "lev1.mis: missions[1].parameters.item: unknown item \"Sword\"",
        "lev1.mis: missions[1].parameters.name: no prototype's monster is named \"dragon\"",
        "lev1.mis: missions[2].reward: unknown reward \"Coyn\"",
        "shopitems.edt: [0].image: \"item-nothing.png\" is in no \"ui\" sheet and no file",
        "shopitems.edt: [0].image: \"item-nothing.png\" is in no \"game\" sheet and no file",
        "shopitems.edt: [1].id: a second \"ice\": it is skipped",
        "shopitems.edt: [1].type: unknown item class \"Icy\"",
        "achievements.edt: achievements[0].name: \"atlantis\" is no world's id",
        "achievements.edt: achievements[0].levels[0].reward: no shop item of class \"Hollow\" to grant",
        "achievements.edt: achievements[0].levels[0].amount: negative: it reads 0",
        "achievements.edt: achievements[1].id: a second \"explorer\": it is skipped",
        "achievements.edt: achievements[1].item: unknown item \"Sword\"",
        "achievements.edt: achievements[1].levels: no list of tiers",
    };
    for (const char* line : expected)
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
    // What the demo pack provides passes: the second world's pictures, the Die mission without a reward.
    EXPECT_EQ(r.out.find("worlds[1].icon"), std::string::npos) << r.out;
    // The fourth mission is past the limit of three, which is reported for the list as a whole;
    // the record itself must get no line.
    EXPECT_EQ(r.out.find("missions[3]"), std::string::npos) << r.out;
}
