// Ripples, ink buttons and raised buttons under injected touches on the real director.
#include "mirel/components/ink_button.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "mirel/components/helpers/mover_button.hpp"
#include "mirel/components/raised_button.hpp"
#include "tests/mirel/mirel_fixture.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;
using namespace Mirel::Components;
using Lirana::TouchPhase;

namespace {

// Has no red, so ink over white paper lowers the red channel; the picture test at the end compares
// exactly that.
constexpr Color3B INK{0, 102, 204};

// Buttons are driven by injected touches, and their callback appends each phase to a list, so a
// test can compare a whole gesture in order. Tests that need only the ripple build an InkPaper and
// call it directly.
class InkButtonTest : public mirel_testing::MirelFixture {
protected:
    // A 200 x 100 flat button centred at (480, 320).
    RefPtr<InkButton> place(InkButton::CreateParams p = {}) {
        // The default size is filled in only when the caller gave neither a size nor a horizontal
        // padding. With a positive paddingX the button is measured from its label instead.
        if (p.size == Size::ZERO && p.paddingX <= 0) p.size = Size(200, 100);
        if (p.text.empty()) p.text = "Press";
        p.textColor = INK;
        p.paperColor = Color3B::WHITE;
        auto b = InkButton::create(p, [this](InkButton*, const Vec2&, TouchPhase phase) { phases.push_back(phase); });
        // An EXPECT rather than an ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_TRUE(b);
        b->setPosition(480, 320);
        md.scene()->addChild(b);
        b->setTouchEnabled(true);
        return b;
    }
    std::vector<TouchPhase> phases;
    testing_support::InputInjector input;
};

// The scaled circle starts with a diameter of half the shorter side (50 for 200 x 100, 30 for 60 x
// 80) and ends with the diagonal, about 223.6 for 200 x 100. Centred on the paper, a circle of
// that diameter just reaches all four corners.
TEST_F(InkButtonTest, RippleScalesFollowTheSize) {
    auto paper = InkPaper::create(Size(200, 100), false, Color3B::WHITE);
    ASSERT_TRUE(paper);
    auto* ripple = paper->getRippleProtocol();
    // The sprite's unscaled width, by which a wanted diameter is divided to get a scale.
    const float circle = ripple->getCircle()->getContentSize().width;
    EXPECT_FLOAT_EQ(ripple->getStartScale(), 50 / circle);
    EXPECT_FLOAT_EQ(ripple->getEndScale(), std::hypot(200.0f, 100.0f) / circle);
    paper->setContentSize(Size(60, 80));
    EXPECT_FLOAT_EQ(ripple->getStartScale(), 30 / circle);
    EXPECT_EQ(paper->getRipple()->getContentSize(), Size(60, 80));
}

// Follows one press held down throughout. The circle appears at the touch at its start scale, then
// grows while sliding to the centre and has faded out by the time it is full size. The highlight
// is separate: it stays until hideTouchRipple is called.
TEST_F(InkButtonTest, RippleGrowsFromTheTouchAndFades) {
    auto paper = InkPaper::create(Size(200, 100), false, Color3B::WHITE);
    md.scene()->addChild(paper);
    auto* ripple = paper->getRippleProtocol();
    Sprite* circle = ripple->getCircle();
    paper->showTouchRipple(Vec2(20, 30));
    EXPECT_EQ(circle->getPosition(), Vec2(20, 30));
    EXPECT_FLOAT_EQ(circle->getScale(), ripple->getStartScale());
    md.advance(0.1f);
    EXPECT_NEAR(circle->getOpacity(), RippleProtocol::CIRCLE_OPACITY, 4);
    EXPECT_NEAR(ripple->getHighlight()->getOpacity(), RippleProtocol::HIGHLIGHT_OPACITY, 2);
    EXPECT_GT(circle->getScale(), ripple->getStartScale());
    // 0.41 s in all, just past the 0.4 s of growth, so the final scale and position can be
    // compared exactly.
    md.advance(0.31f);
    EXPECT_FLOAT_EQ(circle->getScale(), ripple->getEndScale());
    EXPECT_EQ(circle->getPosition(), Vec2(100, 50));
    EXPECT_EQ(circle->getOpacity(), 0);
    EXPECT_LE(paper->getRippleRemainingTime(), 0);
    const float stopped = paper->getRippleRemainingTime();
    md.advance(0.2f);
    EXPECT_EQ(paper->getRippleRemainingTime(), stopped);                                 // no update once grown
    EXPECT_EQ(ripple->getHighlight()->getOpacity(), RippleProtocol::HIGHLIGHT_OPACITY);  // held while pressed
    paper->hideTouchRipple(true);
    md.advance(0.11f);
    EXPECT_EQ(ripple->getHighlight()->getOpacity(), 0);
}

// hideTouchRipple(true) is a completed press: the circle goes on growing, and the highlight waits
// for it before fading. hideTouchRipple(false) is a press given up: growth ends immediately.
TEST_F(InkButtonTest, ReleasedEarlyTheHighlightIsHeldWhileTheCircleGrows) {
    auto paper = InkPaper::create(Size(200, 100), true, Color3B::WHITE);
    md.scene()->addChild(paper);
    auto* highlight = paper->getRippleHighlight();
    paper->showTouchRipple(Vec2(100, 50));
    md.advance(0.1f);
    paper->hideTouchRipple(true);
    md.advance(0.15f);  // 0.25 s in: still held
    EXPECT_NEAR(highlight->getOpacity(), RippleProtocol::HIGHLIGHT_OPACITY, 1);
    EXPECT_GT(paper->getRippleCircle()->getScale(), paper->getRippleProtocol()->getStartScale());
    md.advance(0.5f);
    EXPECT_EQ(highlight->getOpacity(), 0);

    // A press given up loses its circle at once.
    paper->showTouchRipple(Vec2(100, 50));
    md.advance(0.1f);
    paper->hideTouchRipple(false);
    // Read before any frame runs, so the call itself ends the growth. The circle's opacity is
    // checked only after a further 0.31 s.
    EXPECT_FALSE(paper->getRippleProtocol()->isGrowing());
    md.advance(0.31f);
    EXPECT_EQ(paper->getRippleCircle()->getOpacity(), 0);
}

// The button covers x 380 to 580 and y 270 to 370. MOVED is reported only for moves inside it.
// Leaving it ends the gesture for the callback, while a cancel inside is reported like a release.
TEST_F(InkButtonTest, CallbackPhasesOfPressesReleasesAndSlides) {
    const struct {
        const char* name;
        std::function<void(testing_support::InputInjector&)> gesture;
        std::vector<TouchPhase> expected;
    } cases[] = {
        {"tap", [](auto& in) { in.tap(Vec2(480, 320)); }, {TouchPhase::BEGAN, TouchPhase::ENDED}},
        {"move inside",
         [](auto& in) {
             in.touchDown(0, Vec2(430, 320));
             in.touchMove(0, Vec2(500, 330));
             in.touchUp(0, Vec2(500, 330));
         },
         {TouchPhase::BEGAN, TouchPhase::MOVED, TouchPhase::ENDED}},
        {"slide off and back",
         [](auto& in) {
             // The first move off the button, to x 700, reports ABANDONED. The second move
             // outside, the return to the centre and the release then add nothing, so a press that
             // has slid off cannot be resumed.
             in.touchDown(0, Vec2(480, 320));
             in.touchMove(0, Vec2(700, 320));
             in.touchMove(0, Vec2(800, 320));
             in.touchMove(0, Vec2(480, 320));
             in.touchUp(0, Vec2(480, 320));
         },
         {TouchPhase::BEGAN, TouchPhase::ABANDONED}},
        {"cancelled inside",
         [](auto& in) {
             in.touchDown(0, Vec2(480, 320));
             in.touchCancel(0, Vec2(480, 320));
         },
         {TouchPhase::BEGAN, TouchPhase::ENDED}},
        {"outside", [](auto& in) { in.tap(Vec2(100, 100)); }, {}},
    };
    auto button = place();
    for (const auto& c : cases) {
        phases.clear();
        c.gesture(input);
        EXPECT_EQ(phases, c.expected) << c.name;
        // A second between gestures lets the last ripple run out, so each case starts on a button
        // at rest.
        md.advance(1);
    }
    phases.clear();
    button->setTouchEnabled(false);
    input.tap(Vec2(480, 320));
    EXPECT_TRUE(phases.empty());
}

// Sliding off stops the ripple during the move itself, without waiting for the release. The
// slid-off flag is cleared by the next press, here made with a different touch id.
TEST_F(InkButtonTest, SlidingOffDropsTheRippleAndTheStateResetsOnTheNextPress) {
    auto button = place();
    input.touchDown(0, Vec2(480, 320));
    EXPECT_TRUE(button->getRippleProtocol()->isGrowing());
    input.touchMove(0, Vec2(900, 320));
    EXPECT_TRUE(button->isSlidOff());
    EXPECT_FALSE(button->getRippleProtocol()->isGrowing());
    input.touchUp(0, Vec2(900, 320));
    input.touchDown(1, Vec2(480, 320));
    EXPECT_FALSE(button->isSlidOff());
}

TEST_F(InkButtonTest, RippleStartsAtTheTouchOrTheCentre) {
    auto button = place();
    input.touchDown(0, Vec2(400, 300));
    // The button's bottom-left corner is at (380, 270): the circle set out from (20, 30) and has had
    // one frame of its 0.4 s way to the centre.
    const Vec2 from(20, 30), centre(100, 50);
    // The circle moves in a straight line at constant speed, so after one frame it has covered
    // FRAME / 0.4 of the way (80, 20) from the touch to the centre.
    const Vec2 oneFrame = from + (centre - from) * (testing_support::ManualDirector::FRAME / 0.4f);
    EXPECT_NEAR(button->getRippleCircle()->getPositionX(), oneFrame.x, 0.01);
    EXPECT_NEAR(button->getRippleCircle()->getPositionY(), oneFrame.y, 0.01);
    input.touchUp(0, Vec2(400, 300));
    // Started from the centre, the circle has no way to travel. The frame that passes with the
    // press does not shift it, and the position can be compared exactly.
    button->setRippleFromCenter(true);
    input.touchDown(0, Vec2(400, 300));
    EXPECT_EQ(button->getRippleCircle()->getPosition(), Vec2(100, 50));
    input.touchUp(0, Vec2(400, 300));
}

// A positive paddingX selects measuring: the padding is added on both sides, so 80 x 20 with 10
// and 5 gives 100 x 30, and the minimum width and height then raise each side separately. With
// paddingX at 0 or below the given size is used, even if paddingY is 50. A negative paddingY
// counts as 0.
TEST_F(InkButtonTest, SizeFromPaddingsMinimaOrTheGivenSize) {
    const Size content(80, 20);
    const struct {
        float px, py, minW, minH;
        Size expected;
    } cases[] = {{10, 5, 0, 0, Size(100, 30)}, {10, 5, 150, 0, Size(150, 30)}, {10, 5, 0, 60, Size(100, 60)},
                 {0, 5, 0, 0, Size(33, 44)},   {-1, 50, 0, 0, Size(33, 44)},   {10, -1, 0, 0, Size(100, 20)}};
    for (const auto& c : cases) {
        InkButton::CreateParams p;
        p.size = Size(33, 44);
        p.paddingX = c.px;
        p.paddingY = c.py;
        p.minWidth = c.minW;
        p.minHeight = c.minH;
        EXPECT_EQ(InkButton::sizeFor(p, content), c.expected) << c.px << " " << c.py;
    }
    // The padding form measures its label; size changes keep content and touch area centred.
    auto b = InkButton::create(false, 12, 8, "Go", "", 20, INK, Color3B::WHITE, nullptr);
    ASSERT_TRUE(b);
    const Size label = b->getContentNode()->getContentSize();
    // Paddings of 12 and 8 on each side add 24 to the label's width and 16 to its height.
    EXPECT_EQ(b->getContentSize(), Size(label.width + 24, label.height + 16));
    EXPECT_EQ(b->getContentNode()->getColor(), INK);
    EXPECT_EQ(b->getRippleCircle()->getColor(), INK);
    b->setContentSize(Size(300, 90));
    EXPECT_EQ(b->getContentNode()->getPosition(), Vec2(150, 45));
    EXPECT_EQ(b->getTouchButton()->getContentSize(), Size(300, 90));
}

// An unclipped ripple is a child of the button itself, one step above the clip rectangle so that
// it draws over it. Turning clipping on again moves the same ripple back inside the rectangle.
TEST_F(InkButtonTest, UnclippedRippleLeavesTheClipRectangle) {
    InkButton::CreateParams p;
    p.rippleClipped = false;
    p.backgroundVisible = false;
    auto b = place(p);
    EXPECT_EQ(b->getRipple()->getParent(), b.get());
    EXPECT_EQ(b->getRipple()->getLocalZOrder(), b->getClipRectangle()->getLocalZOrder() + 1);
    EXPECT_FALSE(b->getBackground()->isVisible());
    b->setRippleClipped(true);
    EXPECT_EQ(b->getRipple()->getParent(), b->getClipRectangle());
}

// The shadow is one step deeper for as long as the press lasts, 3 instead of 2. A move that stays
// on the button does not change it, and the release restores the original depth. The button works
// with a null callback.
TEST_F(InkButtonTest, RaisedButtonLiftsWhilePressed) {
    RaisedButton::CreateParams p;
    p.size = Size(200, 100);
    p.text = "Up";
    p.depth = 2;
    p.paperColor = Color3B::WHITE;
    auto b = RaisedButton::create(p, nullptr);
    ASSERT_TRUE(b);
    b->setPosition(480, 320);
    md.scene()->addChild(b);
    b->setTouchEnabled(true);
    EXPECT_EQ(b->getShadowDepth(), 2);
    input.touchDown(0, Vec2(480, 320));
    EXPECT_EQ(b->getShadowDepth(), 3);
    input.touchMove(0, Vec2(490, 320));
    EXPECT_EQ(b->getShadowDepth(), 3);
    input.touchUp(0, Vec2(490, 320));
    EXPECT_EQ(b->getShadowDepth(), 2);
}

// The drag goes from (480, 320) to (510, 340), an offset of (30, 20). A target at (100, 100) ends
// at (130, 120), and a single-axis mover drops the other part of the offset.
TEST_F(InkButtonTest, MoverButtonDragsItsTargetAlongItsAxes) {
    const struct {
        Helpers::MoverButton::Axis axis;
        Vec2 expected;
    } cases[] = {{Helpers::MoverButton::Axis::BOTH, Vec2(130, 120)},
                 {Helpers::MoverButton::Axis::X_ONLY, Vec2(130, 100)},
                 {Helpers::MoverButton::Axis::Y_ONLY, Vec2(100, 120)}};
    for (const auto& c : cases) {
        auto target = Node::create();
        target->setContentSize(Size(50, 50));
        target->setPosition(100, 100);
        md.scene()->addChild(target);
        auto mover = Helpers::MoverButton::create(target.get());
        mover->setAxis(c.axis);
        mover->setPosition(480, 320);
        md.scene()->addChild(mover);
        mover->setTouchEnabled(true);
        input.drag(Vec2(480, 320), Vec2(510, 340));
        EXPECT_EQ(target->getPosition(), c.expected);
        EXPECT_FALSE(mover->isDragging());
        // Each case puts its mover at the same spot, so the old one has to go or two movers would
        // lie under the next touch.
        mover->removeFromParent();
        target->removeFromParent();
    }
}

// The button covers x 360 to 600 and y 272 to 368, and is drawn 0.15 s into the 0.4 s growth. The
// circle has then spread around the touch near the lower left but has not reached the upper right
// corner.
TEST_F(InkButtonTest, PictureOfARoundedButtonMidRipple) {
    InkButton::CreateParams p;
    p.size = Size(240, 96);
    p.rounded = true;
    p.text = "CONTINUE";
    p.fontSize = 30;
    auto b = place(p);
    b->enableShadow(2);
    input.touchDown(0, Vec2(400, 290));
    md.advance(0.15f);
    auto r = testing_support::renderTree(*md.scene(), 960, 640, Color4B(236, 236, 236, 255));
    auto image = r->readPixels();
    testing_support::keepForInspection(*image, "mirel_ink_button_mid_ripple");
    // Ink near the touch, plain paper in the far corner not yet reached.
    const Color4B ink = testing_support::pixelAt(*image, 400, 285);
    const Color4B paper = testing_support::pixelAt(*image, 590, 360);
    // Compares the red channel of the two points instead of fixed colours, with a margin of 10, so
    // the check does not depend on the exact strength of the ripple.
    EXPECT_LT(ink.r, paper.r - 10) << testing_support::describe(ink) << " " << testing_support::describe(paper);
    input.touchUp(0, Vec2(400, 290));
}

}  // namespace
