// What the director draws into real pixels: the design fit and the fade through a colour.
#include <gtest/gtest.h>

#include "engine/core/director.hpp"
#include "engine/render/software_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;
using testing_support::closeTo;
using testing_support::describe;
using testing_support::ManualDirector;
using testing_support::pixelAt;

namespace {

RefPtr<Scene> filled(const Color4B& color) {
    auto scene = Scene::create();
    scene->addChild(LayerColor::create(color));
    return scene;
}

TEST(DirectorDrawing, FadeGoesThroughItsColour) {
    ManualDirector md;
    Director& d = md.director();
    d.setFrameSize(Size(480, 320));
    // The frame is half the design size on both axes, 480/960 = 320/640 = 0.5, so SHOW_ALL leaves
    // no bars and the probed pixels all lie inside the scene.
    d.setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    auto renderer = SoftwareRenderer::create(480, 320);
    ASSERT_TRUE(renderer);
    d.setRenderer(renderer.get());
    d.replaceScene(filled(Color4B::RED));
    // A replacement waits for a step, so this one puts the red scene on screen before the fade
    // away from it is asked for.
    md.step();
    d.replaceScene(filled(Color4B(0, 0, 255, 255)), 1, Color3B::WHITE);
    md.step();
    // A quarter of the one-second fade leaves the white cover half opaque. Over red that gives
    // (255, 127.5, 127.5); the tolerance of 4 takes up rounding and small timing differences.
    md.advance(0.25f);
    auto quarter = renderer->readPixels();
    testing_support::keepForInspection(*quarter, "director_fade_quarter");
    EXPECT_TRUE(closeTo(pixelAt(*quarter, 240, 160), Color4B(255, 128, 128, 255), 4))
        << describe(pixelAt(*quarter, 240, 160));
    // At 0.75 s the cover is half opaque again, now over blue: (127.5, 127.5, 255).
    md.advance(0.5f);
    auto threeQuarters = renderer->readPixels();
    EXPECT_TRUE(closeTo(pixelAt(*threeQuarters, 10, 300), Color4B(128, 128, 255, 255), 4))
        << describe(pixelAt(*threeQuarters, 10, 300));
    // 1.25 s is past the end, so plain blue must show and the default tolerance is enough.
    md.advance(0.5f);
    auto done = renderer->readPixels();
    EXPECT_TRUE(closeTo(pixelAt(*done, 470, 5), Color4B(0, 0, 255, 255))) << describe(pixelAt(*done, 470, 5));
    // The renderer is declared after md and dies before it, so it is detached while it still
    // exists.
    d.setRenderer(nullptr);
}

TEST(DirectorDrawing, NoBorderCropsTheSidesOfTheDesignArea) {
    ManualDirector md;
    Director& d = md.director();
    d.setFrameSize(Size(512, 384));  // 4:3, half of 1024 x 768
    // NO_BORDER takes the larger scale, max(512/960, 384/640) = 0.6. Only 512/0.6 = 853.33 of the
    // 960 units fit, so the visible area begins at x = 53.33.
    d.setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    auto renderer = SoftwareRenderer::create(512, 384);
    ASSERT_TRUE(renderer);
    d.setRenderer(renderer.get());
    // A green band over the visible area's left edge, drawn in design units.
    auto scene = filled(Color4B::RED);
    auto band = LayerColor::create(Color4B(0, 255, 0, 255), 10, 640);
    band->setPosition(d.getVisibleOrigin());
    scene->addChild(band);
    d.replaceScene(scene);
    md.step();
    auto image = renderer->readPixels();
    testing_support::keepForInspection(*image, "director_no_border");
    // Ten units of band cover 6 pixels at scale 0.6, so pixel 1 is green and pixel 8 is already
    // red.
    EXPECT_TRUE(closeTo(pixelAt(*image, 1, 200), Color4B(0, 255, 0, 255))) << describe(pixelAt(*image, 1, 200));
    EXPECT_TRUE(closeTo(pixelAt(*image, 8, 200), Color4B::RED)) << describe(pixelAt(*image, 8, 200));
    d.setRenderer(nullptr);
}

}  // namespace
