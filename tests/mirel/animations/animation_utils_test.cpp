// From-to tweens run on a node by the real director, stepped frame by frame.
#include "mirel/animations/animation_utils.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/actions/action_ease.hpp"
#include "engine/scene/node.hpp"
#include "mirel/animations/resize_to.hpp"
#include "tests/support/manual_director.hpp"

using namespace engine;
using namespace Mirel::Animations;
using testing_support::ManualDirector;

namespace {

// Each test gets its own director and one node already in the running scene, at (10, 20), scale 1
// and opacity 100. Those resting values reappear in the expected states for every property a tween
// has to leave alone.
class AnimationUtilsTest : public ::testing::Test {
protected:
    AnimationUtilsTest() {
        node = Node::create();
        md.scene()->addChild(node);
        reset();
    }
    // Actions are stopped before the values go back, so a tween left running by an earlier case
    // cannot write over them in the next frame. Only position, scale and opacity are restored; a
    // case that touches anything else must undo it itself.
    void reset() {
        node->stopAllActions();
        node->setPosition(10, 20);
        node->setScale(1);
        node->setOpacity(100);
    }
    // Declared before the node, so it is destroyed after it: the fixture's reference to the node
    // is let go while the director still exists.
    ManualDirector md;
    RefPtr<Node> node;
};

struct State {
    float x, y, sx, sy;
    int opacity;
};

// Opacity is a whole number, so it gets a tolerance of 1: halfway through a fade over 0 to 255 the
// exact value is 127.5, and either rounding passes against 128.
void expectState(const Node& n, const State& s) {
    EXPECT_NEAR(n.getPositionX(), s.x, 0.01f);
    EXPECT_NEAR(n.getPositionY(), s.y, 0.01f);
    EXPECT_NEAR(n.getScaleX(), s.sx, 1e-4f);
    EXPECT_NEAR(n.getScaleY(), s.sy, 1e-4f);
    EXPECT_NEAR(n.getOpacity(), s.opacity, 1);
}

// The create_ functions put the start value on the node during the call but do not run anything;
// the caller runs the returned tween. Every case therefore checks three moments: after the call,
// at half time and at the end.
TEST_F(AnimationUtilsTest, StartValueAtOnceThenTweenToTheEnd) {
    struct Case {
        const char* name;
        // Takes the node and the tag only. Each lambda fixes the duration at 1 s, which the two
        // half-second steps and the duration check in the loop rely on.
        std::function<RefPtr<ActionInterval>(Node*, int)> make;
        // Whole states rather than single values, so a tween that also disturbs another property
        // fails. The tweens are linear: x from 100 to 200 is at 150 at half time, y from -40 to 60
        // is at 10.
        State atOnce, half, end;
    };
    const std::vector<Case> cases = {
        {"x",
         [](Node* n, int tag) { return AnimationUtils::create_xFromTo(n, 100, 200, 1, tag); },
         {100, 20, 1, 1, 100},
         {150, 20, 1, 1, 100},
         {200, 20, 1, 1, 100}},
        {"y",
         [](Node* n, int tag) { return AnimationUtils::create_yFromTo(n, -40, 60, 1, tag); },
         {10, -40, 1, 1, 100},
         {10, 10, 1, 1, 100},
         {10, 60, 1, 1, 100}},
        {"xy",
         [](Node* n, int tag) { return AnimationUtils::create_xyFromTo(n, Vec2(0, 0), Vec2(100, 50), 1, tag); },
         {0, 0, 1, 1, 100},
         {50, 25, 1, 1, 100},
         {100, 50, 1, 1, 100}},
        {"fade in",
         [](Node* n, int tag) { return AnimationUtils::create_fadeIn(n, 1, tag); },
         {10, 20, 1, 1, 0},
         {10, 20, 1, 1, 128},
         {10, 20, 1, 1, 255}},
        {"fade out",
         [](Node* n, int tag) { return AnimationUtils::create_fadeOut(n, 1, tag); },
         {10, 20, 1, 1, 255},
         {10, 20, 1, 1, 128},
         {10, 20, 1, 1, 0}},
        {"fade from to",
         [](Node* n, int tag) { return AnimationUtils::create_fadeFromTo(n, 50, 250, 1, tag); },
         {10, 20, 1, 1, 50},
         {10, 20, 1, 1, 150},
         {10, 20, 1, 1, 250}},
        {"scale",
         [](Node* n, int tag) { return AnimationUtils::create_scaleFromTo(n, 0.5f, 1.5f, 1, tag); },
         {10, 20, 0.5f, 0.5f, 100},
         {10, 20, 1, 1, 100},
         {10, 20, 1.5f, 1.5f, 100}},
        {"scale x and y",
         [](Node* n, int tag) { return AnimationUtils::create_scaleFromTo(n, Vec2(1, 2), Vec2(3, 4), 1, tag); },
         {10, 20, 1, 2, 100},
         {10, 20, 2, 3, 100},
         {10, 20, 3, 4, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the end of one case would leak into the next: the x case leaves x at 200,
        // while the y case expects it at 10.
        reset();
        auto action = c.make(node.get(), 5);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->getTag(), 5);
        EXPECT_FLOAT_EQ(action->getDuration(), 1);
        // Checked before runAction and before any frame, so the start value can only have come
        // from the factory call.
        expectState(*node, c.atOnce);
        node->runAction(action);
        md.advance(0.5f);
        expectState(*node, c.half);
        md.advance(0.5f);
        expectState(*node, c.end);
        // The tween is already off the node at exactly its full duration; no extra frame is needed
        // to clear it.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        // Without a node there is nothing to set a start value on, and each factory returns null
        // instead of an action.
        EXPECT_EQ(c.make(nullptr, 5), nullptr);
    }
}

// The x tween ends on a full point whose y was read during the call. Here y is 20 at the call and
// 77 when the tween starts, and it still finishes at (100, 20), so code that moves the other axis
// in between loses that move.
TEST_F(AnimationUtilsTest, AxisTweenKeepsTheOtherCoordinateOfTheCall) {
    auto action = AnimationUtils::create_xFromTo(node.get(), 0, 100, 1, 0);
    node->setPositionY(77);  // moved after the call: the tween still ends on the old y
    node->runAction(action);
    md.advance(1);
    EXPECT_NEAR(node->getPositionX(), 100, 0.01f);
    EXPECT_NEAR(node->getPositionY(), 20, 0.01f);
}

// Unlike the create_ functions, these start the tween on the node themselves and return the
// running action. The ease is a template argument; the last case leaves it out and still expects
// 50 halfway from 200 to 0, so the default also has 0.75 of the way done at half time.
TEST_F(AnimationUtilsTest, EasedTweensWithAndWithoutDelay) {
    struct Case {
        const char* name;
        std::function<Action*(Node*)> run;
        // Repeats the delay passed inside the lambda. The two must agree, because this one decides
        // both how long the loop waits and which action type it expects.
        float delay;
        // Position or opacity, whichever the tween drives, before the start, then at 0.5 s into the tween.
        std::function<float(const Node&)> value;
        // The halfway value is start + 0.75 * (end - start): y from 100 to 0 gives 25, opacity
        // from 0 to 200 gives 150.
        float atOnce, halfway, end;
    };
    auto x = [](const Node& n) { return n.getPositionX(); };
    auto y = [](const Node& n) { return n.getPositionY(); };
    auto opacity = [](const Node& n) { return static_cast<float>(n.getOpacity()); };
    // Quadratic ease-out is at 0.75 halfway.
    const std::vector<Case> cases = {
        {"x now", [](Node* n) { return AnimationUtils::xFromTo<EaseQuadOut>(n, 0, 100, 1, 0, 3); }, 0, x, 0, 75, 100},
        {"x later", [](Node* n) { return AnimationUtils::xFromTo<EaseQuadOut>(n, 0, 100, 1, 0.3f, 3); }, 0.3f, x, 0, 75,
         100},
        {"y later", [](Node* n) { return AnimationUtils::yFromTo<EaseQuadOut>(n, 100, 0, 1, 0.5f, 3); }, 0.5f, y, 100,
         25, 0},
        {"fade now", [](Node* n) { return AnimationUtils::fadeFromTo<EaseQuadOut>(n, 0, 200, 1, 0, 3); }, 0, opacity, 0,
         150, 200},
        {"fade later", [](Node* n) { return AnimationUtils::fadeFromTo(n, 200, 0, 1, 0.25f, 3); }, 0.25f, opacity, 200,
         50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // The raw pointer is used only before time advances. Later checks go through the node,
        // since the action leaves it when it finishes.
        Action* action = c.run(node.get());
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(node->getActionByTag(3), action);
        // The tag sits on the delay's sequence when there is one, else on the eased tween itself.
        EXPECT_EQ(dynamic_cast<Sequence*>(action) != nullptr, c.delay > 0);
        EXPECT_EQ(dynamic_cast<ActionEase*>(action) != nullptr, c.delay == 0);
        EXPECT_NEAR(c.value(*node), c.atOnce, 1);
        if (c.delay > 0) {
            md.advance(c.delay);
            EXPECT_NEAR(c.value(*node), c.atOnce, 1);  // the start value shows while waiting
        }
        md.advance(0.5f);
        EXPECT_NEAR(c.value(*node), c.halfway, 1);
        md.advance(0.5f);
        EXPECT_NEAR(c.value(*node), c.end, 1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

// The stop comes 0.2 s into a 0.3 s wait, so the tween itself has not begun. The following 2 s
// would be ample for the remaining 0.1 s and the 1 s tween. x stays at 0, not the fixture's 10,
// because the start value was set by the call and stopping does not undo it.
TEST_F(AnimationUtilsTest, StoppingByTagCancelsATweenStillWaiting) {
    AnimationUtils::xFromTo(node.get(), 0, 100, 1, 0.3f, 4);
    md.advance(0.2f);
    node->stopActionByTag(4);
    md.advance(2);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0);
}

// ifDelay only builds an action and leaves running it to the caller. With no delay the result
// lasts as long as the move, 1 s; with 0.5 s in front it lasts 1.5 s. The tag is on the returned
// action either way, and a null action gives null instead of a bare delay.
TEST_F(AnimationUtilsTest, IfDelayWrapsWithoutRunning) {
    auto plain = AnimationUtils::ifDelay<EaseLinear>(0, MoveBy::create(1, Vec2(10, 0)), 6);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTag(), 6);
    EXPECT_FLOAT_EQ(plain->getDuration(), 1);
    auto delayed = AnimationUtils::ifDelay(0.5f, MoveBy::create(1, Vec2(10, 0)), 6);
    ASSERT_NE(delayed, nullptr);
    EXPECT_EQ(delayed->getTag(), 6);
    EXPECT_FLOAT_EQ(delayed->getDuration(), 1.5f);
    EXPECT_EQ(AnimationUtils::ifDelay(0.5f, nullptr, 6), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(AnimationUtils::xFromTo(nullptr, 0, 1, 1), nullptr);
}

// The callback is due at 0.5 s: 0.45 s is too early, another 0.05 s reaches it, and a further
// second shows that it does not repeat. It captures a local by reference, so the action must not
// run beyond this test.
TEST_F(AnimationUtilsTest, RunWithDelayCallsBackOnce) {
    int calls = 0;
    Action* action = AnimationUtils::runWithDelay(
        node.get(), 0.5f, [&] { ++calls; }, 9);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getTag(), 9);
    md.advance(0.45f);
    EXPECT_EQ(calls, 0);
    md.advance(0.05f);
    EXPECT_EQ(calls, 1);
    md.advance(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(AnimationUtils::runWithDelay(nullptr, 0.5f, [&] { ++calls; }), nullptr);
}

// Tweens started on a node away from the origin.
class AnimationUtilsAtCall : public testing::Test {
protected:
    // Neither coordinate is zero, so a y that is kept (7) cannot be mistaken for one that was
    // reset.
    AnimationUtilsAtCall() {
        node = engine::Node::create();
        node->setPosition(5, 7);
        md.scene()->addChild(node);
    }
    ManualDirector md;
    RefPtr<engine::Node> node;
};

TEST_F(AnimationUtilsAtCall, StartStateAtTheCallAndTheEndStateAfterTheTween) {
    // The RefPtr keeps the tween alive between its creation and runAction, while the node does not
    // hold it yet.
    RefPtr<engine::ActionInterval> move = AnimationUtils::create_xFromTo(node.get(), 100, 200, 1, 3);
    EXPECT_EQ(node->getPosition(), engine::Vec2(100, 7)) << "start x at once, y kept";
    node->setPositionY(50);
    EXPECT_EQ(move->getTag(), 3);
    node->runAction(move);
    // Runs slightly past the 1 s duration, so the position can be compared exactly. The y of 50
    // set after the call is overwritten with 7.
    md.advance(1.1f);
    EXPECT_EQ(node->getPosition(), engine::Vec2(200, 7)) << "the y read when called";

    // The fade and the scale run side by side for 0.5 s with the same tag 0. They drive different
    // properties, so neither disturbs the other and one step of 0.6 s finishes both.
    auto fade = AnimationUtils::create_fadeFromTo(node.get(), 10, 200, 0.5f, 0);
    EXPECT_EQ(node->getOpacity(), 10);
    node->runAction(fade);
    auto scale = AnimationUtils::create_scaleFromTo(node.get(), engine::Vec2(2, 3), engine::Vec2(1, 0.5f), 0.5f, 0);
    EXPECT_EQ(node->getScaleY(), 3);
    node->runAction(scale);
    md.advance(0.6f);
    EXPECT_EQ(node->getOpacity(), 200);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1);
    EXPECT_FLOAT_EQ(node->getScaleY(), 0.5f);

    // The returned tweens are dropped unrun: only the start value set by each call is checked.
    // Both fades ignore the current opacity, as fade in starts at 0 although the node is at 200,
    // and fade out starts at 255.
    AnimationUtils::create_fadeIn(node.get(), 1, 0);
    EXPECT_EQ(node->getOpacity(), 0);
    AnimationUtils::create_fadeOut(node.get(), 1, 0);
    EXPECT_EQ(node->getOpacity(), 255);
    AnimationUtils::create_xyFromTo(node.get(), {1, 2}, {3, 4}, 1, 0);
    EXPECT_EQ(node->getPosition(), engine::Vec2(1, 2));
}

TEST_F(AnimationUtilsAtCall, TheTagGoesOnTheOutermostActionSoAWaitingTweenCanBeCancelled) {
    engine::Action* now = AnimationUtils::xFromTo<engine::EaseQuadOut>(node.get(), 0, 100, 1, 0, 11);
    EXPECT_NE(dynamic_cast<engine::ActionEase*>(now), nullptr);
    EXPECT_EQ(now->getTag(), 11);
    // Clears the x tween, so only the delayed y tween is on the node for the steps below.
    node->stopAllActions();

    engine::Action* later = AnimationUtils::yFromTo<engine::EaseQuadOut>(node.get(), 0, 100, 1, 0.3f, 12);
    EXPECT_NE(dynamic_cast<engine::Sequence*>(later), nullptr);
    EXPECT_EQ(later->getTag(), 12);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0) << "shows the start value while it waits";
    md.advance(0.2f);
    // Stopped 0.2 s into the 0.3 s wait. The tween would have ended 1.1 s later, inside the next
    // step of 1.5 s, so a y still at 0 proves that the whole sequence was cancelled.
    node->stopAllActionsByTag(12);
    md.advance(1.5f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0);

    AnimationUtils::fadeFromTo<engine::EaseQuadOut>(node.get(), 0, 255, 0.5f, 0.5f, 13);
    md.advance(1.1f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(AnimationUtilsAtCall, RunWithDelayCallsBackOnce) {
    int calls = 0;
    AnimationUtils::runWithDelay(
        node.get(), 0.5f, [&] { ++calls; }, 4);
    EXPECT_NE(node->getActionByTag(4), nullptr);
    md.advance(0.4f);
    EXPECT_EQ(calls, 0);
    md.advance(0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(AnimationUtils::runWithDelay(
                  nullptr, 1, [] {}, 0),
              nullptr);
}

// The start size is read when the tween starts, since create is given only the target. Width goes
// from 10 to 30 and is near 20 at half time. The reverse is taken after the run, when the size to
// return to, (10, 20), is known.
TEST_F(AnimationUtilsAtCall, ResizeToTweensTheContentSizeAndReversesToTheStart) {
    node->setContentSize({10, 20});
    RefPtr<ResizeTo> resize = ResizeTo::create(1, {30, 40});
    node->runAction(resize);
    md.advance(0.5f);
    EXPECT_NEAR(node->getContentSize().width, 20, 0.5f);
    md.advance(0.6f);
    EXPECT_EQ(node->getContentSize(), engine::Size(30, 40));
    node->runAction(resize->reverse());
    md.advance(1.1f);
    EXPECT_EQ(node->getContentSize(), engine::Size(10, 20));
    RefPtr<engine::Action> copy = resize->clone();
    ASSERT_NE(dynamic_cast<ResizeTo*>(copy.get()), nullptr);
    EXPECT_FLOAT_EQ(static_cast<ResizeTo*>(copy.get())->getDuration(), 1);
    // Updates without a target do nothing.
    RefPtr<ResizeTo> loose = ResizeTo::create(1, {1, 1});
    loose->update(0.5f);
}

}  // namespace
