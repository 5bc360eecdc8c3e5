/*
 * Fits a 960 x 640 design to several screen sizes under each policy and checks the visible
 * rectangle that results. The results live in static fields of VisibleView and in the director's
 * single instance, so each case starts from a new director, sets the frame size and only then
 * calls init(), which reads that size.
 */
#include "lirana/visible_view.hpp"

#include <gtest/gtest.h>

#include "engine/core/director.hpp"

namespace {

using Lirana::VisibleView;

// One screen and policy with the expected results in design units. Height, maxima and vertical
// centre are not listed, since the loop derives them from the design size and the offsets.
struct Case {
    float screenW, screenH;
    int policy;
    float designW, designH;  // after the fit
    float x, y, width, centerX, onePixel;
};

TEST(VisibleViewTest, PoliciesOnCommonScreens) {
    // For 1024 x 768 under policy 1 the scales are 1024 / 960 = 1.067 and 768 / 640 = 1.2. The
    // larger one fills the screen, so 1024 / 1.2 = 853.33 units of width stay visible and half of
    // the missing 106.67 is x, 53.33.
    const Case cases[] = {
        // The design's own shape: every policy shows it whole at one pixel per unit.
        {960, 640, 0, 960, 640, 0, 0, 960, 480, 1},
        {960, 640, 1, 960, 640, 0, 0, 960, 480, 1},
        {960, 640, 2, 960, 640, 0, 0, 960, 480, 1},
        {960, 640, 3, 960, 640, 0, 0, 960, 480, 1},
        {960, 640, 4, 960, 640, 0, 0, 960, 480, 1},
        {1920, 1080, 2, 960, 640, 0, 50, 960, 480, 0.5f},
        {1920, 1080, 3, 960, 640, 0, 0, 960, 480, 640.0f / 1080},
        // 16:9 is wider than 3:2: the height is kept, the width widens.
        {1920, 1080, 1, 1137.78f, 640, 0, 0, 1137.78f, 568.89f, 640.0f / 1080},
        // 4:3 is taller: the screen is filled and the sides are cropped; one pixel is 1/1.2 units.
        {1024, 768, 1, 960, 640, 53.33f, 0, 853.33f, 480, 0.8333f},
        {1024, 768, 0, 960, 720, 0, 0, 960, 480, 0.9375f},
        {1920, 1080, 0, 960, 640, 0, 50, 960, 480, 0.5f},
        {1024, 768, 2, 960, 640, 53.33f, 0, 853.33f, 480, 0.8333f},
        {1024, 768, 3, 960, 640, 0, 0, 960, 480, 0.9375f},
        {1920, 1080, 4, 1137.78f, 640, 0, 0, 1137.78f, 568.89f, 640.0f / 1080},
        {1024, 768, 4, 960, 720, 0, 0, 960, 480, 0.9375f},
    };
    for (const Case& c : cases) {
        engine::Director::freeInstance();
        engine::Director* director = engine::Director::getInstance();
        director->setFrameSize({c.screenW, c.screenH});
        VisibleView::init(960, 640, c.policy);
        SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH << " policy " << c.policy);
        EXPECT_NEAR(director->getWinSize().width, c.designW, 0.05f);
        EXPECT_NEAR(director->getWinSize().height, c.designH, 0.05f);
        EXPECT_NEAR(VisibleView::_x, c.x, 0.05f);
        EXPECT_NEAR(VisibleView::_y, c.y, 0.05f);
        EXPECT_NEAR(VisibleView::_width, c.width, 0.05f);
        // The crop is the same above and below: on 1920 x 1080 under policy 2 it is 640 - 2 * 50 =
        // 540, which is 1080 pixels at scale 2.
        EXPECT_NEAR(VisibleView::_height, c.designH - 2 * c.y, 0.05f);
        EXPECT_NEAR(VisibleView::_centerX, c.centerX, 0.05f);
        EXPECT_NEAR(VisibleView::_centerY, c.designH / 2, 0.05f);
        EXPECT_NEAR(VisibleView::_maxX, c.designW - c.x, 0.05f);
        EXPECT_NEAR(VisibleView::_maxY, c.designH - c.y, 0.05f);
        EXPECT_NEAR(VisibleView::_onePixel, c.onePixel, 0.001f);
    }
    // Leaves no fitted director behind for the tests that follow.
    engine::Director::freeInstance();
}

TEST(VisibleViewTest, AnUnknownPolicyKeepsTheEnginesFit) {
    engine::Director::freeInstance();
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize({1024, 768});
    // This fit is set beforehand because init() with an unknown policy changes none; it only
    // measures what is there.
    director->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::SHOW_ALL);
    VisibleView::init(960, 640, 9);
    EXPECT_EQ(director->getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
    // The width decides the scale here, 1024 / 960, and the spare height lies outside the design,
    // so the visible rectangle is the whole design starting at y 0.
    EXPECT_NEAR(VisibleView::_width, 960, 0.01f);
    EXPECT_NEAR(VisibleView::_y, 0, 0.01f);
    engine::Director::freeInstance();
}

}  // namespace
