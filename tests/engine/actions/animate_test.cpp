// Frame animations played on a sprite by the director's action manager.
#include <gtest/gtest.h>

#include <vector>

#include "engine/actions/action_animate.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;
using testing_support::ManualDirector;

namespace {

class AnimateTest : public ::testing::Test {
protected:
    AnimateTest() {
        auto texture = testing_support::solidTexture(40, 10, Color4B(255, 255, 255, 255));
        for (int k = 0; k < 4; ++k) frames.push_back(SpriteFrame::create(texture, Rect(10.0f * k, 0, 10, 10)));
        original = SpriteFrame::create(texture, Rect(0, 0, 40, 10));
        sprite = Sprite::createWithSpriteFrame(original);
        md.scene()->addChild(sprite);
    }
    // The index of the frame on show, or -1 for another.
    int shown() const {
        for (size_t k = 0; k < frames.size(); ++k) {
            if (sprite->isFrameDisplayed(frames[k].get())) return static_cast<int>(k);
        }
        return -1;
    }
    ManualDirector md;
    std::vector<RefPtr<SpriteFrame>> frames;
    RefPtr<SpriteFrame> original;
    RefPtr<Sprite> sprite;
};

TEST_F(AnimateTest, FramesInTurnOverEveryLoop) {
    struct Case {
        const char* name;
        std::vector<float> units;  // per frame
        unsigned loops;
        bool restore;
        std::vector<std::pair<int, int>> framesThenShown;  // frames stepped (cumulative), frame index
        float duration;
    };
    // 0.1 s a unit: six frames of 1/60 each.
    const std::vector<Case> cases = {
        {"one loop", {1, 1, 1}, 1, false, {{1, 0}, {6, 1}, {11, 1}, {12, 2}, {18, 2}, {30, 2}}, 0.3f},
        {"two loops start over", {1, 1}, 2, false, {{5, 0}, {6, 1}, {12, 0}, {18, 1}, {24, 1}}, 0.4f},
        {"longer frames hold longer", {2, 1, 1}, 1, false, {{6, 0}, {11, 0}, {12, 1}, {18, 2}}, 0.4f},
        {"the original frame comes back", {1, 1}, 1, true, {{6, 1}, {12, -1}}, 0.2f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sprite->setSpriteFrame(original);
        auto animation = Animation::create();
        for (size_t k = 0; k < c.units.size(); ++k) animation->addSpriteFrame(frames[k], c.units[k]);
        animation->setDelayPerUnit(0.1f);
        animation->setLoops(c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        auto animate = Animate::create(animation);
        EXPECT_FLOAT_EQ(animate->getDuration(), c.duration);
        sprite->runAction(animate);
        int stepped = 0;
        for (const auto& [frame, index] : c.framesThenShown) {
            SCOPED_TRACE(frame);
            md.step(frame - stepped);
            stepped = frame;
            EXPECT_EQ(shown(), index);
        }
        sprite->stopAllActions();
    }
}

TEST_F(AnimateTest, CopiesAndReverses) {
    auto animation = Animation::createWithSpriteFrames({frames[0], frames[1], frames[2]}, 0.1f);
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    auto backwards = Animate::create(animation)->reverse();
    ASSERT_NE(backwards, nullptr);
    sprite->runAction(backwards);
    md.step();
    EXPECT_EQ(shown(), 2);
    md.step(12);
    EXPECT_EQ(shown(), 0);
    // A copy plays on its own; other nodes than sprites are left alone.
    auto plain = Node::create();
    md.scene()->addChild(plain);
    plain->runAction(Animate::create(animation)->clone());
    md.step(20);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

}  // namespace
