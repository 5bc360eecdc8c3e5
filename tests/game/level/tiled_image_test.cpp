/*
 * Checks an image that repeats one picture in a row or a column, with a tile count worked out from
 * a length and a unit. The tests use a 10 by 6 pixel picture made in SetUp, look at the child
 * nodes and the content size, and render one row to compare pixels. They also fix what happens
 * with odd lengths, huge lengths and a picture that is not there.
 */
#include "game/level/tiled_image.hpp"

#include <gtest/gtest.h>

#include "engine/actions/action_interval.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/game/components/render/render_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::Color4B;
using engine::RefPtr;
using engine::Vec2;

class TiledImageTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        picture("plank.png", 10, 6, Color4B(255, 0, 0, 255));
    }
};

TEST_F(TiledImageTest, TilesRunRightwardOrUpwardFromTheMiddleOfTheFirst) {
    RefPtr<TiledImage> row = TiledImage::create("plank.png", 3, 1, false, 0);
    ASSERT_EQ(row->getTileCount(), 3);
    // Tiles are placed by their middle, 10 pixels apart: x = 5, 15 and 25, with y at half the
    // height.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(row->getChildren()[k]->getPosition(), Vec2(5 + 10.0f * k, 3));
    EXPECT_EQ(row->getContentSize(), engine::Size(30, 6));
    EXPECT_EQ(row->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(row->isIgnoreAnchorPointForPosition());
    EXPECT_TRUE(row->isCascadeOpacityEnabled());
    EXPECT_NE(row->getTexture(), nullptr);

    // Length 6 with unit 2 gives three tiles. The rotation turns each tile in place but changes
    // neither spacing nor total size: the step stays at the unrotated height of 6, and the size is
    // 10 by 18.
    RefPtr<TiledImage> column = TiledImage::create("plank.png", 6, 2, true, 90, engine::RotateBy::create(1, 30));
    ASSERT_EQ(column->getTileCount(), 3);
    for (int k = 0; k < 3; ++k) {
        engine::Node* tile = column->getChildren()[k].get();
        EXPECT_EQ(tile->getPosition(), Vec2(5, 3 + 6.0f * k));
        EXPECT_FLOAT_EQ(tile->getRotation(), 90);
        EXPECT_EQ(tile->getNumberOfRunningActions(), 1u) << "each tile runs its own copy";
    }
    EXPECT_EQ(column->getContentSize(), engine::Size(10, 18));

    // Drawn at its middle, the row covers exactly its 30 pixels.
    RefPtr<engine::Node> root = engine::Node::create();
    // The anchor is the middle, so at (15, 3) the row covers x 0 to 30. Pixels 1 and 28 are inside
    // it and 32 is just outside.
    row->setPosition(15, 3);
    root->addChild(row);
    RefPtr<engine::Image> image = testing_support::renderTree(*root, 40, 8)->readPixels();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 1, 2), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 28, 4), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 32, 2), Color4B::BLACK));
}

TEST_F(TiledImageTest, CountsAreBoundedWhateverTheLength) {
    struct Case {
        int length, unit, tiles;
    };
    // The quotient is rounded down and kept between 1 and MAX_TILES, so 5 / 2 gives 2 and 1 / 3
    // gives 1. A unit of zero or less counts as 1, which avoids a division by zero: 4 / 0 gives 4.
    const Case cases[] = {{5, 2, 2}, {1, 3, 1},  {0, 1, 1}, {-7, 1, 1},
                          {4, 0, 4}, {4, -1, 4}, {1, 0, 1}, {2000000000, 1, TiledImage::MAX_TILES}};
    for (const Case& c : cases)
        EXPECT_EQ(TiledImage::tileCount(c.length, c.unit), c.tiles) << c.length << "/" << c.unit;

    testing_support::LogCapture log;
    EXPECT_EQ(TiledImage::create("plank.png", 100000, 1, false, 0)->getTileCount(), TiledImage::MAX_TILES);
    EXPECT_EQ(log.count("4096"), 1);
    RefPtr<TiledImage> unknown = TiledImage::create("nowhere.png", 3, 1, false, 0);
    // A missing picture still yields an object, so callers get an empty image of size 0 and a log
    // line instead of null.
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getTileCount(), 0);
    EXPECT_EQ(unknown->getContentSize(), engine::Size(0, 0));
    EXPECT_TRUE(log.contains("nowhere.png"));
}

}  // namespace
