/*
 * Runs Animate actions on a sprite and checks which frame is on show at chosen moments. The
 * fixture cuts one texture into four frames and builds animations from them, and the tests move
 * time forward through a manual director before asking for the index of the current frame. Timing,
 * looping, a shifted start, restoring the earlier frame, reversing and refused input are covered.
 */
#include "engine/actions/animate.hpp"

#include <gtest/gtest.h>

#include "engine/actions/action_composite.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;

namespace {

class AnimateTest : public testing::Test {
protected:
    void SetUp() override {
        RefPtr<Texture2D> texture = testing_support::solidTexture(40, 10, Color4B::WHITE);
        // The frames sit side by side at x = 0, 10, 20 and 30.
        for (int i = 0; i < 4; ++i) frames.push_back(SpriteFrame::create(texture, Rect(i * 10.0f, 0, 10, 10)));
        sprite = Sprite::createWithSpriteFrame(frames[0]);
        director.scene()->addChild(sprite);
    }
    // Which of the four frames the sprite shows, -1 for another.
    int shown() const {
        // Frames are matched by object identity. They all show the same plain white, so their
        // pixels could not tell them apart.
        RefPtr<SpriteFrame> f = sprite->getSpriteFrame();
        for (size_t i = 0; i < frames.size(); ++i)
            if (f.get() == frames[i].get()) return static_cast<int>(i);
        return -1;
    }
    RefPtr<Animation> animation(float delay = 0.1f, unsigned loops = 1) {
        return Animation::createWithSpriteFrames(frames, delay, loops);
    }

    testing_support::ManualDirector director;
    std::vector<RefPtr<SpriteFrame>> frames;
    RefPtr<Sprite> sprite;
};

}  // namespace

TEST_F(AnimateTest, ShowsEachFrameForItsDelayAndEndsOnTheLast) {
    RefPtr<Animate> animate = Animate::create(animation(0.1f, 2));
    ASSERT_TRUE(animate);
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.8f);
    // Starting on the last frame proves that the first tick really sets frame 0.
    sprite->setSpriteFrame(frames[3]);
    sprite->runAction(animate);
    director.step();  // 1/60 s in: the first frame
    EXPECT_EQ(shown(), 0);
    // The times keep clear of frame changes at multiples of 0.1 s. One loop takes 0.4 s, so 0.45 s
    // is 0.05 s into the second loop and shows frame 0 again.
    const std::pair<float, int> checkpoints[] = {{0.12f, 1}, {0.25f, 2}, {0.35f, 3}, {0.45f, 0}, {0.75f, 3}};
    // One frame has already been played, and advance takes a difference rather than an absolute
    // time.
    float at = 1.0f / 60;
    for (const auto& [time, frame] : checkpoints) {
        director.advance(time - at);
        at = time;
        EXPECT_EQ(shown(), frame) << "at " << time << " s";
    }
    director.advance(0.2f);
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(AnimateTest, StartsPartWayThroughItsCycleAndKeepsTheShiftWhenRepeated) {
    RefPtr<Animate> animate = Animate::create(animation());
    animate->setStartTime(0.25f);  // half way through the third frame
    sprite->runAction(RepeatForever::create(animate));
    director.step();
    EXPECT_EQ(shown(), 2);
    director.advance(0.1f);
    EXPECT_EQ(shown(), 3);
    director.advance(0.1f);
    EXPECT_EQ(shown(), 0);  // wrapped around inside the first cycle
    // About 0.417 s have now run: 0.4 s completed the first cycle, and 0.017 s into the next plus
    // the 0.25 s shift gives 0.267 s, which is in the third frame.
    director.advance(0.2f);
    EXPECT_EQ(shown(), 2);  // the next cycle starts at the same point
    // Start times outside one cycle wrap; non-numbers mean the start.
    animate->setStartTime(0.65f);
    // The cycle is 0.4 s long, so 0.65 wraps to 0.25, and -0.1 below wraps upwards to 0.3.
    EXPECT_NEAR(animate->getStartTime(), 0.25f, 1e-5f);
    animate->setStartTime(-0.1f);
    EXPECT_NEAR(animate->getStartTime(), 0.3f, 1e-5f);
    animate->setStartTime(NAN);
    EXPECT_EQ(animate->getStartTime(), 0.0f);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAsked) {
    RefPtr<Animation> a = animation();
    a->setRestoreOriginalFrame(true);
    // Frame 2 is neither the first nor the last of the animation, so seeing it at the end can only
    // come from the restore.
    sprite->setSpriteFrame(frames[2]);
    sprite->runAction(Animate::create(a));
    director.advance(0.15f);
    EXPECT_EQ(shown(), 1);
    director.advance(0.5f);
    EXPECT_EQ(shown(), 2);  // back to what it showed before
}

TEST_F(AnimateTest, ReversesPlaysOnNonSpritesHarmlesslyAndRefusesEmptyAnimations) {
    RefPtr<Action> backwards = Animate::create(animation())->reverse();
    ASSERT_TRUE(backwards);
    sprite->runAction(backwards);
    director.step();
    EXPECT_EQ(shown(), 3);
    RefPtr<Node> plain = Node::create();
    director.scene()->addChild(plain);
    // A plain node has no frame to set; playing to the end without a crash is the whole check.
    plain->runAction(Animate::create(animation()));
    director.advance(0.5f);
    EXPECT_FALSE(Animate::create(nullptr));
    EXPECT_FALSE(Animate::create(Animation::create()));
    RefPtr<Action> copy = Animate::create(animation())->clone();
    EXPECT_TRUE(dynamic_cast<Animate*>(copy.get()));
}
