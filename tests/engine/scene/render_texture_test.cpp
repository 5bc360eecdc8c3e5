/*
 * Draws node trees into an off-screen picture, then checks its pixels, its saved PNG and how it
 * looks when placed in a scene as a node; the shape-drawing node is checked the same way. Colours
 * are sampled at chosen points and mostly compared with a tolerance. Saving goes through the
 * process-wide file utilities, whose writable directory is set to a temporary folder for each
 * test.
 */
#include "engine/scene/render_texture.hpp"

#include <gtest/gtest.h>

#include "engine/assets/file_utils.hpp"
#include "engine/scene/draw_node.hpp"
#include "engine/scene/scene.hpp"
#include "tests/support/render_probe.hpp"
#include "tests/support/temp_dir.hpp"

using namespace engine;
using testing_support::closeTo;
using testing_support::describe;
using testing_support::pixelAt;

class RenderTextureTest : public testing::Test {
protected:
    void SetUp() override { FileUtils::getInstance().setWritablePath(dir.path()); }
    // Drops the instance along with its writable path, which would otherwise carry this test's
    // folder into the next test.
    void TearDown() override { FileUtils::freeInstance(); }
    testing_support::TempDir dir;
};

TEST_F(RenderTextureTest, DrawsASubtreeWithAlphaAndSavesItAsPng) {
    auto rt = RenderTexture::create(64, 32);
    ASSERT_TRUE(rt);
    auto subtree = Node::create();
    auto red = Sprite::create();
    // Without a texture the rect gives the sprite its size, and it draws as a plain 16 x 16 block
    // of its colour.
    red->setTextureRect(Rect(0, 0, 16, 16));
    red->setColor(Color3B(255, 0, 0));
    red->setPosition(8, 8);  // bottom-left corner of the picture
    auto faint = Sprite::create();
    faint->setTextureRect(Rect(0, 0, 16, 16));
    faint->setOpacity(128);
    faint->setPosition(40, 24);
    subtree->addChild(red);
    subtree->addChild(faint);
    rt->render(*subtree);

    auto img = rt->newImage();
    EXPECT_TRUE(closeTo(pixelAt(*img, 4, 4), Color4B::RED));
    // White at half opacity reads back as full white with alpha 128, so the picture holds straight
    // alpha; premultiplied, it would be (128, 128, 128, 128).
    EXPECT_TRUE(closeTo(pixelAt(*img, 40, 24), Color4B(255, 255, 255, 128), 2)) << describe(pixelAt(*img, 40, 24));
    EXPECT_EQ(pixelAt(*img, 60, 4), Color4B::TRANSPARENT);

    std::vector<std::pair<bool, std::string>> heard;
    auto record = [&](bool ok, const std::string& path) { heard.emplace_back(ok, path); };
    ASSERT_TRUE(rt->saveToFile("shots/card.png", record));
    // The completion has already run by the time saveToFile returns, so no waiting is needed here.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].first);
    EXPECT_EQ(heard[0].second, dir.file("shots/card.png"));
    auto back = Image::create();
    ASSERT_TRUE(back->initWithImageFile(dir.file("shots/card.png")));
    // PNG is lossless, so the bytes must match exactly, including those of half-transparent
    // pixels.
    EXPECT_EQ(back->getData(), img->getData());

    // Names from outside the writable directory are refused, and the completion says so.
    EXPECT_FALSE(rt->saveToFile("../escape.png", record));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_FALSE(heard[1].first);
}

TEST_F(RenderTextureTest, ItsSpriteShowsThePictureInAScene) {
    auto rt = RenderTexture::create(20, 20);
    auto shapes = DrawNode::create();
    // Covers the left half of the 20 x 20 picture; the right half keeps the blue it is cleared to.
    shapes->drawSolidRect(Vec2(0, 0), Vec2(10, 20), Color4F(0, 1, 0, 1));
    rt->render(*shapes, Color4B(0, 0, 255, 255));
    // The position is the picture's bottom-left corner: it covers 40 to 60 both ways, green up to
    // x = 50 and blue beyond.
    rt->setPosition(40, 40);
    auto root = Node::create();
    root->addChild(rt);
    auto img = testing_support::renderTree(*root, 100, 100)->readPixels();
    testing_support::keepForInspection(*img, "render_texture_in_scene");
    EXPECT_TRUE(closeTo(pixelAt(*img, 45, 50), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(closeTo(pixelAt(*img, 55, 50), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(closeTo(pixelAt(*img, 30, 50), Color4B::BLACK));

    // Drawing again updates what the sprite shows.
    rt->render(*shapes, Color4B::WHITE);
    // The node was not added again; this point shows the clear colour, so it goes from blue to
    // white.
    img = testing_support::renderTree(*root, 100, 100)->readPixels();
    EXPECT_TRUE(closeTo(pixelAt(*img, 55, 50), Color4B::WHITE));
}

TEST(DrawNodeTest, DotsSegmentsRectanglesAndPolygons) {
    auto d = DrawNode::create();
    const Color4F green(0, 1, 0, 1), red(1, 0, 0, 1), white(1, 1, 1, 1);
    d->drawDot(Vec2(20, 20), 8, green);
    d->drawSegment(Vec2(40, 10), Vec2(90, 10), 3, red);
    d->drawRect(Vec2(10, 50), Vec2(40, 90), white);
    d->drawPolygon({Vec2(60, 50), Vec2(90, 50), Vec2(90, 90), Vec2(60, 90)}, Color4F(0, 0, 1, 1), 2, red);
    auto root = Node::create();
    root->addChild(d);
    auto img = testing_support::renderTree(*root, 100, 100)->readPixels();
    testing_support::keepForInspection(*img, "draw_node");
    EXPECT_TRUE(closeTo(pixelAt(*img, 20, 20), Color4B(0, 255, 0, 255)));
    // 10 above the centre, while the radius is 8.
    EXPECT_TRUE(closeTo(pixelAt(*img, 20, 30), Color4B::BLACK));  // outside the dot
    EXPECT_TRUE(closeTo(pixelAt(*img, 65, 10), Color4B::RED));
    EXPECT_TRUE(closeTo(pixelAt(*img, 65, 15), Color4B::BLACK));
    // The outline's 1-unit edge straddles the pixel boundary at x = 10.
    EXPECT_TRUE(closeTo(pixelAt(*img, 9, 70), Color4B::WHITE) || closeTo(pixelAt(*img, 10, 70), Color4B::WHITE));
    EXPECT_TRUE(closeTo(pixelAt(*img, 25, 70), Color4B::BLACK));  // outline inside stays empty
    EXPECT_TRUE(closeTo(pixelAt(*img, 75, 70), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(closeTo(pixelAt(*img, 60, 70), Color4B::RED));  // border

    // Brings the triangle count to 0, so that anything the next two calls add would show.
    d->clear();
    EXPECT_EQ(d->getTriangleCount(), 0u);
    // NaN makes ordered comparisons false, so a check such as radius <= 0 alone would let it
    // through.
    d->drawDot(Vec2(1, 1), NAN, green);  // nonsense sizes draw nothing
    d->drawSegment(Vec2(0, 0), Vec2(NAN, 1), 2, green);
    EXPECT_EQ(d->getTriangleCount(), 0u);
}
