#include "lirana/v_scroll_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/clock.hpp"
#include "lirana/button.hpp"
#include "lirana/ui_utils.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"

namespace {

using engine::RefPtr;
using engine::Vec2;
using Lirana::VScrollView;

constexpr float VIEW_W = 400, VIEW_H = 300;
constexpr float LEFT = 100, BOTTOM = 100;  // the view's corner in the scene

// A view of 400 x 300 at (100, 100) over content of the given height, touch on; the clock stands
// still unless a test moves it.
class VScrollViewTest : public testing::Test {
protected:
    RefPtr<VScrollView> make(float contentHeight = 1000) {
        content = engine::Node::create();
        content->setContentSize(engine::Size(VIEW_W, contentHeight));
        RefPtr<VScrollView> v = VScrollView::create(engine::Size(VIEW_W, VIEW_H), content);
        v->setPosition(LEFT, BOTTOM);
        v->refresh();
        v->setTouchEnabled(true);
        director.scene()->addChild(v);
        return v;
    }
    float contentY() const { return content->getPositionY(); }
    // Down, `steps` moves of `dy` each `seconds` apart (the clock follows), then up after `holdAfter`.
    void drag(float x, float y, float dy, int steps, double seconds, double holdAfter = 0) {
        input.touchDown(0, {x, y});
        for (int i = 1; i <= steps; ++i) {
            clock.advanceSeconds(seconds);
            input.touchMove(0, {x, y + dy * float(i)});
        }
        clock.advanceSeconds(holdAfter);
        input.touchUp(0, {x, y + dy * float(steps)});
    }

    engine::ManualClock clock{1'000'000};
    testing_support::ManualDirector director;
    testing_support::InputInjector input;
    RefPtr<engine::Node> content;
};

TEST_F(VScrollViewTest, DraggingMovesTheContentWithinItsBounds) {
    struct Case {
        const char* name;
        float contentHeight, dy;
        float expectedY;
    };
    const Case cases[] = {
        {"starts at the top of the content", 1000, 0, -700},
        {"up by 200", 1000, 50, -500},
        {"up past the end stops at the bottom of the content", 1000, 300, 0},
        {"down at the top stays", 1000, -50, -700},
        {"short content is pinned to the top", 200, 50, 100},
        {"short content is pinned to the top, down", 200, -50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<VScrollView> v = make(c.contentHeight);
        // Slow moves and a late release: no fling.
        if (c.dy != 0) drag(300, 200, c.dy, 4, 0.2, 0.5);
        director.step(5);
        EXPECT_FLOAT_EQ(contentY(), c.expectedY);
        EXPECT_FALSE(v->isMoving());
        v->removeFromParent();
    }
}

TEST_F(VScrollViewTest, AFlickKeepsMovingSlowsDownAndStopsAtABound) {
    RefPtr<VScrollView> v = make(3000);
    // A swing of 300 points (from the first move) 0.2 s after the touch, released at once: 300 * 2 / 0.2.
    drag(300, 120, 100, 4, 0.05);
    EXPECT_TRUE(v->isMoving());
    const float v0 = v->getVelocity();  // the frame of the release may have run a step already
    EXPECT_TRUE(std::abs(v0 - 3000) < 1 || std::abs(v0 - 3000 * 0.95f) < 1) << v0;
    const float afterRelease = contentY();
    director.step();
    EXPECT_NEAR(v->getVelocity(), v0 * 0.95f, 0.1f);
    EXPECT_GT(contentY(), afterRelease);
    director.advance(3);
    EXPECT_FALSE(v->isMoving());
    EXPECT_LT(contentY(), 0);  // 3000 points of content: it ran out of speed first
    const float rested = contentY();
    director.step(10);
    EXPECT_FLOAT_EQ(contentY(), rested);

    // A harder flick reaches the bottom of the content and stops there.
    drag(300, 120, 100, 4, 0.02);
    director.advance(2);
    EXPECT_FALSE(v->isMoving());
    EXPECT_FLOAT_EQ(contentY(), 0);
}

TEST_F(VScrollViewTest, AReleaseLongAfterTheLastMoveDoesNotFling) {
    RefPtr<VScrollView> v = make();
    drag(300, 120, 50, 4, 0.02, 0.15);
    EXPECT_FALSE(v->isMoving());
    EXPECT_FLOAT_EQ(contentY(), -500);
}

TEST_F(VScrollViewTest, ATouchDuringAFlingStopsItAndLeavesTheContentStill) {
    RefPtr<VScrollView> v = make(5000);
    drag(300, 120, 75, 4, 0.05);
    director.step(5);
    ASSERT_TRUE(v->isMoving());
    input.touchDown(0, {300, 200});
    EXPECT_FALSE(v->isMoving());
    const float held = contentY();
    input.touchUp(0, {300, 200});
    director.step(30);
    EXPECT_FALSE(v->isMoving());
    EXPECT_FLOAT_EQ(contentY(), held);
}

TEST_F(VScrollViewTest, TheScrollPadFollowsTheContentAndFadesWhenTheListRests) {
    RefPtr<VScrollView> v = make(600);
    auto pad = engine::Node::create();
    pad->setContentSize(engine::Size(20, 50));
    v->setScrollPad(pad, 10, false, false);
    EXPECT_FLOAT_EQ(pad->getPositionX(), VIEW_W - 10 - 20);
    EXPECT_FLOAT_EQ(pad->getPositionY(), VIEW_H - 50);
    EXPECT_EQ(pad->getOpacity(), 0);
    v->setScrollPadBounds(50, 250);
    EXPECT_FLOAT_EQ(pad->getPositionY(), 200);  // content at its top: pad at the top of its range

    input.touchDown(0, {300, 120});
    EXPECT_EQ(pad->getOpacity(), 255);
    for (int i = 1; i <= 7; ++i) {
        clock.advanceSeconds(0.2);
        input.touchMove(0, {300, 120 + 50.0f * float(i)});
    }
    EXPECT_FLOAT_EQ(contentY(), 0);
    EXPECT_FLOAT_EQ(pad->getPositionY(), 50);  // content at its end: pad at the bottom
    clock.advanceSeconds(0.5);
    input.touchUp(0, {300, 470});
    director.advance(0.6f);
    EXPECT_EQ(pad->getOpacity(), 0);
}

TEST_F(VScrollViewTest, ADragThatStartsOnAButtonInsideIsHandedToTheView) {
    RefPtr<VScrollView> v = make();
    int presses = 0;
    auto button = Lirana::Button::create(Lirana::Button::createSimpleDelegate([&presses] { ++presses; }));
    button->setContentSize(engine::Size(200, 100));
    button->setPosition(200, 750);  // in view: content y -700 puts it at 50 in the view
    button->setScrollView(v.get());
    button->setTouchEnabled(true);
    content->addChild(button);

    input.tap({300, 150});
    EXPECT_EQ(presses, 1);
    drag(300, 150, 20, 5, 0.2, 0.5);
    EXPECT_EQ(presses, 1);
    // The view takes over at the first move past its threshold (170) and follows to 250.
    EXPECT_FLOAT_EQ(contentY(), -620);

    // A button scrolled past the top of the view takes no touch where it would be.
    content->setPositionY(-380);  // the button now 420 to 520 in the scene, the view ends at 400
    input.tap({300, 470});
    EXPECT_EQ(presses, 1);
}

TEST_F(VScrollViewTest, TouchListenersGoWhenTheViewLeaves) {
    RefPtr<VScrollView> v = make();
    ASSERT_TRUE(v->getListener()->isRegistered());
    v->removeFromParent();
    EXPECT_FALSE(v->isTouchEnabled());
    EXPECT_FALSE(v->getListener()->isRegistered());
    director.scene()->addChild(v);
    EXPECT_FALSE(v->isTouchEnabled());  // entering again does not switch it back on
    input.touchDown(0, {300, 120});
    input.touchMove(0, {300, 320});
    input.touchUp(0, {300, 320});
    EXPECT_FLOAT_EQ(contentY(), -700);
}

TEST_F(VScrollViewTest, ContentIsClippedToTheViewOrToTheStencil) {
    RefPtr<VScrollView> v = make();
    // Wider and taller than the view on every side.
    auto red = engine::Sprite::createWithTexture(testing_support::solidTexture(800, 1000, {255, 0, 0, 255}));
    red->setAnchorPoint(Vec2(0, 0));
    red->setPosition(-200, 0);
    content->addChild(red);
    content->setPositionY(-300);
    // Scissor: the view's rectangle only.
    auto image = testing_support::renderTree(*director.scene(), 960, 640)->readPixels();
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 300, 250), {255, 0, 0, 255}));
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 300, 450), engine::Color4B::BLACK));
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 50, 250), engine::Color4B::BLACK));

    // Stencil: the left half of the view.
    auto half = engine::Sprite::createWithTexture(testing_support::solidTexture(200, 300, {255, 255, 255, 255}));
    v->setUsingStencil(half);
    ASSERT_TRUE(v->isUsingStencil());
    EXPECT_EQ(content->getParent(), v->getClippingNode());
    image = testing_support::renderTree(*director.scene(), 960, 640)->readPixels();
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 150, 250), {255, 0, 0, 255}));
    EXPECT_TRUE(testing_support::closeTo(testing_support::pixelAt(*image, 400, 250), engine::Color4B::BLACK));

    v->setUsingStencil(nullptr);
    EXPECT_EQ(content->getParent(), v.get());
    EXPECT_EQ(v->getClippingNode(), nullptr);
}

}  // namespace
