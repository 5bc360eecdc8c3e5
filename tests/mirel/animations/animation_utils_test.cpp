#include "mirel/animations/animation_utils.hpp"

#include <gtest/gtest.h>

#include "engine/actions/action_ease.hpp"
#include "mirel/animations/resize_to.hpp"
#include "tests/support/manual_director.hpp"

namespace {

using engine::RefPtr;
using Mirel::Animations::AnimationUtils;
using Mirel::Animations::ResizeTo;
using testing_support::ManualDirector;

class AnimationUtilsTest : public testing::Test {
protected:
    AnimationUtilsTest() {
        node = engine::Node::create();
        node->setPosition(5, 7);
        md.scene()->addChild(node);
    }
    ManualDirector md;
    RefPtr<engine::Node> node;
};

TEST_F(AnimationUtilsTest, StartStateAtTheCallAndTheEndStateAfterTheTween) {
    RefPtr<engine::ActionInterval> move = AnimationUtils::create_xFromTo(node.get(), 100, 200, 1, 3);
    EXPECT_EQ(node->getPosition(), engine::Vec2(100, 7)) << "start x at once, y kept";
    node->setPositionY(50);
    EXPECT_EQ(move->getTag(), 3);
    node->runAction(move);
    md.advance(1.1f);
    EXPECT_EQ(node->getPosition(), engine::Vec2(200, 7)) << "the y read when called";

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

    AnimationUtils::create_fadeIn(node.get(), 1, 0);
    EXPECT_EQ(node->getOpacity(), 0);
    AnimationUtils::create_fadeOut(node.get(), 1, 0);
    EXPECT_EQ(node->getOpacity(), 255);
    AnimationUtils::create_xyFromTo(node.get(), {1, 2}, {3, 4}, 1, 0);
    EXPECT_EQ(node->getPosition(), engine::Vec2(1, 2));
}

TEST_F(AnimationUtilsTest, TheTagGoesOnTheOutermostActionSoAWaitingTweenCanBeCancelled) {
    engine::Action* now = AnimationUtils::xFromTo<engine::EaseQuadOut>(node.get(), 0, 100, 1, 0, 11);
    EXPECT_NE(dynamic_cast<engine::ActionEase*>(now), nullptr);
    EXPECT_EQ(now->getTag(), 11);
    node->stopAllActions();

    engine::Action* later = AnimationUtils::yFromTo<engine::EaseQuadOut>(node.get(), 0, 100, 1, 0.3f, 12);
    EXPECT_NE(dynamic_cast<engine::Sequence*>(later), nullptr);
    EXPECT_EQ(later->getTag(), 12);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0) << "shows the start value while it waits";
    md.advance(0.2f);
    node->stopAllActionsByTag(12);
    md.advance(1.5f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0);

    AnimationUtils::fadeFromTo<engine::EaseQuadOut>(node.get(), 0, 255, 0.5f, 0.5f, 13);
    md.advance(1.1f);
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(AnimationUtilsTest, RunWithDelayCallsBackOnce) {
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

TEST_F(AnimationUtilsTest, ResizeToTweensTheContentSizeAndReversesToTheStart) {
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
