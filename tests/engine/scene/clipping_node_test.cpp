/*
 * Renders clipping nodes over a blue 100 x 100 background and probes pixels to see where their red
 * content shows. Stencil tests cover the alpha threshold, inversion, transparent shapes and
 * nesting; the scissor test covers clipping to a node's content box and also reads the recorded
 * renderer commands. Most probes rest on one stencil, a square from 30 to 70 with its seam at x =
 * 50. The last test follows the running state of a stencil as its node enters, swaps stencils and
 * exits.
 */
#include "engine/scene/clipping_node.hpp"

#include <gtest/gtest.h>

#include "engine/render/recording_renderer.hpp"
#include "engine/scene/draw_node.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;
using testing_support::closeTo;
using testing_support::describe;
using testing_support::pixelAt;

namespace {

const Color4B RED = Color4B::RED, BLUE(0, 0, 255, 255);

// A 40 x 40 stencil at (50, 50): its left half opaque, its right half faint (alpha 60).
RefPtr<Sprite> halfFaintStencil() {
    // Four bytes per pixel, all 255 at first; offset 3 is alpha, lowered to 60 for columns 20 to
    // 39. That is about 0.24 of full, between the thresholds 0.1 and 0.5 used below, so those two
    // treat the right half differently.
    std::vector<uint8_t> px(40 * 40 * 4, 255);
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x) px[(y * 40 + x) * 4 + 3] = 60;
    auto s = Sprite::createWithTexture(Texture2D::createWithPixels(40, 40, std::move(px)));
    s->setPosition(50, 50);
    return s;
}

// A clipping node over the whole 100 x 100 target with red content, on a blue background.
RefPtr<Image> renderClipped(const RefPtr<ClippingNode>& clip, const std::string& keepAs) {
    // The clip node's own child is the red layer, which would fill the target if nothing were
    // clipped; blue therefore means clipped away.
    auto root = Node::create();
    root->addChild(clip);
    clip->addChild(LayerColor::create(RED, 100, 100));
    auto img = testing_support::renderTree(*root, 100, 100, BLUE)->readPixels();
    testing_support::keepForInspection(*img, keepAs);
    return img;
}

}  // namespace

TEST(ClippingNodeTest, StencilShapeThresholdAndInversion) {
    // A threshold of 1 takes the whole shape whatever its alpha. Below 1, a pixel counts if its
    // alpha exceeds the threshold: 60 / 255 fails 0.5 but passes 0.1. Inversion swaps the result,
    // so with 0.5 the faint half joins the outside and shows red.
    struct Case {
        const char* name;
        float threshold;
        bool inverted;
        Color4B opaqueHalf, faintHalf, outside;
    } cases[] = {
        {"whole shape", 1, false, RED, RED, BLUE},
        {"alpha above threshold", 0.5f, false, RED, BLUE, BLUE},
        {"low threshold takes the faint half", 0.1f, false, RED, RED, BLUE},
        {"inverted", 1, true, BLUE, BLUE, RED},
        {"inverted with threshold", 0.5f, true, BLUE, RED, RED},
    };
    for (const Case& c : cases) {
        auto clip = ClippingNode::create(halfFaintStencil());
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        auto img = renderClipped(clip, std::string("clip_") + c.name);
        EXPECT_TRUE(closeTo(pixelAt(*img, 40, 50), c.opaqueHalf)) << c.name << describe(pixelAt(*img, 40, 50));
        EXPECT_TRUE(closeTo(pixelAt(*img, 60, 50), c.faintHalf)) << c.name << describe(pixelAt(*img, 60, 50));
        EXPECT_TRUE(closeTo(pixelAt(*img, 10, 10), c.outside)) << c.name;
        EXPECT_TRUE(closeTo(pixelAt(*img, 90, 50), c.outside)) << c.name;
    }
}

TEST(ClippingNodeTest, AShapeStencilCountsEvenWhereItIsTransparent) {
    // The two kinds of stencil, a sprite with opacity 0 and a drawn rectangle with alpha 0, both
    // cover 30 to 70, so the same probes serve them. No threshold is set, so the shape alone
    // decides.
    for (bool triangles : {false, true}) {
        RefPtr<Node> stencil;
        if (triangles) {
            auto d = DrawNode::create();
            d->drawSolidRect(Vec2(30, 30), Vec2(70, 70), Color4F(1, 1, 1, 0));
            stencil = d;
        } else {
            auto s = halfFaintStencil();
            s->setOpacity(0);
            stencil = s;
        }
        auto img = renderClipped(ClippingNode::create(stencil), "clip_transparent_shape");
        EXPECT_TRUE(closeTo(pixelAt(*img, 50, 50), RED)) << triangles;
        EXPECT_TRUE(closeTo(pixelAt(*img, 10, 10), BLUE)) << triangles;
    }
}

TEST(ClippingNodeTest, ClippingEndsWithTheNodeAndNestsAsIntersection) {
    auto root = Node::create();
    auto outer = ClippingNode::create(halfFaintStencil());  // 30..70 square
    auto innerStencil = Sprite::create();
    innerStencil->setTextureRect(Rect(0, 0, 100, 10));  // a band 45..55 high
    innerStencil->setPosition(50, 50);
    // The band is 100 wide, so the outer square limits x to 30..70 while the band limits y to
    // 45..55. Red may show only in that overlap.
    auto inner = ClippingNode::create(innerStencil);
    inner->addChild(LayerColor::create(RED, 100, 100));
    outer->addChild(inner);
    root->addChild(outer);
    // Drawn after the clipping node: not clipped at all.
    auto after = Sprite::create();
    after->setTextureRect(Rect(0, 0, 10, 10));
    after->setColor(Color3B(0, 255, 0));
    after->setPosition(90, 90);
    root->addChild(after);

    auto img = testing_support::renderTree(*root, 100, 100, BLUE)->readPixels();
    testing_support::keepForInspection(*img, "clip_nested");
    EXPECT_TRUE(closeTo(pixelAt(*img, 50, 50), RED));
    EXPECT_TRUE(closeTo(pixelAt(*img, 50, 60), BLUE));  // inside outer, outside the band
    EXPECT_TRUE(closeTo(pixelAt(*img, 20, 50), BLUE));  // inside the band, outside outer
    EXPECT_TRUE(closeTo(pixelAt(*img, 90, 90), Color4B(0, 255, 0, 255)));
}

TEST(ClippingNodeTest, ScissorIntersectsTheEnclosingOneAndIsRestored) {
    auto root = Node::create();
    // No stencil is given: the clip region is the node's content box at its position.
    auto outer = ClippingNode::create();
    outer->setScissorEnabled(true);
    outer->setContentSize(Size(60, 60));  // 0..60
    auto inner = ClippingNode::create();
    inner->setScissorEnabled(true);
    inner->setContentSize(Size(60, 60));
    inner->setPosition(30, 30);  // 30..90, so 30..60 once intersected
    inner->addChild(LayerColor::create(RED, 100, 100));
    outer->addChild(inner);
    // It covers 0..10, outside the inner box, so it would vanish if the inner scissor were still
    // in force after its node.
    auto afterInner = LayerColor::create(Color4B(0, 255, 0, 255), 10, 10);  // still inside outer only
    outer->addChild(afterInner);
    root->addChild(outer);
    auto afterAll = LayerColor::create(Color4B::WHITE, 10, 10);
    // Placed outside both boxes, so it shows only if the outer scissor has been lifted too.
    afterAll->setPosition(85, 85);
    root->addChild(afterAll);

    auto img = testing_support::renderTree(*root, 100, 100, BLUE)->readPixels();
    testing_support::keepForInspection(*img, "clip_scissor");
    EXPECT_TRUE(closeTo(pixelAt(*img, 45, 45), RED));
    EXPECT_TRUE(closeTo(pixelAt(*img, 70, 70), BLUE));  // inside inner's own box, outside outer's
    EXPECT_TRUE(closeTo(pixelAt(*img, 20, 45), BLUE));
    EXPECT_TRUE(closeTo(pixelAt(*img, 5, 5), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(closeTo(pixelAt(*img, 90, 90), Color4B::WHITE));

    // The commands bracket the children.
    RecordingRenderer rec;
    root->visit(rec, VisitState{});
    using K = RecordingRenderer::Entry::Kind;
    // Indices up to 5 are read below, so a shorter list must stop the test here.
    ASSERT_GE(rec.entries().size(), 6u);
    EXPECT_EQ(rec.entries()[0].kind, K::PUSH_SCISSOR);
    EXPECT_EQ(rec.entries()[0].scissor, Rect(0, 0, 60, 60));
    EXPECT_EQ(rec.entries()[1].kind, K::PUSH_SCISSOR);
    // The recorded rectangle is the inner node's full box, not yet cut to 30..60; intersecting it
    // is left to the renderer. Entries 2 and 4, between the pushes and pops, are the red layer and
    // the small green one.
    EXPECT_EQ(rec.entries()[1].scissor, Rect(30, 30, 60, 60));
    EXPECT_EQ(rec.entries()[3].kind, K::POP_SCISSOR);
    EXPECT_EQ(rec.entries()[5].kind, K::POP_SCISSOR);
}

TEST(ClippingNodeTest, TheStencilRunsWithTheNode) {
    auto scene = Scene::create();
    auto stencil = Node::create();
    auto clip = ClippingNode::create(stencil);
    scene->addChild(clip);
    EXPECT_FALSE(stencil->isRunning());
    scene->onEnter();
    EXPECT_TRUE(stencil->isRunning());
    auto replacement = Node::create();
    // Swapping the stencil on a running node must stop the old one and start the new one. The
    // local pointer keeps the old stencil alive, so its state can still be asked.
    clip->setStencil(replacement);
    EXPECT_FALSE(stencil->isRunning());
    EXPECT_TRUE(replacement->isRunning());
    scene->onExit();
    EXPECT_FALSE(replacement->isRunning());
}
