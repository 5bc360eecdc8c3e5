#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/data_index_manager.hpp"
#include "data/profile_manager.hpp"
#include "engine/assets/file_utils.hpp"
#include "progression/achievement_manager.hpp"
#include "progression/level_manager.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/player_manager.hpp"
#include "progression/progression_catalogues.hpp"
#include "tests/support/encoded_asset.hpp"
#include "tests/support/temp_dir.hpp"

namespace progression_test {

// Small catalogues on real encoded files in a temporary content folder, a writable directory for the
// profile, and the profile connected to the catalogues as the game connects it.
class ProgressionTest : public testing::Test {
protected:
    static constexpr const char* SHOP = R"([
        {"id": "ice", "type": "Ice", "price": 100, "image": "item-ice.png"},
        {"id": "hollow", "type": "Hollow", "price": 3, "cash": true, "image": "item-hollow.png"},
        {"id": "gold", "type": "Gold", "price": 5, "image": "item-gold.png"}])";
    static constexpr const char* WORLDS = R"({"worlds": [
        {"id": "babyland", "name": "Babyland", "bg": "meadow/", "unlock": ["steampunk"], "minEggs": 4,
         "pp": {"bullet": 10, "heart": 50, "egg": 100, "coin": 5, "time": 20}, "levels": ["lev1", "lev2", "lev3"]},
        {"id": "steampunk", "name": "Steampunk", "locked": true, "levels": ["lev7"]},
        {"id": "noel", "name": "Noel", "locked": true, "levels": ["lev21", "lev22"]}]})";
    static constexpr const char* ACHIEVEMENTS = R"({"achievements": [
        {"id": "kills", "class": "Kill", "levels": [{"amount": 10, "reward": "Coin", "rewardAmount": 7},
                                                    {"amount": 50, "reward": "Ice", "rewardAmount": 2}]},
        {"id": "open", "class": "Unlock", "name": "steampunk", "levels": [{"amount": 1, "reward": "Gem", "rewardAmount": 3}]}]})";
    static constexpr const char* LEV1 = R"({"missions": [
        {"class": "Kill", "parameters": {"amount": 1}, "reward": "Coin", "rewardAmount": 50},
        {"class": "Collect", "parameters": {"item": "Coin", "amount": 2}, "reward": "Gem", "rewardAmount": 2},
        {"class": "Die", "parameters": {"amount": 0}, "reward": "Ice", "rewardAmount": 1}]})";

    void SetUp() override {
        content("shopitems.edt", SHOP);
        content("worlds.edt", WORLDS);
        content("achievements.edt", ACHIEVEMENTS);
        content("lev1.mis", LEV1);
        start();
    }
    void TearDown() override {
        progression::freeCatalogues();
        ProfileManager::freeInstance();
        ProfileManager::setCatalogueProviders(nullptr, nullptr);
        ProfileManager::setCarriedProvider(nullptr);
        engine::FileUtils::freeInstance();
    }

    void content(const std::string& name, const std::string& json) {
        testing_support::writeEncodedAsset(dir, name, json, "content/");
    }
    // The engine and the game as a fresh process finds them: files, catalogues, the profile loaded.
    void start() {
        // What an earlier test left (a catalogue remade by its profile's last save) is not this pack's.
        progression::freeCatalogues();
        ProfileManager::freeInstance();
        auto& files = engine::FileUtils::getInstance();
        files.addSearchPath(dir.file("content/"));
        ASSERT_TRUE(files.setWritablePath(dir.file("save")));
        progression::connectProfile();
        ProfileManager::getInstance();
    }
    // Everything freed and loaded again from the files, as after a restart of the game.
    void restart() {
        progression::freeCatalogues();
        ProfileManager::freeInstance();
        engine::FileUtils::freeInstance();
        start();
    }

    static DataList lev1Missions() {
        return Lirana::JsonUtils::getValueFromJson(LEV1).asValueMap().at("missions").asValueVector();
    }
    static ProfileManager* profile() { return ProfileManager::getInstance(); }
    static PlayerManager* player() { return PlayerManager::getInstance(); }
    static WorldProperty* world(const std::string& id) { return LevelManager::getInstance()->findWorld(id); }
    static LevelProperty* level(const std::string& world, const std::string& id) {
        return ProgressionTest::world(world)->findLevel(id);
    }
    // The level becomes current, its missions built and the attempt begun, as the game scene does.
    static void play(LevelProperty* level) {
        LevelManager::getInstance()->setCurrentLevel(level);
        player()->initMissions(level);
        player()->init();
    }

    testing_support::TempDir dir;
};

}  // namespace progression_test
