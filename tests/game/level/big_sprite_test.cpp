/*
 * Checks how BigSprite lays out a grid of numbered picture files as child nodes, and when it
 * refuses to build one. The fixture's four pieces differ in size and colour, so a wrong layout
 * shows both in the child positions and in the rendered pixels.
 */
#include "game/level/big_sprite.hpp"

#include <gtest/gtest.h>

#include "engine/scene/sprite.hpp"
#include "tests/game/components/render/render_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::Color4B;
using engine::RefPtr;
using engine::Vec2;

const Color4B RED(255, 0, 0, 255), GREEN(0, 255, 0, 255), BLUE(0, 0, 255, 255), WHITE(255, 255, 255, 255);

class BigSpriteTest : public render_test::RenderFixture {
protected:
    // Pieces numbered from the top-left: a top row of 30 x 20 and 50 x 20, a bottom row of 30 x 10 and
    // 40 x 10 (so the rows differ in width and height).
    void SetUp() override {
        RenderFixture::SetUp();
        picture("bg/sky1.png", 30, 20, RED);
        picture("bg/sky2.png", 50, 20, GREEN);
        picture("bg/sky3.png", 30, 10, BLUE);
        picture("bg/sky4.png", 40, 10, WHITE);
    }
};

TEST_F(BigSpriteTest, TwoByTwoPiecesFromTheBottomRowUp) {
    RefPtr<BigSprite> picture = BigSprite::create("bg/sky", 2, 2);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getContentSize(), engine::Size(80, 30)) << "the widest row, the sum of row heights";
    EXPECT_EQ(picture->getAnchorPoint(), Vec2(0.5f, 0.5f));
    ASSERT_EQ(picture->getChildrenCount(), 4u);
    // y grows upwards: the top row starts at 10, the height of the bottom row. The second piece of
    // each row starts at 30, the width of the first.
    const Vec2 expected[] = {{0, 10}, {30, 10}, {0, 0}, {30, 0}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(picture->getChildren()[i]->getPosition(), expected[i]) << "piece " << i + 1;
        EXPECT_EQ(picture->getChildren()[i]->getAnchorPoint(), Vec2(0, 0));
    }

    // Drawn at its middle, each piece shows where it belongs.
    RefPtr<engine::Node> root = engine::Node::create();
    // With the anchor in the middle, this puts the 80 x 30 picture exactly over the 80 x 30
    // canvas.
    picture->setPosition(40, 15);
    root->addChild(picture);
    RefPtr<engine::Image> image = testing_support::renderTree(*root, 80, 30)->readPixels();
    ASSERT_NE(image, nullptr);
    testing_support::keepForInspection(*image, "big_sprite_2x2");
    // The last probe, at x 75, lies beyond the bottom row's 30 + 40 = 70 pixels, so the background
    // shows there.
    struct Probe {
        int x, y;
        Color4B color;
    } probes[] = {{5, 25, RED}, {75, 25, GREEN}, {5, 5, BLUE}, {65, 5, WHITE}, {75, 5, Color4B::BLACK}};
    for (const Probe& p : probes) {
        const Color4B got = testing_support::pixelAt(*image, p.x, p.y);
        EXPECT_TRUE(testing_support::closeTo(got, p.color))
            << p.x << "," << p.y << ": " << testing_support::describe(got);
    }
}

TEST_F(BigSpriteTest, CountFormUsesTheWholeSquareRoot) {
    // The root is rounded down: 4, 5 and 8 all give 2, a 2 x 2 grid, and the pieces beyond the
    // fourth are not asked for.
    for (int count : {4, 5, 8}) {
        RefPtr<BigSprite> picture = BigSprite::create("bg/sky", count);
        ASSERT_NE(picture, nullptr) << count;
        EXPECT_EQ(picture->getChildrenCount(), 4u) << count;
    }
    RefPtr<BigSprite> one = BigSprite::create("bg/sky", 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getContentSize(), engine::Size(30, 20));
}

TEST_F(BigSpriteTest, AMissingPieceOrAnEmptyGridFails) {
    testing_support::LogCapture log;
    // Six pieces are needed and four exist, so the fifth is the first one missing and the one
    // named in the log.
    EXPECT_EQ(BigSprite::create("bg/sky", 3, 2), nullptr);
    EXPECT_TRUE(log.contains("bg/sky5.png"));
    EXPECT_EQ(BigSprite::create("bg/none", 1, 1), nullptr);
    // The sizes have to be checked one by one: -1 x -1 has the positive product 1, and 100000 x
    // 100000 is ten thousand million, more than a 32-bit int holds.
    for (auto [columns, rows] : {std::pair{0, 1}, {1, 0}, {-1, -1}, {100000, 100000}})
        EXPECT_EQ(BigSprite::create("bg/sky", columns, rows), nullptr) << columns << " x " << rows;
    EXPECT_EQ(BigSprite::create("bg/sky", 0), nullptr);
    EXPECT_EQ(BigSprite::create("bg/sky", -9), nullptr);
}

}  // namespace
