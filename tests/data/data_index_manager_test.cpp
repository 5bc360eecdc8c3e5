/*
 * Checks how the data index turns names and JSON content into typed game data, and what it reports
 * when that content is incomplete. The tests write assets into a temporary directory first and
 * only then call getInstance(), because that first call does the loading and logs its complaints.
 * A log capture therefore has to exist before the call as well. The index, the particle reader and
 * the file utilities are process-wide state, so each test must leave them released for the next
 * one. The last test loads the built content pack instead of written samples.
 */
#include "data/data_index_manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/json_utils.hpp"
#include "engine/assets/file_utils.hpp"
#include "tests/support/encoded_asset.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

// Gives each test its own directory tree, with save as the writable directory and assets as the
// search path. It does not create the index itself, so a test can still choose its assets, its log
// capture and its particle reader before loading starts.
class DataIndexTest : public testing::Test {
protected:
    void SetUp() override {
        auto& fu = engine::FileUtils::getInstance();
        // A fatal failure here makes googletest skip the test body, so no test runs against a
        // writable path left at some other setting.
        ASSERT_TRUE(fu.setWritablePath(dir.file("save")));
        fu.addSearchPath(dir.file("assets"));
    }
    void TearDown() override {
        // Without this the next test would get the already loaded index, with the content of this
        // test, and its own assets would never be read.
        DataIndexManager::freeInstance();
        // The reader is static and outlives the instance. A test may have set a lambda that refers
        // to its own local variables, and those are gone by now, so it must be dropped before
        // another index loads.
        DataIndexManager::setParticleReader(nullptr);
        engine::FileUtils::freeInstance();
    }

    // Writes the JSON text encoded with the data key as an asset.
    void asset(const std::string& name, const std::string& json) {
        testing_support::writeEncodedAsset(dir, name, json);
    }

    // Writes a content set that loads without a single log line, so tests can tell a real
    // complaint from noise. Prototype, group and bullet paths in the index carry no extension, and
    // the files are written with .edt added. Particle paths are full file names.
    void fullContent() {
        asset("index.edt", R"({
            "prototypes": {"Coin": "Proto/coin", "Devil": "Proto/devil"},
            "groups": {"Row": "Groups/row"},
            "bullets": {"Straight": "Bullets/straight", "Ice": "Bullets/ice", "Nope": "Bullets/straight"},
            "particles": {"dust": "Particles/dust.plist"},
            "monster-images": {"devil": {"image": "devil.png", "scale": 0.5}}})");
        asset("Proto/coin.edt", R"({"class": "Coin", "points": 10})");
        asset("Proto/devil.edt", R"({"hp": 2})");
        asset("Groups/row.edt", R"({"members": ["Coin", "Coin"]})");
        asset("Bullets/straight.edt", R"({"start": [[5, 0.5], [-5, 0.5]]})");
        asset("Bullets/ice.edt", R"({"start": [[1, 2], [3, 4]], "other": 1})");
        // Particle descriptions are plain property lists, so this one is written directly and does
        // not go through the encoding helper.
        dir.write("assets/Particles/dust.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                  "<key>maxParticles</key><integer>20</integer></dict></plist>");
        asset("gameplay.edt", R"({
            "scoring": {"coin": 10, "shuriken": 50, "power": 100},
            "saveme": {"time": 5, "prices": [1, 2, 4]},
            "packs": {"coins": [{"for": 10, "get": 1000}, {"for": 50, "get": 7000}],
                      "fblike": {"get": 3, "cash": true},
                      "fbshare": {"get": 200, "cash": false},
                      "twshare": {"get": 1000000000000, "cash": false}}})");
    }

    // Destroyed with the fixture object, which is after TearDown, so the directories still exist
    // while the singletons are being released.
    testing_support::TempDir dir;
};

// Every enumeration's names in value order, checked both ways.
template <typename E>
void expectTable(const char* enumName, const std::vector<std::pair<int, std::string>>& table) {
    auto& index = DataIndexManager::getInstance();
    const auto& byName = index.getEnumHelper().adapter<E>().mapper().byName();
    // The loop below only visits expected names, so the size comparison is what catches a name
    // added to the enumeration but not to the table.
    EXPECT_EQ(byName.size(), table.size()) << enumName;
    for (const auto& [value, name] : table) {
        EXPECT_EQ(static_cast<int>(index.getClass<E>(name)), value) << enumName << " " << name;
        const std::string* back = index.getClassName<E>(static_cast<E>(value));
        // The pointer is dereferenced next, so a null must stop here. The assertion leaves only
        // this helper, and the calling test goes on with its next table.
        ASSERT_NE(back, nullptr) << enumName << " " << value;
        EXPECT_EQ(*back, name) << enumName << " " << value;
    }
}

// Pairs each name with its position, for enumerations that count up from 0 without gaps: {"None",
// "Kill"} becomes {0, "None"}, {1, "Kill"}. Inserting a name in the middle shifts the expected
// value of those after it.
std::vector<std::pair<int, std::string>> numbered(const std::vector<std::string>& names) {
    std::vector<std::pair<int, std::string>> out;
    for (size_t i = 0; i < names.size(); ++i) out.emplace_back(static_cast<int>(i), names[i]);
    return out;
}

}  // namespace

TEST_F(DataIndexTest, EveryEnumerationTable) {
    // No assets are written here, so creating the index logs the missing files. The capture keeps
    // those expected lines out of the test output.
    testing_support::LogCapture quiet;
    expectTable<AiClass>("AiClass", numbered({"None", "Empty", "WalkingDoll", "CryingBoldGuy", "JumpingDevil",
                                              "Robodog", "Electric", "Tesla", "Babaship"}));
    expectTable<AiTaskClass>(
        "AiTaskClass",
        numbered({"None",        "Animate",    "Flip",        "Move",      "ModifyVelocity",  "AvoidObstacles",
                  "StayInRange", "Jump",       "Shoot",       "Punch",     "PoisonCharacter", "FollowCharacter",
                  "UpdateAngle", "RemoveSelf", "ReplaceSelf", "PlaySound", "Command",         "Delayed",
                  "If",          "List",       "Lock"}));
    expectTable<AiConditionClass>(
        "AiConditionClass", numbered({"None", "SeeCharacter", "CharacterBehind", "CharacterInFront", "CharacterUpon",
                                      "Flipped", "Probable", "And", "Or"}));
    expectTable<BulletClass>("BulletClass", numbered({"None", "Straight", "Upward", "Downward", "Bouncing", "Chasing",
                                                      "Ice", "Gold", "Vacuum"}));
    expectTable<CommandClass>("CommandClass", numbered({"None", "List", "Call"}));
    expectTable<DecorClass>("DecorClass", numbered({"None", "Health", "Zzz", "Progress", "Frozen", "CheckPoint",
                                                    "Flash", "Hancock", "Magneto", "Giant"}));
    // This enumeration has no None. Its value 0 is Frozen, which matters because unknown names
    // also resolve to 0.
    expectTable<TimingClass>("TimingClass", numbered({"Frozen", "Explosion", "Invisible", "Shield", "Giant", "Grinder",
                                                      "Bubble", "Flash", "Hancock", "Magneto", "Custom"}));
    expectTable<MissionClass>("MissionClass", numbered({"None", "Kill", "Use", "Collect", "Die", "Find"}));
    expectTable<AchievementClass>("AchievementClass",
                                  numbered({"None", "Use", "Collect", "Buy", "Kill", "Die", "Unlock"}));
    expectTable<CheckPointClass>("CheckPointClass",
                                 numbered({"None", "MapActivate", "Revive", "Message", "Activate", "Deactivate",
                                           "ChangeImage", "Speech", "Execute", "BossMode", "Tutorial"}));
    expectTable<PickupClass>(
        "PickupClass", numbered({"None", "Coin", "Gem", "Shuriken", "Power", "Hidden", "Flash", "Hancock", "Magneto",
                                 "Life", "Ice", "Gold", "Vacuum", "Spinach", "Hollow", "Egg"}));
    expectTable<PowerClass>("PowerClass", numbered({"None", "Speed", "JumpForce", "Magnet"}));
    expectTable<ButtonClass>("ButtonClass",
                             numbered({"Activate", "Deactivate", "Signal", "EndGame", "OpenDoor", "Bounce"}));
    // The tags are spread out with gaps, so their values are written by hand. A number between two
    // tags has no name.
    expectTable<PhysicsTag>("PhysicsTag", {{0, "None"},
                                           {999, "Ground"},
                                           {1200, "Monster"},
                                           {1250, "CharacterBody"},
                                           {1251, "CharacterArm"},
                                           {1252, "CharacterFoot"},
                                           {1350, "Stairs"},
                                           {1450, "Mover"},
                                           {1455, "Dissolving"},
                                           {1550, "Water"},
                                           {1650, "Bullet"},
                                           {1800, "Gold"},
                                           {1900, "Portal"},
                                           {2000, "CheckPoint"},
                                           {2050, "Button"},
                                           {3010, "Hazard"},
                                           {3200, "Conveyor"},
                                           {3400, "Catcher"},
                                           {5010, "Grinder"}});
    // Apart from None these are single bits, which lets several names be combined into one mask
    // without overlapping.
    expectTable<PhysicsBit>(
        "PhysicsBit", {{0, "None"}, {1, "Platform"}, {2, "Character"}, {4, "Monster"}, {8, "Pickup"}, {16, "Bullet"}});
    expectTable<PortalFace>("PortalFace", {{0, "None"}, {1, "Left"}, {2, "Right"}, {4, "Top"}, {8, "Bottom"}});
    expectTable<HazardClass>("HazardClass", numbered({"None", "Shit", "Blades", "Fire", "Toxic", "Mine", "Electric"}));
}

TEST_F(DataIndexTest, UnknownNamesAndValues) {
    testing_support::LogCapture quiet;
    auto& index = DataIndexManager::getInstance();
    // A name that is not found gives the enumerator with value 0, whatever that means for the
    // type. For TimingClass and ButtonClass that is a real member, so a misspelling cannot be told
    // apart from Frozen or Activate by the result alone.
    EXPECT_EQ(index.getClass<TimingClass>("Frozn"), TimingClass::Frozen);
    // The lookup is case sensitive: the known name is EndGame.
    EXPECT_EQ(index.getClass<ButtonClass>("endgame"), ButtonClass::Activate);
    EXPECT_EQ(index.getClass<PhysicsTag>("Monstr"), PhysicsTag::None);
    EXPECT_EQ(index.getClass<PickupClass>(""), PickupClass::None);
    EXPECT_EQ(index.getClassName<PhysicsTag>(static_cast<PhysicsTag>(1)), nullptr);
    // AiClass ends at Babaship with value 8, so 9 is the first value past the end. The reverse
    // lookup answers null there and does not fall back to None.
    EXPECT_EQ(index.getClassName<AiClass>(static_cast<AiClass>(9)), nullptr);
}

TEST_F(DataIndexTest, BitSetsAndValueSets) {
    testing_support::LogCapture quiet;
    auto& index = DataIndexManager::getInstance();
    struct Case {
        const char* names;
        int bits;
    };
    // Names are split at the bar and their values are joined with OR, so a repeated name counts
    // once. An unknown name adds 0: Platform, Nope and Bullet give 1 | 0 | 16 = 17. Spaces are not
    // trimmed, so " Monster" is unknown and only the 2 of Character remains. The first element
    // spells out Case so that the others can be bare braces.
    for (Case c : {Case{"Character|Monster", 6},
                   {"Character|Character", 2},
                   {"", 0},
                   {"Platform|Nope|Bullet", 17},
                   {"Character| Monster", 2},
                   {"Platform|Character|Monster|Pickup|Bullet", 31}})
        EXPECT_EQ(index.parseEnumBitSet<PhysicsBit>(c.names), c.bits) << c.names;
    // Values are combined, not shifted.
    EXPECT_EQ(index.parseEnumBitSet<BulletClass>("Straight|Upward"), 3);
    EXPECT_EQ(index.parseEnumBitSet<PortalFace>("Left|Top"), 5);

    std::set<PickupClass> set{PickupClass::Egg};
    // The names are added to what the set already holds, so Egg survives. The second Coin has no
    // effect, and Unknown puts None into the set, so a caller that reads such a set must expect
    // None in it.
    index.readEnumValueSet<PickupClass>("Coin|Gem|Coin|Unknown", set);
    EXPECT_EQ(set, (std::set<PickupClass>{PickupClass::None, PickupClass::Coin, PickupClass::Gem, PickupClass::Egg}));
}

TEST_F(DataIndexTest, LoadsTheIndexAndGameplay) {
    fullContent();
    testing_support::LogCapture log;
    auto& index = DataIndexManager::getInstance();

    // Checked fatally because the next line dereferences the result. An unknown prototype gives
    // null, as the Nope lookup shows.
    ASSERT_NE(index.findPrototype("Coin"), nullptr);
    EXPECT_EQ(index.findPrototype("Coin")->at("points"), DataValue(10));
    EXPECT_EQ(index.findPrototype("Devil")->at("hp"), DataValue(2));
    EXPECT_EQ(index.findPrototype("Nope"), nullptr);
    ASSERT_NE(index.findGroup("Row"), nullptr);
    EXPECT_EQ(index.findGroup("Row")->at("members").asValueVector().size(), 2u);

    const BulletInitVelocity* straight = index.findBulletInitVelocity(BulletClass::Straight);
    ASSERT_NE(straight, nullptr);
    // The first pair of start is the velocity with the flag and the second the one without it.
    // Swapping them would mirror the x of Straight, 5 against -5.
    EXPECT_EQ(straight->withFlag.x, 5);
    EXPECT_EQ(straight->withFlag.y, 0.5f);
    EXPECT_EQ(straight->withoutFlag.x, -5);
    const BulletInitVelocity* ice = index.findBulletInitVelocity(BulletClass::Ice);
    // Ice has an extra member named other in its file. It neither blocks loading nor causes a log
    // line.
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(ice->withoutFlag.y, 4);
    // An unknown bullet class name is None, like every unknown name.
    EXPECT_NE(index.findBulletInitVelocity(BulletClass::None), nullptr);
    // Gold is a valid class that the index lists no file for, so the answer is null, unlike None,
    // which the Nope entry filled.
    EXPECT_EQ(index.findBulletInitVelocity(BulletClass::Gold), nullptr);

    EXPECT_EQ(index.getParticleData("dust").at("maxParticles"), DataValue(20));
    // An unknown particle name yields an empty map and not an error, so callers cannot distinguish
    // it from a description that failed to load.
    EXPECT_TRUE(index.getParticleData("smoke").empty());
    EXPECT_EQ(index.getMonsterImages().at("devil").asValueMap().at("image"), DataValue("devil.png"));

    EXPECT_EQ(index.getScores("coin"), 10);
    EXPECT_EQ(index.getScores("shuriken"), 50);
    EXPECT_EQ(index.getScores("nothing"), 0);
    EXPECT_EQ(index.getSaveMeTime(), 5);
    struct Price {
        int n;
        int price;
    };
    // The number is clamped to the price list [1, 2, 4]: 7 lies past the end and gets the last
    // price, 4, and -3 gets the first, 1.
    for (Price p : {Price{0, 1}, {1, 2}, {2, 4}, {7, 4}, {-3, 1}}) EXPECT_EQ(index.getSaveMePrice(p.n), p.price) << p.n;

    ASSERT_EQ(index.getGoldPacks().size(), 2u);
    // In a coin pack "for" is the price and "get" the amount, and the packs keep the order of the
    // file.
    EXPECT_EQ(index.getGoldPacks()[1].price.getValue(), 50);
    EXPECT_EQ(index.getGoldPacks()[1].amount.getValue(), 7000);
    // The amount is held in masked form, so the raw stored number must differ from the real one.
    // Only getValue() gives the number to use.
    EXPECT_NE(index.getGoldPacks()[1].amount.getMaskedValue(), 7000);
    EXPECT_EQ(index.getFbLikeReward().amount.getValue(), 3);
    EXPECT_TRUE(index.getFbLikeReward().cash);
    EXPECT_EQ(index.getFbShareReward().amount.getValue(), 200);
    EXPECT_FALSE(index.getFbShareReward().cash);
    // An edited amount far beyond 32 bits saturates.
    EXPECT_EQ(index.getTwShareReward().amount.getValue(), 2147483647);
    // Comes last so that it also covers messages from the lookups above. The streamed front() is
    // evaluated only when the check fails, so an empty list is not touched.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// Loads content with one fault of each kind and expects one log line per fault. A path that leaves
// the asset directories is reported against the index member that holds it, while a file that is
// simply absent is reported under its own name. The scoring section is left out too, but is not
// expected in the log.
TEST_F(DataIndexTest, MissingRequiredMembersAreReportedOnceEach) {
    asset("index.edt", R"({"prototypes": {"Coin": "Proto/missing", "Up": "../outside", "Abs": "/etc/passwd"},
                           "bullets": {"Straight": "Bullets/short", "Ice": "Bullets/none", "Gold": "Bullets/flat"}})");
    // The three bullet files fail differently: the second pair has a single number, start is
    // absent, or start holds plain numbers where pairs are needed. All are reported as the member
    // start.
    asset("Bullets/short.edt", R"({"start": [[1, 2], [3]]})");
    asset("Bullets/none.edt", R"({"speed": 1})");
    asset("Bullets/flat.edt", R"({"start": [1, 2, 3, 4]})");
    asset("gameplay.edt", R"({"saveme": {"time": 5}, "packs": {"coins": [{"for": 1}, 3], "fblike": {"get": 1}}})");
    testing_support::LogCapture log;
    auto& index = DataIndexManager::getInstance();

    struct Expected {
        const char* file;
        const char* member;
    };
    const Expected expected[] = {
        {"index.edt", "groups"},
        {"index.edt", "particles"},
        {"index.edt", "monster-images"},
        {"index.edt", "prototypes.Up"},
        {"index.edt", "prototypes.Abs"},
        {"Proto/missing.edt", ""},
        {"Bullets/short.edt", "start"},
        {"Bullets/none.edt", "start"},
        {"Bullets/flat.edt", "start"},
        {"gameplay.edt", "saveme.prices"},
        {"gameplay.edt", "packs.coins[0].get"},
        {"gameplay.edt", "packs.coins[1]"},
        {"gameplay.edt", "packs.fblike.cash"},
        {"gameplay.edt", "packs.fbshare"},
        {"gameplay.edt", "packs.twshare"},
    };
    for (const Expected& e : expected) {
        // Builds the text to look for, such as index.edt: "groups". An empty member means the file
        // as a whole, so only its name is searched.
        std::string text = std::string(e.file) + (*e.member ? std::string(": \"") + e.member + "\"" : "");
        EXPECT_EQ(log.count(text), 1) << text;
    }
    // Together with the counts above this rules out extra lines: the log holds the listed reports
    // and nothing else.
    EXPECT_EQ(log.lines().size(), std::size(expected));
    EXPECT_TRUE(index.getBulletInitVelocities().empty());
    // Both coin entries are dropped, the first for lacking "get" and the second for not being an
    // object. A faulty pack never appears half filled.
    EXPECT_TRUE(index.getGoldPacks().empty());
    // The entry stays in the index with an empty map when its file is missing, so the pointer is
    // not null here.
    EXPECT_TRUE(index.findPrototype("Coin")->empty());
    // A missing cash member is reported, yet the amount that was given is still kept.
    EXPECT_EQ(index.getFbLikeReward().amount.getValue(), 1);

    // No price: a price nobody can pay, so the offer is not made; the member was reported already.
    EXPECT_EQ(index.getSaveMePrice(0), DataIndexManager::UNAVAILABLE_PRICE);
    EXPECT_EQ(index.getSaveMePrice(3), DataIndexManager::UNAVAILABLE_PRICE);
    EXPECT_EQ(log.count("saveme.prices"), 1);
}

TEST_F(DataIndexTest, AnEmptyPriceListIsReportedOnceWhenAPriceIsAsked) {
    asset("gameplay.edt", R"({"saveme": {"time": 5, "prices": []}})");
    testing_support::LogCapture log;
    auto& index = DataIndexManager::getInstance();
    // The member is present, so loading has nothing to report. The complaint comes with the first
    // price request, and the second request does not repeat it.
    EXPECT_EQ(log.count("saveme.prices"), 0);
    EXPECT_EQ(index.getSaveMePrice(0), DataIndexManager::UNAVAILABLE_PRICE);
    EXPECT_EQ(index.getSaveMePrice(1), DataIndexManager::UNAVAILABLE_PRICE);
    EXPECT_EQ(log.count("saveme.prices"), 1);
}

TEST_F(DataIndexTest, MissingFilesReadAsEmpty) {
    testing_support::LogCapture log;
    auto& index = DataIndexManager::getInstance();
    EXPECT_TRUE(index.getPrototypes().empty());
    EXPECT_EQ(index.getSaveMeTime(), 0);
    EXPECT_EQ(index.getScores("coin"), 0);
    EXPECT_EQ(log.count("index.edt"), 1);
    EXPECT_EQ(log.count("gameplay.edt"), 1);
    // The reference taken above is dead after this call. TearDown frees the instance again, so
    // freeing must also work when none exists.
    DataIndexManager::freeInstance();
    EXPECT_FALSE(DataIndexManager::hasInstance());
}

// One file holds JSON where a property list is expected and the other does not exist. Both leave
// an empty description and one log line naming the file. The other index sections are present but
// empty, so they add no reports.
TEST_F(DataIndexTest, ParticleDescriptionsThatAreNotPropertyListsAreReported) {
    asset("index.edt", R"({"prototypes": {}, "groups": {}, "bullets": {}, "monster-images": {},
                           "particles": {"json": "Particles/json.plist", "gone": "Particles/gone.plist"}})");
    dir.write("assets/Particles/json.plist", R"({"maxParticles": 20})");
    testing_support::LogCapture log;
    auto& index = DataIndexManager::getInstance();
    EXPECT_TRUE(index.getParticleData("json").empty());
    EXPECT_TRUE(index.getParticleData("gone").empty());
    EXPECT_EQ(log.count("Particles/json.plist"), 1);
    EXPECT_EQ(log.count("Particles/gone.plist"), 1);
}

TEST_F(DataIndexTest, ParticleReaderIsPluggable) {
    fullContent();
    std::string asked;
    // Set before the first getInstance(), since particle files are read while the index is
    // created. The reader receives the path as the index spells it, and what it returns is stored
    // as the description.
    DataIndexManager::setParticleReader([&](const std::string& file) {
        asked = file;
        return DataMap{{"from", DataValue("reader")}};
    });
    auto& index = DataIndexManager::getInstance();
    EXPECT_EQ(asked, "Particles/dust.plist");
    EXPECT_EQ(index.getParticleData("dust").at("from"), DataValue("reader"));
}

// getValueOrMap is static and needs no index, so there is no fixture. A string that starts with @
// is parsed as JSON from the next character on, and other values pass through unchanged.
TEST(DataIndexValueOrMap, InlineJson) {
    const DataMap m{{"obj", DataValue("@{\"a\": 1}")},
                    {"bad", DataValue("@{a")},
                    {"plain", DataValue("text @")},
                    {"empty", DataValue("@")},
                    {"num", DataValue(4)}};
    DataValue obj = DataIndexManager::getValueOrMap("obj", m, DataValue());
    ASSERT_TRUE(obj.isMap());
    EXPECT_EQ(obj.asValueMap().at("a"), DataValue(1));
    // Text after @ that does not parse gives null, not the default: the key was found, so the
    // fallback of 1 does not apply.
    EXPECT_TRUE(DataIndexManager::getValueOrMap("bad", m, DataValue(1)).isNull());
    EXPECT_TRUE(DataIndexManager::getValueOrMap("empty", m, DataValue(1)).isNull());
    EXPECT_EQ(DataIndexManager::getValueOrMap("plain", m, DataValue()), DataValue("text @"));
    EXPECT_EQ(DataIndexManager::getValueOrMap("num", m, DataValue()), DataValue(4));
    // The default goes through the same conversion, so "@[1]" comes back as a list.
    EXPECT_EQ(DataIndexManager::getValueOrMap("missing", m, DataValue("@[1]")), DataValue(DataList{DataValue(1)}));
    const DataMap props{{"Mover_path", DataValue("@[1, 2]")}};
    // The longer form also looks in a second map under its own key. The first map has no path, so
    // Mover_path supplies the list. Below, Mover_num is absent and the first map answers with 4.
    EXPECT_EQ(DataIndexManager::getValueOrMap("path", m, "Mover_path", &props, DataValue()),
              DataValue(DataList{DataValue(1), DataValue(2)}));
    EXPECT_EQ(DataIndexManager::getValueOrMap("num", m, "Mover_num", &props, DataValue()), DataValue(4));
}

TEST(DataIndexDemoPack, LoadsEveryFileOfTheBuiltPackWithoutADataError) {
    const std::string root = std::string(PLATFORMER_BINARY_DIR) + "/content/";
    // The pack is a build product, so its absence skips the test. This happens before any
    // singleton is touched, which leaves nothing to release.
    if (!std::filesystem::is_directory(root + "Data")) GTEST_SKIP() << "the content pack is not built";
    testing_support::TempDir dir;
    auto& fu = engine::FileUtils::getInstance();
    ASSERT_TRUE(fu.setWritablePath(dir.file("save")));
    for (const char* f : {"Character", "BG", "Misc", "Story", "UI", "Data", "Missions", "Sounds", "fonts", "fx"})
        fu.addSearchPath(root + f);
    testing_support::LogCapture log;
    auto& index = DataIndexManager::getInstance();
    EXPECT_FALSE(index.getPrototypes().empty());
    EXPECT_FALSE(index.getBulletInitVelocities().empty());
    ASSERT_FALSE(index.getParticles().empty());
    for (const auto& [name, description] : index.getParticles()) EXPECT_FALSE(description.asValueMap().empty()) << name;
    EXPECT_FALSE(index.getGoldPacks().empty());
    EXPECT_GT(index.getSaveMePrice(0), 0);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // There is no fixture here to do this, so the test releases both singletons itself, in the
    // same order as TearDown above.
    DataIndexManager::freeInstance();
    engine::FileUtils::freeInstance();
}
