#include "data/profile_manager.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/data_utils.hpp"
#include "data/encrypted_user_default.hpp"
#include "data/game_config.hpp"
#include "engine/assets/file_utils.hpp"
#include "tests/support/temp_dir.hpp"

using Lirana::DataUtils;

namespace {

// Knows the worlds it is given and counts every record it writes.
class FakeWorlds : public ProfileRecordCatalogue {
public:
    explicit FakeWorlds(std::vector<std::string> names) : _names(std::move(names)) {}
    void loadFromRecords(const DataMap& records) override {
        for (const auto& n : _names) {
            auto it = records.find(n);
            if (it != records.end())
                stars[n] = it->second.asValueMap().count("stars") ? it->second.asValueMap().at("stars").asInt() : 0;
        }
    }
    void saveToRecords(DataMap& records) override {
        for (const auto& n : _names) {
            DataValue& record = records[n];
            if (record.getType() != DataValue::Type::MAP) record = DataValue(DataMap{});
            record.asValueMap()["stars"] = DataValue(stars[n]);
        }
    }
    std::map<std::string, int> stars;

private:
    std::vector<std::string> _names;
};

class ProfileTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::FileUtils::getInstance().setWritablePath(dir.path()));
        ProfileManager::freeInstance();
        EncryptedUserDefault::purge();
    }
    void TearDown() override {
        ProfileManager::setCatalogueProviders(nullptr, nullptr);
        ProfileManager::freeInstance();
        EncryptedUserDefault::purge();
        engine::FileUtils::freeInstance();
    }
    DataMap savedFile() {
        auto bytes = DataUtils::readBytes(ProfileManager::FILE_NAME);
        if (!bytes) return {};
        DataValue v = DataUtils::decode(GameConfig::getDataKey(), bytes->data(), bytes->size());
        return v.getType() == DataValue::Type::MAP ? v.asValueMap() : DataMap{};
    }
    testing_support::TempDir dir;
};

TEST_F(ProfileTest, FreshInstallationDefaultsAndSettingsStore) {
    ProfileManager* p = ProfileManager::getInstance();
    EXPECT_EQ(p->getCash().getValue(), 0);
    EXPECT_EQ(p->getGold().getValue(), 0);
    EXPECT_TRUE(p->getMusic());
    EXPECT_TRUE(p->getSounds());
    EXPECT_FALSE(p->getVibration());
    EXPECT_TRUE(p->getAds());
    EXPECT_FALSE(std::filesystem::exists(dir.file(ProfileManager::BAD_FILE_NAME)));

    EXPECT_TRUE(EncryptedUserDefault::getBool("firstRun", true));
    EXPECT_EQ(EncryptedUserDefault::getString("currentWorld", ""), "");
    EncryptedUserDefault::saveBool("firstRun", false);
    EncryptedUserDefault::setString("currentWorld", "steampunk");
    EncryptedUserDefault::save();
    EncryptedUserDefault::purge();
    EXPECT_FALSE(EncryptedUserDefault::getBool("firstRun", true));
    EXPECT_EQ(EncryptedUserDefault::getString("currentWorld", ""), "steampunk");
    // The store has its own key: the data key does not open it.
    auto bytes = DataUtils::readBytes(EncryptedUserDefault::FILE_NAME);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(DataUtils::decode(GameConfig::getDataKey(), bytes->data(), bytes->size()).isNull());

    // An unreadable store reads as empty: every setting takes its default.
    dir.write(EncryptedUserDefault::FILE_NAME, "\x01\x02\x03\x04garbage");
    EncryptedUserDefault::purge();
    EXPECT_TRUE(EncryptedUserDefault::getBool("firstRun", true));
    EXPECT_EQ(EncryptedUserDefault::getString("currentWorld", ""), "");
}

TEST_F(ProfileTest, RoundTripKeepsAmountsMaskedAndItemsByTheZeroRule) {
    ProfileManager* p = ProfileManager::getInstance();
    p->getCash().setValue(250);
    p->getGold().setValue(1234567);
    p->getPowerPoints().setValue(-3);
    p->setPickupAmount("shield", 2);
    p->setPickupAmount("magnet", 1);
    p->setPickupAmount("magnet", 0);  // owned item set to 0: removed
    p->setPickupAmount("boots", 0);   // new item at 0: kept
    p->setVibration(true);
    p->setTweeted(true);
    p->setAds(false);
    ASSERT_EQ(p->save(), DataUtils::WRITTEN);

    DataMap file = savedFile();
    EXPECT_EQ(file["cash"].asInt(), EncryptedInt(250).getMaskedValue());
    EXPECT_NE(file["gold"].asInt(), 1234567);
    EXPECT_EQ(file["pickups"].asValueMap().count("magnet"), 0u);
    EXPECT_EQ(file["pickups"].asValueMap().count("boots"), 1u);

    ProfileManager::freeInstance();
    p = ProfileManager::getInstance();
    EXPECT_EQ(p->getCash().getValue(), 250);
    EXPECT_EQ(p->getGold().getValue(), 1234567);
    EXPECT_EQ(p->getPowerPoints().getValue(), -3);
    EXPECT_EQ(p->getPickupAmount("shield"), 2);
    EXPECT_EQ(p->getPickupAmount("magnet"), 0);
    EXPECT_EQ(p->getPickups().count("boots"), 1u);
    EXPECT_TRUE(p->getVibration());
    EXPECT_TRUE(p->getTweeted());
    EXPECT_FALSE(p->getAds());
    EXPECT_TRUE(p->getMusic());

    // Loading again starts from a clean state rather than merging into the old one.
    p->setPickupAmount("extra", 5);
    p->getCash().setValue(9);
    p->load();
    EXPECT_EQ(p->getPickups().count("extra"), 0u);
    EXPECT_EQ(p->getCash().getValue(), 250);
}

TEST_F(ProfileTest, UnknownWorldsSurviveAndForeignMasksScramble) {
    DataMap lost{{"stars", DataValue(3)}, {"secret", DataValue("kept")}};
    DataMap root{{"worlds", DataValue(DataMap{{"atlantis", DataValue(lost)},
                                              {"babyland", DataValue(DataMap{{"stars", DataValue(1)}})}})},
                 {"cash", DataValue(0x12345678)}};
    ASSERT_EQ(DataUtils::writeToFileEncrypted(GameConfig::getDataKey(), ProfileManager::FILE_NAME, DataValue(root)),
              DataUtils::WRITTEN);

    FakeWorlds worlds({"babyland"});
    ProfileManager::setCatalogueProviders([&] { return &worlds; }, nullptr);
    ProfileManager* p = ProfileManager::getInstance();
    EXPECT_EQ(worlds.stars["babyland"], 1);
    // A masked value from another installation reads as some other amount, not as an error.
    EXPECT_NE(p->getCash().getValue(), 0x12345678);
    worlds.stars["babyland"] = 2;
    ASSERT_EQ(p->save(), DataUtils::WRITTEN);

    DataMap saved = savedFile()["worlds"].asValueMap();
    EXPECT_EQ(saved["atlantis"].asValueMap(), lost);
    EXPECT_EQ(saved["babyland"].asValueMap()["stars"].asInt(), 2);
}

TEST_F(ProfileTest, CorruptProfileIsKeptOnceAsBad) {
    ProfileManager* p = ProfileManager::getInstance();
    p->getGold().setValue(77);
    ASSERT_EQ(p->save(), DataUtils::WRITTEN);
    std::string original = dir.read(ProfileManager::FILE_NAME);
    std::string corrupt = original;
    corrupt[corrupt.size() / 2] ^= 0x55;  // the checksum no longer matches
    dir.write(ProfileManager::FILE_NAME, corrupt);

    p->load();
    EXPECT_EQ(p->getGold().getValue(), 0);
    EXPECT_EQ(dir.read(ProfileManager::BAD_FILE_NAME), corrupt);
    ASSERT_EQ(p->save(), DataUtils::WRITTEN);
    EXPECT_EQ(dir.read(ProfileManager::BAD_FILE_NAME), corrupt);
    p->load();
    EXPECT_EQ(dir.read(ProfileManager::BAD_FILE_NAME), corrupt);
}

TEST_F(ProfileTest, SaveInterruptedBeforeTheRenameLeavesTheOldProfile) {
    ProfileManager* p = ProfileManager::getInstance();
    p->getCash().setValue(40);
    ASSERT_EQ(p->save(), DataUtils::WRITTEN);

    auto& files = engine::FileUtils::getInstance();
    files.setBeforeRenameHook([](const std::string&, const std::string&) { return false; });
    p->getCash().setValue(41);
    EXPECT_NE(p->save(), DataUtils::WRITTEN);
    files.setBeforeRenameHook(nullptr);

    p->load();
    EXPECT_EQ(p->getCash().getValue(), 40);
}

}  // namespace
