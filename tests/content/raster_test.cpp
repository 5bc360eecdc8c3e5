/*
 * Draws single shapes on small canvases and checks chosen pixels, then cuts and reassembles a
 * picture. The drawing tests share one path: a DrawStyle and a Shape go through Canvas::draw,
 * toImage turns the result into bytes, and px reads them. Colours go in as 0 to 1 and come out as
 * 0 to 255, with red at index 0 and alpha at index 3.
 */
#include "raster.hpp"

#include <gtest/gtest.h>

using namespace contentgen;

namespace {

const uint8_t* px(const Image& img, int x, int y) { return img.at(x, y); }

}  // namespace

TEST(RasterTest, CircleIsOpaqueInsideClearOutsideAndSoftOnTheEdge) {
    Canvas canvas(32, 32);
    DrawStyle style;
    style.fill.c0 = {1, 0, 0, 1};
    canvas.draw(Shape::circle(16, 16, 10), style, Transform{});
    const Image img = canvas.toImage();
    EXPECT_EQ(px(img, 16, 16)[0], 255);
    EXPECT_EQ(px(img, 16, 16)[3], 255);
    EXPECT_EQ(px(img, 1, 1)[3], 0);
    // The pixel's centre is (22.5, 23.5), and sqrt(6.5² + 7.5²) is about 9.92 against a radius of
    // 10.
    const int edge = px(img, 22, 23)[3];  // its centre lies 0.08 px inside the rim
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
}

TEST(RasterTest, OutlineSurroundsTheFill) {
    Canvas canvas(40, 40);
    DrawStyle style;
    style.fill.c0 = {1, 1, 1, 1};
    style.outline = {0, 0, 0, 1};
    // The ring lies outside the rectangle, from x = 7 to 10 on the left, so pixel 8 is in it and
    // pixel 4 is beyond it.
    style.outlineWidth = 3;
    canvas.draw(Shape::rect(10, 10, 20, 20, 0), style, Transform{});
    const Image img = canvas.toImage();
    EXPECT_EQ(px(img, 20, 20)[0], 255);  // fill
    EXPECT_EQ(px(img, 8, 20)[0], 0);     // ring, opaque black
    EXPECT_EQ(px(img, 8, 20)[3], 255);
    EXPECT_EQ(px(img, 4, 20)[3], 0);  // beyond the ring
}

TEST(RasterTest, RotationAboutAPivotMovesTheShape) {
    // A bar to the right of the pivot, rotated a quarter turn clockwise (y down), ends up below it.
    Canvas canvas(40, 40);
    DrawStyle style;
    style.fill.c0 = {1, 1, 1, 1};
    // The bar covers x 22 to 36 and should end up at y 22 to 36. Without inverse() it would turn
    // the other way and land above the pivot.
    canvas.draw(Shape::rect(22, 18, 14, 4, 0), style, Transform::rotateAbout(90, 20, 20).inverse());
    const Image img = canvas.toImage();
    EXPECT_EQ(px(img, 30, 20)[3], 0);
    EXPECT_EQ(px(img, 20, 30)[3], 255);
}

TEST(RasterTest, PolygonFillsByCrossings) {
    Canvas canvas(20, 20);
    DrawStyle style;
    style.fill.c0 = {0, 1, 0, 1};
    // The slanted side is x + y = 20: pixel (4, 4) falls inside it, (16, 16) far outside.
    canvas.draw(Shape::polygon({2, 2, 18, 2, 2, 18}), style, Transform{});
    const Image img = canvas.toImage();
    EXPECT_EQ(px(img, 4, 4)[3], 255);
    EXPECT_EQ(px(img, 16, 16)[3], 0);
}

TEST(RasterTest, LinearGradientRunsTopToBottomOfTheShape) {
    Canvas canvas(10, 40);
    DrawStyle style;
    style.fill.kind = Paint::Kind::Linear;
    style.fill.c0 = {1, 1, 1, 1};
    style.fill.c1 = {0, 0, 0, 1};
    canvas.draw(Shape::rect(0, 0, 10, 40, 0), style, Transform{});
    const Image img = canvas.toImage();
    EXPECT_GT(px(img, 5, 1)[0], 240);
    EXPECT_LT(px(img, 5, 38)[0], 15);
    // The row's centre is 20.5 of 40, so white has faded to about 124.
    EXPECT_NEAR(px(img, 5, 20)[0], 128, 10);
}

TEST(RasterTest, PiecesCutFromAPictureGoBackTogetherAndCropsBeyondItAreClear) {
    Image whole(6, 4);
    // Red is x * 10 + y, at most 53, so each pixel is unique and a misplaced piece shows.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) whole.at(x, y)[0] = uint8_t(x * 10 + y), whole.at(x, y)[3] = 255;
    Image back(6, 4);
    for (int i = 0; i < 4; ++i) blit(back, crop(whole, (i % 2) * 3, (i / 2) * 2, 3, 2), (i % 2) * 3, (i / 2) * 2);
    EXPECT_EQ(back.pixels, whole.pixels);
    // Only columns 4 and 5 of row 3 exist in the picture; the rest of the crop lies beyond it. Its
    // first pixel is 4 * 10 + 3 = 43.
    const Image edge = crop(whole, 4, 3, 4, 2);
    EXPECT_EQ(edge.at(0, 0)[0], 43);
    EXPECT_EQ(edge.at(1, 0)[3], 255);
    EXPECT_EQ(edge.at(2, 0)[3], 0);
    EXPECT_EQ(edge.at(0, 1)[3], 0);
}
