/*
 * Draws quads and triangles straight into a 40 x 40 SoftwareRenderer and probes single pixels of
 * the image read back. One test sends corners with NaN or infinite coordinates, the other compares
 * textured triangles with the expected texture quadrant and tint. Probes count y upwards and lie
 * well inside a triangle or quadrant, so edge rounding does not touch them.
 */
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
        // Each bad value goes through a plain quad and a textured one, since one being rejected
        // says nothing about the other.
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
        // The bad corner is in the first triangle, below the diagonal; the second, above it, has
        // finite corners. Dropping the whole command would therefore lose a good triangle.
        tri.vertices = {Vec2(0, 0), Vec2(40, 0), Vec2(40, b), Vec2(0, 0), Vec2(40, 40), Vec2(0, 40)};
        // A single colour serves all six vertices.
        tri.colors = {Color4B::RED};
        renderer->drawTriangles(tri);
    }
    auto img = renderer->readPixels();
    // The second triangle is sound and lands; the bad ones left the rest black.
    EXPECT_TRUE(closeTo(pixelAt(*img, 5, 35), Color4B::RED)) << describe(pixelAt(*img, 5, 35));
    EXPECT_TRUE(closeTo(pixelAt(*img, 35, 5), Color4B::BLACK)) << describe(pixelAt(*img, 35, 5));
}

// Textured triangles sample the texture where their coordinates say, tinted by the vertex colour.
TEST(SoftwareRendererTest, TexturedTrianglesShowTheirPartOfTheTextureTinted) {
    auto renderer = SoftwareRenderer::create(40, 40);
    ASSERT_TRUE(renderer);
    auto texture = testing_support::quadrantTexture(8, 8);
    const Color4B GREEN(0, 255, 0, 255);
    struct Case {
        const char* what;
        Vec2 bottomLeft, bottomRight, topRight, topLeft;  // texture coordinates at those corners
        Color4B tint, upperLeft, lowerRight;
    } cases[] = {
        {"upright", {0, 1}, {1, 1}, {1, 0}, {0, 0}, Color4B::WHITE, Color4B::RED, Color4B::WHITE},
        {"mirrored and tinted",
         {1, 1},
         {0, 1},
         {0, 0},
         {1, 0},
         Color4B(128, 128, 128, 255),
         Color4B(0, 128, 0, 255),
         Color4B(0, 0, 128, 255)},
        {"the top half stretched", {0, 0.5f}, {1, 0.5f}, {1, 0}, {0, 0}, Color4B::WHITE, Color4B::RED, GREEN},
    };
    // Texture v runs downwards, so v = 0 is the top row. In the mirrored case the probe at (10,
    // 30) reads u = 0.75, v = 0.25, the green quadrant, and the tint of 128 turns 255 into 128. In
    // the stretched case (30, 10) reads v = 0.5 * 0.75 = 0.375, still in the top half, hence
    // green.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer->clear(Color4B::BLACK);
        TrianglesCommand tri;
        tri.texture = texture.get();
        tri.vertices = {Vec2(0, 0), Vec2(40, 0), Vec2(40, 40), Vec2(0, 0), Vec2(40, 40), Vec2(0, 40)};
        // The coordinates must follow the order of the vertices, with both corners of the shared
        // diagonal repeated.
        tri.texCoords = {c.bottomLeft, c.bottomRight, c.topRight, c.bottomLeft, c.topRight, c.topLeft};
        tri.colors = {c.tint};
        renderer->drawTriangles(tri);
        auto img = renderer->readPixels();
        EXPECT_TRUE(closeTo(pixelAt(*img, 10, 30), c.upperLeft)) << describe(pixelAt(*img, 10, 30));
        EXPECT_TRUE(closeTo(pixelAt(*img, 30, 10), c.lowerRight)) << describe(pixelAt(*img, 30, 10));
    }
}
