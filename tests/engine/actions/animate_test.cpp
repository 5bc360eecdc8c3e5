#include "engine/actions/animate.hpp"

#include <gtest/gtest.h>

#include "engine/actions/action_instant.hpp"
#include "engine/assets/texture_2d.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/support/manual_director.hpp"

using namespace engine;
using testing_support::ManualDirector;

namespace {

// Three frames side by side in one 30 x 10 texture, the middle one shown twice as long.
struct Strip {
    Strip() {
        texture = Texture2D::createWithPixels(30, 10, std::vector<uint8_t>(30 * 10 * 4, 255));
        for (int i = 0; i < 3; ++i) frames.push_back(SpriteFrame::create(texture, Rect(10.0f * i, 0, 10, 10)));
        animation = Animation::create();
        animation->addSpriteFrame(frames[0], 1);
        animation->addSpriteFrame(frames[1], 2);
        animation->addSpriteFrame(frames[2], 1);
        animation->setDelayPerUnit(0.1f);
    }
    float shownX(const Sprite& s) const { return s.getTextureRect().origin.x; }
    RefPtr<Texture2D> texture;
    std::vector<RefPtr<SpriteFrame>> frames;
    RefPtr<Animation> animation;
};

TEST(Animate, ShowsEachFrameForItsDelayAndLoops) {
    Strip strip;
    strip.animation->setLoops(2);
    auto sprite = Sprite::createWithSpriteFrame(strip.frames[0]);
    auto animate = Animate::create(strip.animation);
    EXPECT_NEAR(animate->getDuration(), 0.8f, 1e-5f);
    const std::pair<float, float> shownAt[] = {{0.05f, 0}, {0.15f, 10}, {0.25f, 10}, {0.35f, 20},
                                               {0.45f, 0}, {0.55f, 10}, {1.0f, 20}};
    animate->startWithTarget(sprite.get());
    for (auto [seconds, x] : shownAt) {
        animate->update(seconds / 0.8f);
        EXPECT_EQ(strip.shownX(*sprite), x) << seconds;
    }
    EXPECT_FALSE(Animate::create(nullptr));
}

TEST(Animate, RestoresTheOriginalFrameWhenAskedAndReverses) {
    ManualDirector md;
    Strip strip;
    strip.animation->setRestoreOriginalFrame(true);
    auto sprite = Sprite::createWithSpriteFrame(strip.frames[2]);
    md.scene()->addChild(sprite);
    sprite->runAction(Animate::create(strip.animation));
    md.step(9);  // 0.15 s: the middle frame
    EXPECT_EQ(strip.shownX(*sprite), 10);
    md.advance(0.4f);
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(strip.shownX(*sprite), 20);  // back to the frame it had

    auto reversed = Animate::create(strip.animation)->reverse();
    reversed->startWithTarget(sprite.get());
    reversed->update(0.1f);
    EXPECT_EQ(strip.shownX(*sprite), 20);
    reversed->update(0.9f);
    EXPECT_EQ(strip.shownX(*sprite), 0);
}

TEST(Animate, FlipActionsMirrorSprites) {
    Strip strip;
    auto sprite = Sprite::createWithSpriteFrame(strip.frames[0]);
    auto flipX = FlipX::create(true);
    flipX->startWithTarget(sprite.get());
    flipX->update(1);
    auto flipY = FlipY::create(true);
    flipY->startWithTarget(sprite.get());
    flipY->update(1);
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
    auto undo = flipX->reverse();
    undo->startWithTarget(sprite.get());
    undo->update(1);
    EXPECT_FALSE(sprite->isFlippedX());
}

}  // namespace
