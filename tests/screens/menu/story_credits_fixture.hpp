#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/inter_scene.hpp"
#include "data/animation_manager.hpp"
#include "data/image_manager.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/log.hpp"
#include "game/driver/game_trace.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"
#include "progression/progression_catalogues.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/temp_dir.hpp"

namespace menu_test {

// The built demo pack on the search paths as the game sets them, the interface sheet and images
// loaded as the splash leaves them, saves in a temporary folder, the engine stepped by hand. Trace
// lines and data errors are collected.
class StoryCreditsTest : public testing::Test {
protected:
    static constexpr const char* FOLDERS[] = {"Character", "BG",       "Misc",   "Story", "UI",
                                              "Data",      "Missions", "Sounds", "fonts", "fx"};

    void SetUp() override { start(true); }

    // `withStory`: whether the story pictures can be found.
    void start(bool withStory) {
        const std::string root = std::string(PLATFORMER_BINARY_DIR) + "/content/";
        ASSERT_TRUE(std::filesystem::is_directory(root)) << "build the content target first";
        // Catalogues another test program's fixture left behind would be read instead of the pack's.
        progression::freeCatalogues();
        ProfileManager::freeInstance();
        ImageManager::freeInstance();
        AnimationManager::freeInstance();
        auto& files = engine::FileUtils::getInstance();
        ASSERT_TRUE(files.setWritablePath(dir.file("save")));
        files.addSearchPath(root);
        for (const char* f : FOLDERS)
            if (withStory || std::string(f) != "Story") files.addSearchPath(root + f);
        Lirana::VisibleView::init(960, 640, 1);
        Lirana::BackKeyUtils::attachToNotification();
        progression::connectProfile();
        ProfileManager::getInstance();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("ui.plist");
        ImageManager::getInstance()->loadImages("ui");
        GameTrace::setSink([this](const std::string& e) { trace.push_back(e); });
        previousSink = engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level >= engine::LogLevel::WARNING) complaints.emplace_back(line);
        });
    }

    void TearDown() override {
        director.director().replaceScene(engine::Scene::create());
        director.step();
        GameTrace::setSink(nullptr);
        engine::setLogSink(std::move(previousSink));
        Lirana::BackKeyUtils::freeInstance();
        InterScene::resetShownScreen();
        ImageManager::freeInstance();
        AnimationManager::freeInstance();
        SoundDriver::freeInstance();
        progression::freeCatalogues();
        ProfileManager::freeInstance();
        engine::SpriteFrameCache::freeInstance();
        engine::TextureCache::freeInstance();
        engine::FileUtils::freeInstance();
    }

    // Shows the scene as the next frame does.
    void show(const engine::RefPtr<engine::Scene>& scene) {
        ASSERT_TRUE(scene);
        director.director().replaceScene(scene);
        director.step();
    }

    // The first child of the running scene of that kind.
    template <typename T>
    T* shown() const {
        engine::Scene* scene = director.director().getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* t = dynamic_cast<T*>(child.get())) return t;
        return nullptr;
    }
    bool loading() const { return dynamic_cast<InterScene*>(director.director().getRunningScene()) != nullptr; }
    // The fade to the loading scene has begun, or it runs.
    bool leaving() const { return director.director().isInTransition() || loading(); }
    int traced(const std::string& line) const { return int(std::count(trace.begin(), trace.end(), line)); }
    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size s = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(s.width / 2, s.height / 2));
    }

    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    testing_support::TempDir dir;
    std::vector<std::string> trace;
    std::vector<std::string> complaints;
    engine::LogSink previousSink;
};

}  // namespace menu_test
