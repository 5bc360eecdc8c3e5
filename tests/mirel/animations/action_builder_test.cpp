#include "mirel/animations/action_builder.hpp"

#include <gtest/gtest.h>

#include <type_traits>

#include "engine/actions/action_ease.hpp"
#include "engine/assets/texture_2d.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/support/manual_director.hpp"

namespace {

using engine::RefPtr;
using Mirel::Animations::RepeatBuilder;
using Mirel::Animations::SequenceBuilder;
using Mirel::Animations::SpawnBuilder;
using testing_support::ManualDirector;

static_assert(!std::is_copy_constructible_v<SequenceBuilder>, "a copy would release the same steps twice");
static_assert(std::is_move_constructible_v<SequenceBuilder>);

class ActionBuilderTest : public testing::Test {
protected:
    ActionBuilderTest() {
        node = engine::Node::create();
        md.scene()->addChild(node);
    }
    ManualDirector md;
    RefPtr<engine::Node> node;
};

TEST_F(ActionBuilderTest, SpawnThenCallbackAsTheScreensWriteIt) {
    node->setScale(0);
    node->setOpacity(0);
    int called = 0;
    SequenceBuilder(node.get())
        .beginSpawn()
        .scaleTo(0.25f, 1)
        .fadeTo(0.25f, 255)
        .done()
        .call([&] { ++called; })
        .run(0, false);
    md.advance(0.125f);
    EXPECT_NEAR(node->getScale(), 0.5f, 0.05f);
    EXPECT_NEAR(node->getOpacity(), 128, 8);
    EXPECT_EQ(called, 0);
    md.advance(0.15f);
    EXPECT_FLOAT_EQ(node->getScale(), 1);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(called, 1);
    md.step(10);
    EXPECT_EQ(called, 1);
}

TEST_F(ActionBuilderTest, DoneAppendsTheGroupToTheParentBeforeLaterSteps) {
    SequenceBuilder root(node.get());
    root.beginSpawn().moveBy(1, 10, 0).moveYBy(0.5f, 10).done().delay(0.5f).place(0, 0);
    EXPECT_EQ(root.getStepCount(), 3u);
    RefPtr<engine::Action> built = root.create();
    auto* interval = dynamic_cast<engine::FiniteTimeAction*>(built.get());
    ASSERT_NE(interval, nullptr);
    EXPECT_FLOAT_EQ(interval->getDuration(), 1.5f);
    node->runAction(built);
    md.advance(1.0f);
    EXPECT_EQ(node->getPosition(), engine::Vec2(10, 10));
    md.advance(0.6f);
    EXPECT_EQ(node->getPosition(), engine::Vec2(0, 0));
}

TEST_F(ActionBuilderTest, RepeatBodies) {
    // One step, once.
    RepeatBuilder(node.get()).moveBy(0.1f, 10, 0).run();
    md.advance(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);

    // Forever: a spin that does not end.
    SequenceBuilder(node.get()).beginRepeat().forever().rotateBy(3, 360).done().run();
    md.advance(7.5f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.0f), 180, 2);
    node->stopAllActions();

    // Two steps in sequence or together.
    auto seq = engine::Node::create(), spawn = engine::Node::create();
    md.scene()->addChild(seq);
    md.scene()->addChild(spawn);
    RepeatBuilder(seq.get()).times(2).moveBy(1, 10, 0).moveBy(1, 0, 10).run();
    RepeatBuilder(spawn.get()).times(2).asSpawn().moveBy(1, 10, 0).moveBy(1, 0, 10).run();
    md.advance(1);
    EXPECT_EQ(seq->getPosition(), engine::Vec2(10, 0));
    EXPECT_EQ(spawn->getPosition(), engine::Vec2(10, 10));
    md.advance(3);
    EXPECT_EQ(seq->getPosition(), engine::Vec2(20, 20));
    EXPECT_EQ(spawn->getPosition(), engine::Vec2(20, 20));
}

TEST_F(ActionBuilderTest, ZeroLengthRepeatsCannotSpin) {
    int calls = 0;
    RepeatBuilder(node.get()).forever().call([&] { ++calls; }).run();
    RepeatBuilder(node.get()).times(1000000).call([&] { ++calls; }).place(1, 1).run();
    md.step(10);
    EXPECT_LE(calls, 20);
    EXPECT_GT(calls, 0);
}

TEST_F(ActionBuilderTest, RunTagsAndStopsThePrevious) {
    SequenceBuilder(node.get()).moveBy(1, 10, 0).run(7, false);
    SequenceBuilder(node.get()).moveBy(1, 10, 0).run(7, false);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    RefPtr<engine::Action> last = SequenceBuilder(node.get()).moveBy(1, 10, 0).run(7, true);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(7), last.get());
    EXPECT_EQ(SequenceBuilder(nullptr).moveBy(1, 1, 1).run(), nullptr);
}

TEST_F(ActionBuilderTest, ABuilderRunTwiceRunsTwoIndependentActions) {
    SequenceBuilder twice(node.get());
    twice.moveBy<engine::EaseQuadOut>(1, 10, 0);
    twice.run();
    twice.run();
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    md.advance(1.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20);
}

TEST_F(ActionBuilderTest, AnEmptyBuildIsAnInstantThatDoesNothing) {
    RefPtr<engine::Action> nothing = SpawnBuilder(node.get()).create();
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(dynamic_cast<engine::FiniteTimeAction*>(nothing.get())->getDuration(), 0);
    RepeatBuilder(node.get()).forever().run();
    md.step();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "a forever repeat of nothing ends at once";
}

TEST_F(ActionBuilderTest, InstantStepsAndFrameAnimation) {
    auto sprite = engine::Sprite::create();
    md.scene()->addChild(sprite);
    auto texture = engine::Texture2D::createWithPixels(4, 2, std::vector<uint8_t>(4 * 2 * 4, 255));
    auto a = engine::SpriteFrame::create(texture, engine::Rect(0, 0, 2, 2));
    auto b = engine::SpriteFrame::create(texture, engine::Rect(2, 0, 2, 2));
    auto animation = engine::Animation::createWithSpriteFrames({a, b}, 0.5f);
    SequenceBuilder(sprite.get()).hide().animate(animation).show().delay(1).removeSelf().run();
    md.step();
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_TRUE(sprite->isFrameDisplayed(a.get()));
    md.advance(0.6f);
    EXPECT_TRUE(sprite->isFrameDisplayed(b.get()));
    md.advance(0.5f);
    EXPECT_TRUE(sprite->isVisible());
    EXPECT_NE(sprite->getParent(), nullptr);
    md.advance(1.1f);
    EXPECT_EQ(sprite->getParent(), nullptr);
}

}  // namespace
