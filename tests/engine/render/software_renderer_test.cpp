#include "engine/render/software_renderer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/render_probe.hpp"

using namespace engine;
using testing_support::closeTo;
using testing_support::describe;
using testing_support::pixelAt;

// A node moved to NaN (or infinity) by bad data must not reach SDL's integer rasterisers.
TEST(SoftwareRendererTest, CommandsWithNonFiniteCornersDrawNothing) {
    auto renderer = SoftwareRenderer::create(40, 40);
    ASSERT_TRUE(renderer);
    renderer->clear(Color4B::BLACK);
    auto texture = testing_support::solidTexture(4, 4, Color4B::RED);
    const float bad[] = {NAN, INFINITY, -INFINITY};
    for (float b : bad) {
        const Texture2D* textures[] = {nullptr, texture.get()};
        for (const Texture2D* t : textures) {
            QuadCommand q;
            q.texture = t;
            q.textureRect = Rect(0, 0, 4, 4);
            q.vertices[0] = Vec2(0, 0), q.vertices[1] = Vec2(40, 0), q.vertices[2] = Vec2(b, 40),
            q.vertices[3] = Vec2(0, 40);
            q.color = Color4B::RED;
            renderer->drawQuad(q);
        }
        TrianglesCommand tri;
        tri.vertices = {Vec2(0, 0), Vec2(40, 0), Vec2(40, b), Vec2(0, 0), Vec2(40, 40), Vec2(0, 40)};
        tri.colors = {Color4B::RED};
        renderer->drawTriangles(tri);
    }
    auto img = renderer->readPixels();
    // The second triangle is sound and lands; the bad ones left the rest black.
    EXPECT_TRUE(closeTo(pixelAt(*img, 5, 35), Color4B::RED)) << describe(pixelAt(*img, 5, 35));
    EXPECT_TRUE(closeTo(pixelAt(*img, 35, 5), Color4B::BLACK)) << describe(pixelAt(*img, 35, 5));
}
