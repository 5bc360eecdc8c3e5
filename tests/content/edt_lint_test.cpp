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

struct LintRun {
    int exit = 0;
    std::string out;
};

LintRun lint(const std::string& dir) {
    std::ostringstream out, err;
    LintRun r;
    r.exit = edt::lint(GameConfig::getDataKey(), dir, edt::Streams{out, err});
    r.out = out.str() + err.str();
    return r;
}

// A copy of the demo pack, broken on purpose one reference at a time.
class BrokenPackTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::is_directory(PACK)) << "build the content target first";
        root = dir.path() + "pack";
        fs::copy(PACK, root, fs::copy_options::recursive);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(root + "/" + name, std::ios::binary) << text;
    }
    void writeEncoded(const std::string& name, const std::string& json) {
        auto bytes = Lirana::DataUtils::encodeText(GameConfig::getDataKey(), json);
        ASSERT_TRUE(bytes);
        std::ofstream(root + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    }
    std::string read(const std::string& name) {
        std::ifstream in(root + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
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

TEST(EdtLintTest, TheDemoPackHasNoProblems) {
    LintRun r = lint(PACK);
    EXPECT_EQ(r.exit, edt::OK) << r.out;
    EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;
}

TEST(EdtLintTest, AFolderThatIsNotThereFails) { EXPECT_EQ(lint("/nonexistent/pack").exit, edt::FAILED); }

TEST_F(BrokenPackTest, EveryKindOfBrokenReferenceIsReportedWithFileAndField) {
    write("UI/batches.json", R"({"ui": ["ui.plist"], "game": ["game.plist", "missing.plist"]})");
    replace("UI/ui.plist", "<string>ui.png</string>\n    </dict>", "<string>nope.png</string>\n    </dict>");
    writeEncoded("Data/images.edt",
                 R"({"ui": {"ghost": {"name": "ghost.png"}, "ingame": {"name": "coin0.png"}}, "game": {
        "loose": {"name": "loose.png", "batched": false},
        "spin": {"animating": true, "animation": {"prefix": "nothing", "count": 2}}}})");
    writeEncoded("Data/animations.edt",
                 R"({"char-idle": {"delay": 0.1}, "char-walk": {"frames": ["char-walk0.png"], "delay": 0},
        "char-jump": {"prefix": "char-jump", "count": 9}, "char-attack": {"prefix": "char-attack"}})");
    writeEncoded("Data/gameplay.edt", R"({"saveme": {"prices": [1]}, "packs": {"coins": [{"for": 1, "get": 10}],
        "fblike": {"get": 1, "cash": "yes"}, "fbshare": {"get": 1, "cash": false}, "twshare": {"get": 1, "cash": true}}})");
    writeEncoded("Data/sounds-android.edt", R"({"coin": "coin.wav", "quack": "quack.wav"})");
    fs::remove(root + "/Sounds/noel.ogg");
    fs::remove(root + "/Data/prototypes/egg.edt");
    writeEncoded("Data/prototypes/coin.edt", R"({"rendr": {}, "render": {"image": "nowhere.png"},
        "physics": {"body": {"fixtures": [{"kind": "blob", "tag": "Monstr", "catBits": "Pickup|Charcter"}]}},
        "pickup": {"class": "Coyn"}, "animation": {"map": {"spin": "no-such-animation"}},
        "init": {"move": {}, "timing": {}}})");
    std::string proto = read("Data/prototypes/walker.edt");
    proto[proto.size() / 2] ^= 0x20;
    write("Data/prototypes/walker.edt", proto);
    writeEncoded("Data/bullets/upward.edt", R"({"start": [[1, 2]]})");
    replace("fx/mobdying.plist", "particle-puff.png", "no-puff.png");
    replace("Character/Vava.atlas", "\nhead\n", "\nhat\n");
    replace("Character/Vava.json", R"("name": "arm_back", "bone": "arm_back")",
            R"("name": "arm_back", "bone": "tail")");

    LintRun r = lint(root);
    EXPECT_EQ(r.exit, edt::FAILED);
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

TEST_F(BrokenPackTest, MissingCataloguesAndRequiredNamesAreReported) {
    fs::remove(root + "/Data/gameplay.edt");
    fs::remove(root + "/UI/mirelres.plist");
    fs::remove(root + "/BG/splash-960.png");
    writeEncoded("Data/index.edt",
                 R"({"prototypes": {}, "groups": {"row": "rowgroup"}, "bullets": {"Laser": "bullets/straight"},
        "monster-images": {"m": {"image": "nobody.png"}, "w": {"image": "mob-walk0.png"}}})");
    writeEncoded("Data/rowgroup.edt", R"({"members": [{"render": {"image": "coin0.png"}}]})");
    write("Character/Vava.json", "{not json");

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
        "Vava.json: (file): is not a JSON object",
        "index.edt: monster-images.w.image: \"mob-walk0.png\" is in no \"ui\" sheet and no file",
    };
    for (const char* line : expected)
        EXPECT_NE(r.out.find(line), std::string::npos) << "missing: " << line << "\n" << r.out;
}
