/*
 * Gives each test a director it steps by hand and the loaded resources, then releases the shared
 * singletons so that no state passes to the next test.
 */
#pragma once

#include <gtest/gtest.h>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/platform/device.hpp"
#include "lirana/back_key_utils.hpp"
#include "mirel/common/resources.hpp"
#include "tests/support/manual_director.hpp"

namespace mirel_testing {

// The real director and the library's own sheet from the built demo pack.
class MirelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Search paths come before initResources, which needs them to find its files; the ASSERT
        // then reports a missing sheet at once.
        engine::FileUtils::getInstance().addSearchPath(PLATFORMER_BINARY_DIR "/content/");
        engine::FileUtils::getInstance().addSearchPath(PLATFORMER_BINARY_DIR "/content/UI/");
        Mirel::Common::initResources();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance().getSpriteFrameByName("mirel/shadow.9.png"));
        Lirana::BackKeyUtils::attachToNotification();
    }
    // gtest destroys md only after TearDown, so the director outlives the caches freed here.
    void TearDown() override {
        Lirana::BackKeyUtils::freeInstance();
        engine::Device::setDPI(engine::Device::DEFAULT_DPI);
        engine::SpriteFrameCache::freeInstance();
        engine::TextureCache::freeInstance();
        engine::FileUtils::freeInstance();
    }
    testing_support::ManualDirector md;
};

}  // namespace mirel_testing
