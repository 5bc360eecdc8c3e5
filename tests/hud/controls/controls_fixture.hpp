/*
 * Sets up what a control needs before it can be built: a place for its layout file, a 960 x 640
 * visible area and the four pictures it shows. The layout tests and the move pad tests derive from
 * this fixture.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/file_utils.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "hud/controls/custom_control_handle.hpp"
#include "hud/controls/custom_control_impl.hpp"
#include "lirana/visible_view.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"
#include "tests/support/temp_dir.hpp"

namespace controls_test {

// A writable directory of its own, the control pictures as plain squares, and the visible area of the
// director's frame.
class ControlsFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine::FileUtils::getInstance().setWritablePath(dir.path()));
        Lirana::VisibleView::init(960, 640, -1);
        // A new frame is made for each name, so a test can tell by pointer which picture a sprite
        // shows.
        for (const char* name : {CustomControlImpl::ACTION_NORMAL, CustomControlImpl::ACTION_PRESSED,
                                 CustomControlImpl::SHOOT_NORMAL, CustomControlImpl::SHOOT_PRESSED})
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(testing_support::solidTexture(96, 96, engine::Color4B::WHITE),
                                            engine::Rect(0, 0, 96, 96)),
                name);
    }
    void TearDown() override {
        // These singletons outlive a test; freeing them keeps one test's pictures and writable
        // path from the next.
        engine::SpriteFrameCache::freeInstance();
        engine::FileUtils::freeInstance();
    }

    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    testing_support::TempDir dir;
};

}  // namespace controls_test
