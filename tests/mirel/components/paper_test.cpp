// Paper cards, their clip rectangles and the card picture chosen by screen density.
#include "mirel/components/paper.hpp"

#include <gtest/gtest.h>

#include "engine/platform/device.hpp"
#include "lirana/ui_utils.hpp"
#include "mirel/components/helpers/batched_nine_patch_sprite.hpp"
#include "mirel/components/helpers/normal_rectangle.hpp"
#include "mirel/components/helpers/rounded_rectangle.hpp"
#include "tests/mirel/mirel_fixture.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;
using namespace Mirel::Components;
using testing_support::pixelAt;

namespace {

// Tests here change the device density freely, because the fixture's TearDown puts the default
// back.
class PaperTest : public mirel_testing::MirelFixture {};

// Each row gives a density, the picture expected for it and that picture's insets. The rows fix
// low up to 120, medium from 160 to 180 and high at 320, but not where between them the choice
// switches.
TEST_F(PaperTest, CardPictureFollowsTheScreenDensity) {
    const struct {
        int dpi;
        const char* file;
        Rect insets;
    } cases[] = {{100, Paper::CARD_LOW_FILENAME, Rect(2, 2, 4, 4)},
                 {120, Paper::CARD_LOW_FILENAME, Rect(2, 2, 4, 4)},
                 {160, Paper::CARD_MEDIUM_FILENAME, Rect(3, 3, 10, 10)},
                 {180, Paper::CARD_MEDIUM_FILENAME, Rect(3, 3, 10, 10)},
                 {320, Paper::CARD_HIGH_FILENAME, Rect(4, 4, 8, 8)}};
    for (const auto& c : cases) {
        Device::setDPI(c.dpi);
        Rect insets;
        // insets is an output: the call fills it to match the frame it returns. Frame and insets
        // must be used as a pair, since each picture has its own cap size.
        auto frame = Paper::getRoundedNinePatchFrame(insets);
        EXPECT_EQ(frame, SpriteFrameCache::getInstance().getSpriteFrameByName(c.file)) << c.dpi;
        EXPECT_EQ(insets, c.insets) << c.dpi;
        // The picture must fit its insets with caps of the same size on both sides.
        ASSERT_TRUE(frame);
        // The origin is the cap and the size is the stretching middle, so the widths are 2 + 4 + 2
        // = 8 for low, 3 + 10 + 3 = 16 for medium and 4 + 8 + 4 = 16 for high.
        EXPECT_EQ(frame->getOriginalSize().width, 2 * c.insets.origin.x + c.insets.size.width) << c.file;
        EXPECT_TRUE(Paper::create(Size(50, 50), true, Color3B::WHITE)) << c.dpi;
    }
}

TEST_F(PaperTest, SizeReachesClipBackgroundAndShadow) {
    for (bool rounded : {false, true}) {
        auto paper = Paper::create(Size(200, 120), rounded, Color3B(10, 20, 30));
        ASSERT_TRUE(paper);
        auto* clip = paper->getClipRectangle();
        // The rounded flag picks the class of the clip rectangle, so the test asks for the
        // concrete type; exactly one of the two casts must succeed.
        EXPECT_EQ(rounded, dynamic_cast<Helpers::RoundedRectangle*>(clip) != nullptr);
        EXPECT_EQ(!rounded, dynamic_cast<Helpers::NormalRectangle*>(clip) != nullptr);
        EXPECT_EQ(paper->getBackground()->getColor(), Color3B(10, 20, 30));
        EXPECT_FALSE(paper->isShadowEnabled());
        EXPECT_EQ(paper->getShadowDepth(), 0);
        paper->setShadowDepth(3);  // nothing without a shadow
        paper->enableShadow(2);
        paper->enableShadow(4);  // keeps the first
        // A depth of 2 proves both points at once: the earlier 3 was not stored for later, and the
        // second enableShadow did not replace the first.
        EXPECT_EQ(paper->getShadowDepth(), 2);
        // Depths above 5 are cut to 5.
        paper->setShadowDepth(7);
        EXPECT_EQ(paper->getShadowDepth(), 5);

        // Clip, background and shadow must follow a resize made after creation. Clip and shadow
        // are also moved to the new middle, (300 / 2, 80 / 2) = (150, 40).
        paper->setContentSize(Size(300, 80));
        EXPECT_EQ(clip->getContentSize(), Size(300, 80));
        EXPECT_EQ(clip->getPosition(), Vec2(150, 40));
        EXPECT_EQ(paper->getBackground()->getContentSize(), Size(300, 80));
        EXPECT_EQ(paper->getShadow()->getContentSize(), Size(300, 80));
        EXPECT_EQ(paper->getShadow()->getPosition(), Vec2(150, 40));
        paper->disableShadow();
        EXPECT_FALSE(paper->isShadowEnabled());
        // A shadow left behind as a child, even a hidden one, would raise this count.
        EXPECT_EQ(paper->getChildrenCount(), 2u);
    }
}

// A red square covering the whole paper, put on it, over a black ground.
std::unique_ptr<SoftwareRenderer> renderPaperWithRed(bool rounded, float scale) {
    auto root = Node::create();
    auto paper = Paper::create(Size(100, 60), rounded, Color3B::WHITE);
    paper->setPosition(100, 50);
    paper->setScale(scale);
    // Centred on a 100 x 60 paper, the 140 x 100 square sticks out 20 on every side, so red beyond
    // the paper means that the clip failed.
    auto red = Lirana::UIUtils::createRectangle(140, 100, Color3B::RED);
    red->setPosition(50, 30);
    // Added to the clip rectangle and not to the paper, because it is the clip rectangle that cuts
    // its children.
    paper->getClipRectangle()->addChild(red);
    root->addChild(paper);
    return testing_support::renderTree(*root, 200, 100);
}

TEST_F(PaperTest, ContentIsClippedToThePapersShape) {
    Device::setDPI(320);  // the high card's round corners are 4 pixels
    auto square = renderPaperWithRed(false, 2)->readPixels();
    // Scaled twice about its centre: 200 x 120 wide, cut to the target; the parent's scale counts.
    EXPECT_EQ(pixelAt(*square, 1, 50).r, 255);
    // At half scale the paper spans x 75 to 125, while unclipped red would span 65 to 135. The
    // sample at 70 lies between the two, so it is black only if the clip follows the scale.
    auto small = renderPaperWithRed(false, 0.5f)->readPixels();
    EXPECT_EQ(pixelAt(*small, 100, 50).r, 255);
    EXPECT_EQ(pixelAt(*small, 70, 50).r, 0);  // outside 25 .. 75 wide: clipped
    // At scale 1 the paper covers x 50 to 150 and y 20 to 80. The corner pixel may be partly
    // covered, hence a limit of 128 and not an exact 0.
    auto round = renderPaperWithRed(true, 1)->readPixels();
    testing_support::keepForInspection(*round, "mirel_rounded_clip");
    EXPECT_EQ(pixelAt(*round, 100, 50).r, 255);
    EXPECT_EQ(pixelAt(*round, 51, 50).r, 255);  // the straight edge
    EXPECT_LT(pixelAt(*round, 50, 20).r, 128);  // the rounded corner
    EXPECT_EQ(pixelAt(*round, 40, 50).r, 0);    // outside
}

TEST_F(PaperTest, BatchedNinePatchKeepsCornersAndStretchesTheRest) {
    auto frame = SpriteFrame::create(testing_support::solidTexture(24, 24, Color4B::WHITE), Rect(0, 0, 24, 24));
    // Right and top caps are what the insets leave of the 24 x 24 picture: 24 - 4 - 12 = 8 and 24
    // - 6 - 10 = 8.
    auto s = Helpers::BatchedNinePatchSprite::createWithSpriteFrame(frame, Rect(4, 6, 12, 10));
    ASSERT_TRUE(s);
    using P = Helpers::BatchedNinePatchSprite::Piece;
    s->setContentSize(Size(100, 50));
    // Left 4, right 8, bottom 6, top 8.
    EXPECT_EQ(s->getPiece(P::TOP_RIGHT)->getPosition(), Vec2(92, 42));
    EXPECT_EQ(s->getPiece(P::TOP_RIGHT)->getScale(), 1);
    EXPECT_FLOAT_EQ(s->getPiece(P::TOP)->getScaleX(), 88.0f / 12);
    EXPECT_FLOAT_EQ(s->getPiece(P::LEFT)->getScaleY(), 36.0f / 10);
    EXPECT_EQ(s->getPiece(P::CENTER)->getPosition(), Vec2(4, 6));
    s->setContentSize(Size(5, 5));  // below the caps: the stretching parts vanish
    // 5 - 4 - 8 is negative, and a negative scale would mirror the piece, so it stops at 0.
    EXPECT_EQ(s->getPiece(P::CENTER)->getScaleX(), 0);
    // 20 + 12 = 32 runs past the picture's 24, so creation returns null.
    EXPECT_FALSE(Helpers::BatchedNinePatchSprite::createWithSpriteFrame(frame, Rect(20, 6, 12, 10)));
}

}  // namespace
