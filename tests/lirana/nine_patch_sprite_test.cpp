#include "lirana/nine_patch_sprite.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::Color4B;
using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::SpriteFrame;
using engine::Vec2;
using Lirana::NinePatchSprite;
using testing_support::pixelAt;

// The fixture picture: 24 x 20 with a transparent rim (column 0, columns 21-23, rows 0-1 and row 19,
// rows counted from the top) as a sheet would trim it, and one colour per region of the insets below.
// Each piece's sides differ by an even amount: the renderer draws a rotated quad whose sides differ by
// an odd amount a pixel off, which is its own matter, not the cut's.
constexpr int W = 24, H = 20;
const Rect INSETS(4, 4, 10, 10);  // left 4, bottom 4, centre 10 x 10: right 10, top 6
const Color4B REGION[3][3] = {
    {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255), Color4B(0, 0, 255, 255)},          // top row
    {Color4B(255, 255, 0, 255), Color4B(255, 255, 255, 255), Color4B(0, 255, 255, 255)},  // middle
    {Color4B(255, 0, 255, 255), Color4B(255, 128, 0, 255), Color4B(128, 128, 128, 255)},  // bottom
};
constexpr int TRIM_LEFT = 1, TRIM_TOP = 2, TRIM_W = 20, TRIM_H = 17;

Color4B pictureAt(int x, int row) {
    if (x < TRIM_LEFT || x >= TRIM_LEFT + TRIM_W || row < TRIM_TOP || row >= TRIM_TOP + TRIM_H)
        return Color4B(0, 0, 0, 0);
    const int yUp = H - 1 - row;
    const int column = x < 4 ? 0 : x < 14 ? 1 : 2;
    const int band = yUp >= 14 ? 0 : yUp >= 4 ? 1 : 2;
    return REGION[band][column];
}

// A texture of `w` x `h` transparent pixels with `pixel(x, row)` written at `origin` over `cw` x `ch`.
template <typename Pixel>
RefPtr<engine::Texture2D> atlas(int w, int h, Vec2 origin, int cw, int ch, Pixel pixel) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    for (int row = 0; row < ch; ++row)
        for (int x = 0; x < cw; ++x) {
            const Color4B c = pixel(x, row);
            uint8_t* p = &rgba[(size_t(row + int(origin.y)) * w + x + int(origin.x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return engine::Texture2D::createWithPixels(w, h, std::move(rgba));
}

RefPtr<SpriteFrame> plainFrame() { return SpriteFrame::create(atlas(W, H, {0, 0}, W, H, pictureAt), Rect(0, 0, W, H)); }

// Only the opaque part is stored, somewhere in a sheet; the offset puts it back in the picture.
RefPtr<SpriteFrame> trimmedFrame() {
    const Vec2 at(5, 7);
    auto texture =
        atlas(40, 40, at, TRIM_W, TRIM_H, [](int x, int row) { return pictureAt(x + TRIM_LEFT, row + TRIM_TOP); });
    // Trimmed centre (11, 9.5 from the bottom) against the picture's (12, 10).
    return SpriteFrame::create(texture, Rect(at, Size(TRIM_W, TRIM_H)), false, Vec2(-1, -0.5f), Size(W, H));
}

// Stored turned clockwise: the picture's bottom-left corner at the stored top-left.
RefPtr<SpriteFrame> rotatedFrame() {
    const Vec2 at(3, 4);
    auto texture = atlas(32, 32, at, H, W, [](int sx, int sy) { return pictureAt(sy, H - 1 - sx); });
    return SpriteFrame::create(texture, Rect(at, Size(W, H)), true, Vec2::ZERO, Size(W, H));
}

RefPtr<engine::Image> draw(NinePatchSprite& patch, const Size& size) {
    patch.setContentSize(size);
    patch.setPosition(10 + size.width / 2, 10 + size.height / 2);
    auto target = testing_support::renderTree(patch, 100, 80);
    return target->readPixels();
}

TEST(NinePatchSpriteTest, CornersKeepTheirSizeAndTheRestStretchesBetweenUnequalCaps) {
    RefPtr<NinePatchSprite> patch = NinePatchSprite::createWithSpriteFrame(plainFrame(), INSETS);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->getContentSize(), Size(W, H));
    EXPECT_EQ(patch->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FLOAT_EQ(patch->getRight(), 10);
    EXPECT_FLOAT_EQ(patch->getTop(), 6);
    auto image = draw(*patch, Size(60, 50));
    testing_support::keepForInspection(*image, "nine patch 60x50");
    // Columns at 60 wide: left cap 0-3, stretched 4-49, right cap 50-59; rows at 50 high: bottom 0-3,
    // stretched 4-43, top 44-49. Probes just inside each border catch misplaced pieces.
    const struct { int x, column; } xs[] = {{2, 0}, {4, 1}, {27, 1}, {49, 1}, {50, 2}, {55, 2}};
    const struct { int y, band; } ys[] = {{1, 2}, {4, 1}, {25, 1}, {43, 1}, {44, 0}, {46, 0}};
    for (const auto& x : xs)
        for (const auto& y : ys) {
            const Color4B got = pixelAt(*image, 10 + x.x, 10 + y.y);
            EXPECT_TRUE(testing_support::closeTo(got, REGION[y.band][x.column]))
                << "at " << x.x << ", " << y.y << ": " << testing_support::describe(got);
        }
    // The transparent rim stays where the caps put it.
    EXPECT_EQ(pixelAt(*image, 10, 30).a, 255) << "cleared to opaque black";
    EXPECT_TRUE(testing_support::closeTo(pixelAt(*image, 10 + 0, 10 + 25), Color4B::BLACK));
    EXPECT_TRUE(testing_support::closeTo(pixelAt(*image, 10 + 58, 10 + 25), Color4B::BLACK));
}

TEST(NinePatchSpriteTest, TrimmedAndRotatedFramesAreCutAsTheWholeUprightPicture) {
    RefPtr<NinePatchSprite> plain = NinePatchSprite::createWithSpriteFrame(plainFrame(), INSETS);
    auto expected = draw(*plain, Size(60, 50));
    const struct {
        const char* name;
        RefPtr<SpriteFrame> frame;
    } cases[] = {{"trimmed", trimmedFrame()}, {"rotated", rotatedFrame()}};
    for (const auto& c : cases) {
        RefPtr<NinePatchSprite> patch = NinePatchSprite::createWithSpriteFrame(c.frame, INSETS);
        ASSERT_TRUE(patch) << c.name;
        auto image = draw(*patch, Size(60, 50));
        testing_support::keepForInspection(*image, std::string("nine patch ") + c.name);
        int wrong = 0;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                wrong += !testing_support::closeTo(pixelAt(*image, x, y), pixelAt(*expected, x, y));
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

TEST(NinePatchSpriteTest, BelowTheCapsTheStretchedPartsShrinkToNothing) {
    RefPtr<NinePatchSprite> patch = NinePatchSprite::createWithSpriteFrame(plainFrame(), INSETS);
    patch->setContentSize(Size(6, 4));
    for (int i = 0; i < NinePatchSprite::PIECES; ++i) {
        engine::Sprite* piece = patch->getPiece(NinePatchSprite::Piece(i));
        EXPECT_GE(piece->getScaleX(), 0) << i;
        EXPECT_GE(piece->getScaleY(), 0) << i;
    }
    EXPECT_FLOAT_EQ(patch->getPiece(NinePatchSprite::CENTER)->getScaleX(), 0);
    EXPECT_FLOAT_EQ(patch->getPiece(NinePatchSprite::CENTER)->getScaleY(), 0);
    EXPECT_EQ(patch->getPiece(NinePatchSprite::TOP_RIGHT)->getPosition(), Vec2(6, 4));
}

TEST(NinePatchSpriteTest, InsetsThatDoNotCutThePictureMakeNoneWithADataError) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        Rect insets;
    } cases[] = {
        {"past the right edge", Rect(4, 3, 21, 10)},    {"past the top", Rect(4, 4, 10, 17)},
        {"left of the picture", Rect(-1, 3, 10, 10)},   {"no centre width", Rect(4, 3, 0, 10)},
        {"negative centre height", Rect(4, 3, 10, -2)}, {"not numbers", Rect(nan, 3, 10, 10)},
    };
    for (const auto& c : cases) {
        testing_support::LogCapture log;
        EXPECT_FALSE(NinePatchSprite::createWithSpriteFrame(plainFrame(), c.insets)) << c.name;
        EXPECT_EQ(log.count("data error"), 1) << c.name;
    }
    testing_support::LogCapture log;
    EXPECT_FALSE(NinePatchSprite::createWithSpriteFrameName("no-card.9.png", INSETS));
    EXPECT_EQ(log.count("no-card.9.png"), 1);
}

}  // namespace
