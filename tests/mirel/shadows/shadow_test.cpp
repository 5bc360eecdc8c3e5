// Shadow sprites, their blur action and the depth-tuned shadow layer, on the real director.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"
#include "mirel/components/paper.hpp"
#include "mirel/shadows/blur.hpp"
#include "mirel/shadows/shadow_layer.hpp"
#include "mirel/shadows/shadow_sprite.hpp"
#include "tests/mirel/mirel_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;
using namespace Mirel::Shadow;
using Piece = ShadowSprite::Piece;

namespace {

// Cut with insets of Rect(8, 8, 8, 8), this 24 x 24 picture gives nine equal pieces of 8 x 8,
// which keeps the expected scales easy to work out.
RefPtr<SpriteFrame> frame24() {
    return SpriteFrame::create(testing_support::solidTexture(24, 24, Color4B::BLACK), Rect(0, 0, 24, 24));
}

class ShadowTest : public mirel_testing::MirelFixture {};

TEST_F(ShadowTest, SpriteLaysItsSlicesRoundAnInnerRectangleShrunkByTheRadius) {
    auto s = ShadowSprite::createWithSpriteFrame(frame24(), Rect(8, 8, 8, 8), 4);
    ASSERT_TRUE(s);
    s->setContentSize(Size(100, 60));
    // The content size is the inner rectangle, not the size asked for: 100 - 4 by 60 - 4. Corners
    // sit on its corners and edge pieces at the middle of its sides, so the bottom piece is at x
    // 96 / 2 = 48.
    EXPECT_EQ(s->getContentSize(), Size(96, 56));
    EXPECT_EQ(s->getPiece(Piece::TOP_RIGHT)->getPosition(), Vec2(96, 56));
    EXPECT_EQ(s->getPiece(Piece::BOTTOM)->getPosition(), Vec2(48, 0));
    EXPECT_FLOAT_EQ(s->getPiece(Piece::TOP)->getScaleX(), 96.0f / 8);
    EXPECT_FLOAT_EQ(s->getPiece(Piece::LEFT)->getScaleY(), 56.0f / 8);

    // Twice the radius: border twice as wide, inner rectangle smaller again.
    s->setBlurRadius(8);
    EXPECT_EQ(s->getContentSize(), Size(92, 52));
    EXPECT_FLOAT_EQ(s->getPiece(Piece::BOTTOM_LEFT)->getScale(), 2);
    EXPECT_FLOAT_EQ(s->getPiece(Piece::TOP)->getScaleY(), 2);
    EXPECT_FLOAT_EQ(s->getPiece(Piece::RIGHT)->getScaleX(), 2);
    EXPECT_FLOAT_EQ(s->getPiece(Piece::CENTER)->getScaleX(), 92.0f / 8);

    // The same radius again lays nothing out.
    s->getPiece(Piece::TOP)->setPosition(-1, -1);
    s->setBlurRadius(8);
    EXPECT_EQ(s->getPiece(Piece::TOP)->getPosition(), Vec2(-1, -1));

    // No larger than the radius: an inner size of 1.
    s->setContentSize(Size(8, 30));
    EXPECT_EQ(s->getContentSize(), Size(1, 22));
}

TEST_F(ShadowTest, SpriteRefusesInsetsThatCannotCutThePicture) {
    testing_support::LogCapture log;
    // Four refusals, each returning null: a middle that ends at 8 + 20 = 28 in a picture 24 wide,
    // a middle of no width, by which the stretch would have to divide, a radius of 0, by which the
    // border scale would have to divide, and a file that cannot be found.
    EXPECT_FALSE(ShadowSprite::createWithSpriteFrame(frame24(), Rect(8, 8, 20, 8), 4));
    EXPECT_FALSE(ShadowSprite::createWithSpriteFrame(frame24(), Rect(8, 8, 0, 8), 4));
    EXPECT_FALSE(ShadowSprite::createWithSpriteFrame(frame24(), Rect(8, 8, 8, 8), 0));
    EXPECT_FALSE(ShadowSprite::createWithFile("no/such.png", Rect(8, 8, 8, 8), 4));
}

TEST_F(ShadowTest, BlurTweensTheRadiusFromNowOrFromAGivenValue) {
    auto s = ShadowSprite::createWithSpriteFrame(frame24(), Rect(8, 8, 8, 8), 4);
    md.scene()->addChild(s);
    // A start of -1 means the sprite's radius at the moment the action starts, here 4. Half way to
    // 10 is 7; the tolerance allows for whole frames not ending exactly on the half second.
    s->runAction(Blur::create(1, -1, 10));
    md.advance(0.5f);
    EXPECT_NEAR(s->getBlurRadius(), 7, 0.2);
    // 1.1 seconds in total passes the end of the action, so the final radius must be the exact
    // target and not the last value before it.
    md.advance(0.6f);
    EXPECT_FLOAT_EQ(s->getBlurRadius(), 10);

    s->runAction(Blur::create(1, 2, 6));
    md.step();
    EXPECT_NEAR(s->getBlurRadius(), 2, 0.1);  // jumped to the start at once

    // The raw pointer belongs to the temporary returned by reverse(), which lives until the end of
    // this statement. The RefPtr takes its own reference before that; splitting the line would
    // leave the pointer dangling.
    auto reversed = RefPtr<Blur>(dynamic_cast<Blur*>(Blur::create(1, 2, 6)->reverse().get()));
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->getFrom(), 6);
    EXPECT_EQ(reversed->getTo(), 2);
}

TEST_F(ShadowTest, ConfigsScaleWithTheDesignWidth) {
    // The factor goes in steps and not in proportion: 640 and 720 share 0.75, and 1136 gets 1.5
    // although 1136 / 960 is about 1.18. At 1136 the first top radius is thus 4 * 1.5 = 6.
    const struct { float width, factor; } cases[] = {{640, 0.75f}, {720, 0.75f}, {960, 1.0f}, {1136, 1.5f}};
    for (const auto& c : cases) {
        const auto top = ShadowLayer::makeConfigs(c.width, true);
        const auto bottom = ShadowLayer::makeConfigs(c.width, false);
        EXPECT_FLOAT_EQ(top[0].blurRadius, 4 * c.factor) << c.width;
        EXPECT_FLOAT_EQ(top[4].offset, 18 * c.factor) << c.width;
        EXPECT_FLOAT_EQ(bottom[3].blurRadius, 12 * c.factor) << c.width;
        EXPECT_FLOAT_EQ(bottom[2].offset, 9 * c.factor) << c.width;
    }
    const auto top = ShadowLayer::makeConfigs(960, true);
    const auto bottom = ShadowLayer::makeConfigs(960, false);
    const int topOpacity[] = {38, 40, 45, 61, 81}, bottomOpacity[] = {51, 56, 61, 63, 76};
    for (int i = 0; i < 5; ++i) {
        // Entry i holds depth i + 1, so depth 5 is read from index 4 in the tests below.
        EXPECT_EQ(top[i].depth, i + 1);
        EXPECT_EQ(top[i].opacity, topOpacity[i]);
        EXPECT_EQ(bottom[i].opacity, bottomOpacity[i]);
    }
}

TEST_F(ShadowTest, LayerClampsItsDepthAndPlacesBothShadows) {
    // Depths are held within 1 to 5 both at creation, where 0 becomes 1, and in setDepth, where 9
    // becomes 5.
    auto layer = ShadowLayer::create(Size(200, 100), 0);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->getDepth(), 1);
    EXPECT_EQ(layer->getPosition(), Vec2(100, 50));
    layer->setDepth(9);
    EXPECT_EQ(layer->getDepth(), 5);
    const auto& top = ShadowLayer::topShadowConfigs()[4];
    const auto& bottom = ShadowLayer::bottomShadowConfigs()[4];
    // Both shadows are centred and then lowered by their offset. With a factor of 1 the top offset
    // at depth 5 is 18, so that shadow's y is 50 - 18 = 32. The configs are read and not written
    // out, because they depend on the design width.
    EXPECT_EQ(layer->getTopShadow()->getPosition(), Vec2(100, 50 - top.offset));
    EXPECT_EQ(layer->getBottomShadow()->getPosition(), Vec2(100, 50 - bottom.offset));
    EXPECT_FLOAT_EQ(layer->getTopShadow()->getBlurRadius(), top.blurRadius);
    EXPECT_EQ(layer->getBottomShadow()->getOpacity(), bottom.opacity);
    EXPECT_GT(layer->getTopShadow()->getLocalZOrder(), layer->getBottomShadow()->getLocalZOrder());

    layer->setContentSize(Size(300, 40));
    EXPECT_EQ(layer->getTopShadow()->getPosition(), Vec2(150, 20 - top.offset));
    // getContentSize would give the inner rectangle, already reduced by the blur radius, so the
    // size passed on is checked through getRequestedSize.
    EXPECT_EQ(layer->getTopShadow()->getRequestedSize(), Size(300, 40));
}

TEST_F(ShadowTest, ChangeDepthAnimatesAndOnlyANewDepthStopsIt) {
    auto layer = ShadowLayer::create(Size(200, 100), 1);
    md.scene()->addChild(layer);
    layer->changeDepth(5, 0.5f);
    // getDepth reports the target as soon as the change begins; only the look of the shadows lags
    // behind.
    EXPECT_EQ(layer->getDepth(), 5);
    md.advance(0.25f);
    const float midway = layer->getTopShadow()->getBlurRadius();
    EXPECT_GT(midway, ShadowLayer::topShadowConfigs()[0].blurRadius);
    EXPECT_LT(midway, ShadowLayer::topShadowConfigs()[4].blurRadius);

    // A setDepth that always applied its values would stop the animation and jump to the end. The
    // single running action shows that the call left it alone.
    layer->setDepth(5);  // the same depth: the animation goes on
    EXPECT_EQ(layer->getTopShadow()->getNumberOfRunningActions(), 1u);
    md.advance(0.3f);
    EXPECT_FLOAT_EQ(layer->getTopShadow()->getBlurRadius(), ShadowLayer::topShadowConfigs()[4].blurRadius);
    EXPECT_EQ(layer->getTopShadow()->getOpacity(), ShadowLayer::topShadowConfigs()[4].opacity);

    layer->changeDepth(1, 1);
    // Stops a tenth of the way from 5 to 1, so the shadows are between two depths when setDepth(3)
    // must cancel the action and apply entry 2 in full.
    md.advance(0.1f);
    layer->setDepth(3);  // a new depth: stopped and applied at once
    EXPECT_EQ(layer->getTopShadow()->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(layer->getTopShadow()->getBlurRadius(), ShadowLayer::topShadowConfigs()[2].blurRadius);
}

TEST_F(ShadowTest, ADeeperCardCastsALargerDarkerShadow) {
    // Two white cards on light grey, depth 1 on the left and 5 on the right.
    auto root = Node::create();
    const int depths[] = {1, 5};
    for (int i = 0; i < 2; ++i) {
        auto card = Mirel::Components::Paper::create(Size(160, 110), true, Color3B::WHITE);
        ASSERT_TRUE(card);
        card->enableShadow(depths[i]);
        // The cards cover x 40 to 200 and 280 to 440, both with y 65 to 175, which leaves 80 of
        // bare ground between them.
        card->setPosition(120 + 240 * i, 120);
        root->addChild(card);
    }
    auto r = testing_support::renderTree(*root, 480, 240, Color4B(236, 236, 236, 255));
    auto image = r->readPixels();
    testing_support::keepForInspection(*image, "mirel_card_shadows");
    // Below each card's bottom edge (y = 65) the shadow darkens the ground; more under the deeper card.
    const Color4B low = testing_support::pixelAt(*image, 120, 60), high = testing_support::pixelAt(*image, 360, 60);
    EXPECT_LT(low.r, 236) << testing_support::describe(low);
    EXPECT_LT(high.r, low.r) << testing_support::describe(high);
    // Far from the cards the ground is untouched; the cards themselves stay white.
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 240, 230), Color4B(236, 236, 236, 255)));
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 120, 120), Color4B::WHITE));
}

}  // namespace
