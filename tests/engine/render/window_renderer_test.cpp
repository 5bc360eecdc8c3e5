/*
 * Draws a small node tree through WindowRenderer and expects the same pixels as a headless render,
 * then saves a screenshot and loads it back to check its width and a pixel.
 */
#include "engine/render/window_renderer.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/scene/sprite.hpp"
#include "tests/support/render_probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;

// With SDL's dummy video driver: a window without a display.
TEST(WindowRendererTest, DrawsPresentsAndScreenshotsLikeHeadless) {
    // SDL reads this variable when its video system starts, so it must be set before the window is
    // created.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto window = WindowRenderer::create("test", 120, 80, true);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->getWindow());
    auto root = Node::create();
    auto s = Sprite::create();
    s->setTextureRect(Rect(0, 0, 20, 20));
    s->setColor(Color3B(255, 0, 0));
    s->setPosition(30, 40);
    root->addChild(s);
    for (int frame = 0; frame < 2; ++frame) {
        window->beginFrame(AffineTransform::IDENTITY, Color4B::BLACK);
        root->visit(*window, VisitState{});
        window->endFrame();
    }
    auto shown = window->readPixels();
    auto headless = testing_support::renderTree(*root, 120, 80)->readPixels();
    // The bytes must match exactly, so size and background have to agree between the two renders.
    EXPECT_EQ(shown->getData(), headless->getData());

    testing_support::TempDir dir;
    ASSERT_TRUE(window->saveScreenshot(dir.file("shot.png")));
    auto back = Image::create();
    ASSERT_TRUE(back->initWithImageFile(dir.file("shot.png")));
    EXPECT_EQ(back->getWidth(), 120);
    // The 20 x 20 sprite is centred on this point.
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*back, 30, 40), Color4B::RED));
}
