// Content-size tweens run by the real director.
#include "mirel/animations/resize_to.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "engine/scene/node.hpp"
#include "mirel/animations/action_builder.hpp"
#include "tests/support/manual_director.hpp"

using namespace engine;
using namespace Mirel::Animations;
using testing_support::ManualDirector;

namespace {

// The node starts at 100 x 50, so width and height have different values throughout and a mix-up
// of the two would show.
class ResizeToTest : public ::testing::Test {
protected:
    ResizeToTest() {
        node = Node::create();
        node->setContentSize(Size(100, 50));
        md.scene()->addChild(node);
    }
    void expectSize(float w, float h) {
        EXPECT_NEAR(node->getContentSize().width, w, 0.01f);
        EXPECT_NEAR(node->getContentSize().height, h, 0.01f);
    }
    ManualDirector md;
    RefPtr<Node> node;
};

// Both sides move linearly and together: halfway from (100, 50) to (200, 100) is (150, 75), in
// either direction.
TEST_F(ResizeToTest, GrowsFromTheSizeAtStartThenBack) {
    auto grow = ResizeTo::create(1, Size(200, 100));
    ASSERT_NE(grow, nullptr);
    node->runAction(grow);
    md.advance(0.5f);
    expectSize(150, 75);
    md.advance(0.5f);
    expectSize(200, 100);
    // Back to where it last started, over the same time.
    auto back = dynamicRefCast<ResizeTo>(grow->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 1);
    node->runAction(back);
    md.advance(0.5f);
    expectSize(150, 75);
    md.advance(0.5f);
    expectSize(100, 50);
}

// The clone is a separate action with the same duration and target, and it works although the
// original never ran. In the builder it follows a 0.5 s delay, so the size is untouched at 0.5 s
// and reaches (10, 20) at 1 s.
TEST_F(ResizeToTest, CopyAndBuilderStep) {
    auto original = ResizeTo::create(0.5f, Size(10, 20));
    auto copy = dynamicRefCast<ResizeTo>(original->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, original);
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.5f);
    EXPECT_EQ(copy->getTargetSize(), Size(10, 20));
    SequenceBuilder(node.get()).delay(0.5f).add(copy).run();
    md.advance(0.5f);
    expectSize(100, 50);
    md.advance(0.5f);
    expectSize(10, 20);
}

// Updating before a start, or after a start on a null target, is harmless and leaves the node's
// size alone. A size with NaN or infinity on either side is refused at creation with null, so
// callers must check the result.
TEST_F(ResizeToTest, NoTargetOrNoSize) {
    auto idle = ResizeTo::create(1, Size(10, 10));
    idle->update(0.5f);  // never started: nothing to resize
    idle->startWithTarget(nullptr);
    idle->update(1);
    expectSize(100, 50);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ResizeTo::create(1, Size(nan, 10)), nullptr);
    EXPECT_EQ(ResizeTo::create(1, Size(10, std::numeric_limits<float>::infinity())), nullptr);
}

}  // namespace
