#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/game_application.hpp"
#include "data/animation_manager.hpp"
#include "data/data_index_manager.hpp"
#include "data/image_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/plist_reader.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/bullets/bullet_driver.hpp"
#include "game/components/register_components.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/component_utils.hpp"
#include "game/level/map_layer.hpp"
#include "hud/hud_driver.hpp"
#include "lirana/visible_view.hpp"
#include "progression/player_manager.hpp"
#include "quenda/world.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/temp_dir.hpp"

namespace level_test {

inline const char* const FOLDERS[] = {"Character", "BG",       "Misc",   "Story", "UI",
                                      "Data",      "Missions", "Sounds", "fonts", "fx"};

// A TMX text: a W x H map of 48-pixel tiles with a one-tile tileset holding `tileProperties`, the tile
// layers (name, CSV) and the object groups (raw XML) given.
inline std::string tmx(int w, int h, const std::vector<std::pair<std::string, std::string>>& layers,
                       const std::string& groups, const std::string& tileProperties = "", int tile = 48) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        "renderorder=\"right-down\" width=\"" +
        std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" tilewidth=\"" + std::to_string(tile) +
        "\" tileheight=\"" + std::to_string(tile) +
        "\">\n <tileset firstgid=\"1\" name=\"t\" tilewidth=\"48\" tileheight=\"48\" tilecount=\"3\" "
        "columns=\"3\">\n  <image source=\"t.png\" width=\"144\" height=\"48\"/>\n" +
        tileProperties + " </tileset>\n";
    for (const auto& [name, csv] : layers) {
        s += " <layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
             "\">\n  <data encoding=\"csv\">\n" + csv + "\n  </data>\n </layer>\n";
    }
    return s + groups + "</map>\n";
}

// CSV of a W x H layer that is empty but for the cells given as (column, row from the top, gid).
inline std::string csv(int w, int h, const std::vector<std::tuple<int, int, int>>& cells) {
    std::vector<int> gids(size_t(w * h), 0);
    for (auto [c, r, g] : cells) gids[size_t(r * w + c)] = g;
    std::string s;
    for (size_t i = 0; i < gids.size(); ++i) s += std::to_string(gids[i]) + (i + 1 < gids.size() ? "," : "");
    return s;
}

// The built demo pack on the search paths, a fixture folder in front of it, the real driver, the
// engine driven by hand. Data errors and warnings are collected.
class LevelFixture : public testing::Test {
protected:
    void SetUp() override {
        const std::string root = std::string(PLATFORMER_BINARY_DIR) + "/content/";
        ASSERT_TRUE(std::filesystem::is_directory(root)) << "build the content target first";
        auto& files = engine::FileUtils::getInstance();
        // Saves stay in the fixture: a level's attempt settles into the profile, which must never be
        // the user's (another test's leftovers there would change what a level starts with).
        ASSERT_TRUE(files.setWritablePath(dir.file("save")));
        files.addSearchPath(dir.path());
        files.addSearchPath(root);
        for (const char* f : FOLDERS) files.addSearchPath(root + f);
        DataIndexManager::setParticleReader([](const std::string& file) {
            engine::PlistReader::Result r = engine::PlistReader::readFile(file);
            return r.ok() && r.value.isMap() ? r.value.asValueMap() : DataMap();
        });
        Lirana::VisibleView::init(960, 640, 1);
        engine::Random::seed(7);
        registerComponentKinds();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("game.plist");
        previousSink = engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level >= engine::LogLevel::WARNING && line.find("font") == std::string_view::npos)
                complaints.emplace_back(line);
        });
        writeBackground("testbg/", 4);
        MapLayer::setBackgroundPrefix("testbg/");
        writePicture("t.png", 144, 48);
    }
    void TearDown() override {
        scenes.clear();
        layer = nullptr;
        if (GameDriver::hasInstance()) {
            engine::RefPtr<GameDriver> d(GameDriver::getInstance());
            GameDriver::freeInstance();
            d->clean();
        }
        engine::setLogSink(std::move(previousSink));
        MapLayer::setBackgroundPrefix(MapLayer::DEFAULT_BACKGROUND_PREFIX);
        Quenda::World::cleanInstance();
        ComponentUtils::freeInstance();
        ComponentRegistry::resetRegistrations();
        PlayerManager::freeInstance();
        HudDriver::freeInstance();
        BulletDriver::freeInstance();
        ImageManager::freeInstance();
        AnimationManager::freeInstance();
        SoundDriver::freeInstance();
        DataIndexManager::freeInstance();
        DataIndexManager::setParticleReader(nullptr);
        GameApplication::resetProcessState();
        engine::SpriteFrameCache::freeInstance();
        engine::TextureCache::freeInstance();
        engine::FileUtils::freeInstance();
    }

    void writePicture(const std::string& name, int w, int h) const {
        std::vector<uint8_t> rgba(size_t(w * h * 4), 200);
        auto image = engine::Image::createWithPixels(w, h, rgba);
        std::vector<uint8_t> png = image->encodePNG();
        dir.write(name, std::string(png.begin(), png.end()));
    }
    // A description with four layers; layer 2 has a 2 x 2 picture and a 300-pixel one.
    void writeBackground(const std::string& prefix, int layers) const {
        std::string records;
        const float ratios[] = {0.1f, 0.3f, 0.5f, 0.8f};
        for (int i = 0; i < layers; ++i) {
            std::string group = i == 2 ? R"([{"prefix": "quad", "count": 4}, {"prefix": "wide", "count": 1}])" : "[]";
            records += (i ? "," : "") + std::string("{\"zorder\": ") + std::to_string(i) +
                       ", \"ratioX\": " + std::to_string(ratios[i]) + ", \"ratioY\": 0.1, \"group\": " + group + "}";
        }
        dir.write(prefix + "details.txt", "{\"layers\": [" + records + "], \"bgColor\": \"0xff102030\"}");
        for (int n = 1; n <= 4; ++n) writePicture(prefix + "quad" + std::to_string(n) + ".png", 100, 50);
        writePicture(prefix + "wide1.png", 300, 80);
        writePicture(prefix + "hill.png", 64, 32);
    }

    // Builds a level from the TMX text on the real driver; none on failure.
    engine::RefPtr<MapLayer> build(const std::string& text, const std::string& name = "Maps/fixture.tmx") {
        dir.write(name, text);
        std::string error;
        auto map = engine::TMXTiledMap::create(name, &error);
        EXPECT_TRUE(map) << error;
        if (!map) return nullptr;
        layer = MapLayer::create(map, engine::Vec2(144, 960), name);
        return layer;
    }
    // The layer in the running scene, entered (the driver started), as the game scene has it.
    void enter() {
        auto scene = engine::Scene::create();
        scene->addChild(layer);
        director.director().replaceScene(scene);
        director.step(1);
        scenes.push_back(scene);
    }
    GameDriver* driver() const { return layer ? layer->getDriver() : nullptr; }
    size_t complaintsMentioning(const std::string& text) const {
        size_t n = 0;
        for (const auto& c : complaints) n += c.find(text) != std::string::npos;
        return n;
    }

    testing_support::TempDir dir;
    testing_support::ManualDirector director;
    engine::RefPtr<MapLayer> layer;
    std::vector<engine::RefPtr<engine::Scene>> scenes;
    std::vector<std::string> complaints;
    engine::LogSink previousSink;
};

}  // namespace level_test
