/*
 * Gives render tests a place to run: JSON text turned into records, real PNG files and encoded
 * assets on disk, and shared engine and game state dropped after each test. A test writes its
 * files with `picture` and `asset` into the temporary directory whose asset folder SetUp puts on
 * the search path, then builds nodes and steps time through `director`.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/animation_manager.hpp"
#include "data/data_index_manager.hpp"
#include "data/json_utils.hpp"
#include "engine/assets/animation.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/base/color.hpp"
#include "engine/base/random.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/component_utils.hpp"
#include "quenda/world.hpp"
#include "tests/support/encoded_asset.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/temp_dir.hpp"

namespace render_test {

// Text that is not a JSON map marks the running test as failed and shows the text.
inline DataMap record(const std::string& json) {
    DataValue v = Lirana::JsonUtils::getValueFromJson(json);
    EXPECT_TRUE(v.isMap()) << json;
    return v.asValueMap();
}

// A running director, an asset folder of real PNGs in a temporary directory and a fresh entity world.
class RenderFixture : public testing::Test {
protected:
    void SetUp() override {
        auto& files = engine::FileUtils::getInstance();
        ASSERT_TRUE(files.setWritablePath(dir.file("save")));
        files.addSearchPath(dir.file("assets"));
        // A fixed seed makes the values drawn from this generator repeat from run to run.
        engine::Random::seed(7);
    }
    void TearDown() override {
        // These singletons outlive a test. Without the cleanup, a picture cached as "a.png" or a
        // registered kind would still be there for the next one.
        Quenda::World::cleanInstance();
        ComponentUtils::freeInstance();
        ComponentRegistry::resetRegistrations();
        AnimationManager::freeInstance();
        DataIndexManager::freeInstance();
        DataIndexManager::setParticleReader(nullptr);
        engine::AnimationCache::freeInstance();
        engine::SpriteFrameCache::freeInstance();
        engine::TextureCache::freeInstance();
        engine::FileUtils::freeInstance();
    }

    // A PNG of one colour under the asset folder.
    void picture(const std::string& name, int width, int height,
                 const engine::Color4B& color = engine::Color4B(200, 200, 200, 255)) const {
        std::vector<uint8_t> rgba;
        // Four bytes a pixel, row after row: an 8 by 4 picture takes 128 bytes.
        for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {color.r, color.g, color.b, color.a});
        dir.write("assets/" + name, "");
        ASSERT_TRUE(
            engine::Image::createWithPixels(width, height, std::move(rgba))->saveToFile(dir.file("assets/" + name)));
    }
    void asset(const std::string& name, const std::string& json) const {
        testing_support::writeEncodedAsset(dir, name, json);
    }

    testing_support::ManualDirector director;
    testing_support::TempDir dir;
};

}  // namespace render_test
