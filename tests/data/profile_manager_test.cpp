/*
 * Runs ProfileManager against files in a temporary directory, to pin down what is loaded, what is
 * saved and when saving is refused. The fixture drops the singletons around each test, so the
 * first getInstance loads whatever the test has put in the directory. Most tests then save, damage
 * or replace profile.edt, load again and compare both the values and the bytes on disk. The rule
 * behind the failure cases is that a profile which could not be read is not overwritten unless a
 * copy of it has been kept.
 */
#include "data/profile_manager.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "data/data_utils.hpp"
#include "data/encrypted_user_default.hpp"
#include "data/game_config.hpp"
#include "engine/assets/file_utils.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_dir.hpp"

using Lirana::DataUtils;

namespace {

// Knows the worlds it is given and counts every record it writes.
class FakeWorlds : public ProfileRecordCatalogue {
public:
    explicit FakeWorlds(std::vector<std::string> names) : _names(std::move(names)) {}
    // A name missing from the records leaves its stars untouched, while a record without "stars"
    // reads as 0.
    void loadFromRecords(const DataMap& records) override {
        for (const auto& n : _names) {
            auto it = records.find(n);
            if (it != records.end())
                stars[n] = it->second.asValueMap().count("stars") ? it->second.asValueMap().at("stars").asInt() : 0;
        }
    }
    void saveToRecords(DataMap& records) override {
        for (const auto& n : _names) {
            // Indexing creates the record if it is missing, and anything that is not a map is
            // replaced by an empty one. Only "stars" is then set, so other members of an existing
            // record stay. A world that was never loaded is written with 0, because stars[n]
            // creates the entry.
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
        // A fatal failure in SetUp keeps the test body from running, so no body works on a profile
        // outside the temporary directory.
        ASSERT_TRUE(engine::FileUtils::getInstance().setWritablePath(dir.path()));
        ProfileManager::freeInstance();
        EncryptedUserDefault::purge();
    }
    void TearDown() override {
        // A test's provider may refer to a FakeWorlds on its own stack, which is gone by now, so
        // it is dropped before the manager is freed.
        ProfileManager::setCatalogueProviders(nullptr, nullptr);
        ProfileManager::freeInstance();
        EncryptedUserDefault::purge();
        engine::FileUtils::freeInstance();
    }
    // Decodes the file with the data key and without ProfileManager, so tests see the stored form.
    // If no bytes are read, or they do not decode to a map, the result is an empty map.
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
    // Forgets the values in memory but not the file, so the reads below show what reached the
    // disk.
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
    // Amounts stay masked inside the encrypted file too, so the record holds the stored form of
    // 250 and not 250 itself.
    EXPECT_EQ(file["cash"].asInt(), EncryptedInt(250).getMaskedValue());
    EXPECT_NE(file["gold"].asInt(), 1234567);
    EXPECT_EQ(file["pickups"].asValueMap().count("magnet"), 0u);
    EXPECT_EQ(file["pickups"].asValueMap().count("boots"), 1u);

    // The next getInstance has to load from the file, so the values below cannot come from memory.
    // The old pointer is dead after this call and must be fetched again.
    ProfileManager::freeInstance();
    p = ProfileManager::getInstance();
    EXPECT_EQ(p->getCash().getValue(), 250);
    EXPECT_EQ(p->getGold().getValue(), 1234567);
    EXPECT_EQ(p->getPowerPoints().getValue(), -3);
    EXPECT_EQ(p->getPickupAmount("shield"), 2);
    // An item that was removed reads as 0, just like one kept at 0; only its presence in
    // getPickups tells them apart.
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
    // The catalogue below does not know this world, so its whole record, including a member nobody
    // reads, must pass through a load and a save unchanged.
    DataMap lost{{"stars", DataValue(3)}, {"secret", DataValue("kept")}};
    DataMap root{{"worlds", DataValue(DataMap{{"atlantis", DataValue(lost)},
                                              {"babyland", DataValue(DataMap{{"stars", DataValue(1)}})}})},
                 {"cash", DataValue(0x12345678)}};
    ASSERT_EQ(DataUtils::writeToFileEncrypted(GameConfig::getDataKey(), ProfileManager::FILE_NAME, DataValue(root)),
              DataUtils::WRITTEN);

    FakeWorlds worlds({"babyland"});
    // Must come before getInstance, since that call loads the profile and hands the world records
    // to the catalogue.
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
    // The load falls back to defaults, but first keeps the bytes it could not read.
    EXPECT_EQ(dir.read(ProfileManager::BAD_FILE_NAME), corrupt);
    // Allowed although the load failed, because the damaged bytes now exist in the copy; the save
    // replaces only profile.edt.
    ASSERT_EQ(p->save(), DataUtils::WRITTEN);
    EXPECT_EQ(dir.read(ProfileManager::BAD_FILE_NAME), corrupt);
    // The profile is readable again, so this load has nothing to keep and leaves the earlier copy
    // alone.
    p->load();
    EXPECT_EQ(dir.read(ProfileManager::BAD_FILE_NAME), corrupt);
}

TEST_F(ProfileTest, SaveInterruptedBeforeTheRenameLeavesTheOldProfile) {
    ProfileManager* p = ProfileManager::getInstance();
    p->getCash().setValue(40);
    ASSERT_EQ(p->save(), DataUtils::WRITTEN);

    auto& files = engine::FileUtils::getInstance();
    // Returning false stops the save just before the new file would take the profile's name, which
    // is the state a crash at that moment leaves behind.
    files.setBeforeRenameHook([](const std::string&, const std::string&) { return false; });
    p->getCash().setValue(41);
    EXPECT_NE(p->save(), DataUtils::WRITTEN);
    files.setBeforeRenameHook(nullptr);

    // Discards the 41 still held in memory, so the 40 can only come from the file.
    p->load();
    EXPECT_EQ(p->getCash().getValue(), 40);
}

}  // namespace

// A profile.edt that cannot be read at all is warned about once, read as a fresh installation and left
// exactly as it is: no save goes over it, no copy of it is attempted.
TEST_F(ProfileTest, UnusableProfileFileIsWarnedAboutAndNeverSavedOver) {
    namespace fs = std::filesystem;
    const std::string path = dir.file(ProfileManager::FILE_NAME);
    struct Case {
        const char* name;
        std::function<void()> make;
        fs::file_type type;
        const char* why;
    };
    // Each maker puts something at the profile's path that cannot be read as usual: opening a FIFO
    // for reading can block until a writer appears, /dev/zero never ends, and the last file is one
    // byte over the cap. The expected type for the link is that of the device, because fs::status
    // follows links.
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, fs::file_type::fifo, "not a regular file"},
        {"link to a device", [&] { fs::create_symlink("/dev/zero", path); }, fs::file_type::character,
         "not a regular file"},
        {"over the cap",
         [&] {
             { std::ofstream(path.c_str()); }
             fs::resize_file(path, ProfileManager::MAX_FILE_BYTES + 1);  // sparse
         },
         fs::file_type::regular, "larger than 16 MiB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The object from the previous case must go first, or the next maker would find the name
        // taken. For the link this removes the link itself and not the device.
        fs::remove(path);
        ProfileManager::freeInstance();
        c.make();
        // Capturing starts before getInstance, because the warning is logged by the load inside
        // that call.
        testing_support::LogCapture log;
        ProfileManager* p = ProfileManager::getInstance();
        EXPECT_EQ(log.count(std::string("profile: profile.edt is ") + c.why + "; starting fresh"), 1);
        EXPECT_EQ(p->getGold().getValue(), 0);
        EXPECT_FALSE(p->canSave());
        p->getGold().setValue(5);
        EXPECT_EQ(p->save(), DataUtils::CANNOT_OPEN);
        EXPECT_EQ(p->save(), DataUtils::CANNOT_OPEN);
        // Two saves were refused but only the first is logged, so the count is 1 and not 2.
        EXPECT_EQ(log.count("profile: not saved"), 1);
        // A save that renamed a new file over the path would leave a regular file here. In the
        // over-the-cap case the type cannot show that, so the size is compared as well.
        EXPECT_EQ(fs::status(path).type(), c.type);
        if (c.type == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(path), ProfileManager::MAX_FILE_BYTES + 1);
        }
        EXPECT_FALSE(fs::exists(dir.file(ProfileManager::BAD_FILE_NAME)));
    }
    // Once the odd file is gone, saving works again.
    fs::remove(path);
    ProfileManager* p = ProfileManager::getInstance();
    // getInstance has returned the instance of the last case, so an explicit load is what makes it
    // look at the path again; a missing file counts as a fresh installation.
    p->load();
    EXPECT_EQ(p->save(), DataUtils::WRITTEN);
}

TEST_F(ProfileTest, ProfileWithoutReadPermissionIsNotSavedOver) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    ProfileManager* p = ProfileManager::getInstance();
    p->getCash().setValue(40);
    ASSERT_EQ(p->save(), DataUtils::WRITTEN);
    const std::string before = dir.read(ProfileManager::FILE_NAME);
    ::chmod(dir.file(ProfileManager::FILE_NAME).c_str(), 0);
    testing_support::LogCapture log;
    p->load();
    EXPECT_EQ(log.count("profile: profile.edt is unreadable: Permission denied"), 1);
    // The file may hold a perfectly good profile that just cannot be read now. Its mode alone
    // would not protect it, since replacing a file by rename needs write permission on the
    // directory, not on the file.
    EXPECT_EQ(p->save(), DataUtils::CANNOT_OPEN);
    ::chmod(dir.file(ProfileManager::FILE_NAME).c_str(), 0644);
    EXPECT_EQ(dir.read(ProfileManager::FILE_NAME), before);
}

TEST_F(ProfileTest, EachNewCorruptProfileIsKeptInItsOwnNumberedCopy) {
    ProfileManager* p = ProfileManager::getInstance();
    std::vector<std::string> corrupt;
    // Different amounts make the two damaged files differ, so the second is not taken for the one
    // already kept.
    for (int gold : {1, 2}) {
        p->getGold().setValue(gold);
        ASSERT_EQ(p->save(), DataUtils::WRITTEN);
        std::string bytes = dir.read(ProfileManager::FILE_NAME);
        bytes[bytes.size() / 2] ^= 0x55;
        dir.write(ProfileManager::FILE_NAME, bytes);
        corrupt.push_back(bytes);
        p->load();
        p->load();  // the same file again: no further copy
    }
    // The first copy gets the plain name and numbering starts at 2. Loading each file twice adds
    // nothing, so there is no third copy.
    EXPECT_EQ(dir.read("profile.edt.bad"), corrupt[0]);
    EXPECT_EQ(dir.read("profile.edt.bad.2"), corrupt[1]);
    EXPECT_FALSE(std::filesystem::exists(dir.file("profile.edt.bad.3")));
    // Each damaged file has its copy, so saving remains allowed.
    EXPECT_TRUE(p->canSave());
}

TEST_F(ProfileTest, CorruptProfileThatCannotBeCopiedIsNotSavedOver) {
    // Every numbered copy taken (with other bytes): there is nowhere left to keep this one.
    dir.write("profile.edt.bad", "older");
    // Together with the plain name this fills a hundred names, and none of them holds the bytes of
    // the profile written next, so no existing copy can stand in for it.
    for (int n = 2; n <= 100; ++n) dir.write("profile.edt.bad." + std::to_string(n), "older");
    dir.write(ProfileManager::FILE_NAME, "not a profile at all");
    testing_support::LogCapture log;
    ProfileManager* p = ProfileManager::getInstance();
    EXPECT_EQ(log.count("profile: cannot keep a copy of the unreadable profile.edt"), 1);
    // With no copy kept, profile.edt is the only place these bytes exist, so the save must not
    // replace it.
    EXPECT_EQ(p->save(), DataUtils::CANNOT_OPEN);
    EXPECT_EQ(dir.read(ProfileManager::FILE_NAME), "not a profile at all");
}

TEST_F(ProfileTest, CorruptProfileInAReadOnlyDirectoryIsSaidAndKept) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    // Written while the directory still accepts new files.
    dir.write(ProfileManager::FILE_NAME, "not a profile at all");
    ::chmod(dir.path().c_str(), 0555);
    // Mode 0555 lets files in the directory be opened but none be created, so the profile can be
    // read while its copy cannot be written.
    testing_support::LogCapture log;
    ProfileManager* p = ProfileManager::getInstance();
    EXPECT_EQ(log.count("profile: cannot keep a copy"), 1);
    EXPECT_EQ(p->save(), DataUtils::CANNOT_OPEN);
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(dir.read(ProfileManager::FILE_NAME), "not a profile at all");
}

TEST_F(ProfileTest, LoadRemovesOnlyItsOwnStaleTemporaries) {
    // A temporary of the profile's own is the name of the profile or of one of its bad copies,
    // followed by ".tmp-" and six letters or digits.
    const std::vector<std::string> own = {"profile.edt.tmp-a1B2c3", "profile.edt.bad.tmp-XyZ789",
                                          "profile.edt.bad.2.tmp-000000"};
    // Each of these misses that pattern in one way: another base name, a suffix of five
    // characters, no temporary suffix at all, extra text after the suffix, and a longer file name.
    const std::vector<std::string> others = {"settings.edt.tmp-a1B2c3", "profile.edt.tmp-short", "profile.edt.bad",
                                             "profile.edt.tmp-a1B2c3.keep", "profile.edtx.tmp-a1B2c3"};
    for (const auto& name : own) dir.write(name, "half a save");
    for (const auto& name : others) dir.write(name, "someone else's");
    // Creating the instance loads the profile, and that load does the removal.
    ProfileManager::getInstance();
    for (const auto& name : own) EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
    for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
}
