/*
 * Checks that JSON descriptions become engine actions with the right effect over time. Most cases
 * attach a sprite to the director's scene, run the built action on it, step time by hand and
 * compare the sprite's state with values worked out from the description. Delays are judged by
 * their duration alone, and descriptions that cannot be built must give null. Time moves on just
 * when a case calls `director.advance`, so all actions started before such a call share the same
 * clock.
 */
#include "game/components/render/action_factory.hpp"

#include <gtest/gtest.h>

#include "engine/actions/action_interval.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/game/components/render/render_fixture.hpp"

namespace {

using engine::RefPtr;
using render_test::record;

class ActionFactoryTest : public render_test::RenderFixture {
protected:
    // A sprite in the running scene running the action built from the description.
    RefPtr<engine::Sprite> run(const std::string& json) {
        // The sprite joins the scene before the action starts, since the cases drive it by
        // stepping the director.
        RefPtr<engine::Sprite> sprite = engine::Sprite::create();
        director.scene()->addChild(sprite);
        RefPtr<engine::Action> action = ActionFactory::create(record(json));
        EXPECT_NE(action, nullptr) << json;
        sprite->runAction(action);
        return sprite;
    }
    static float delayOf(const std::string& json) {
        // The cast gives null when the action has no duration to ask for. The case then fails and
        // gets -1, which no expectation below accepts, instead of reading through a null pointer.
        auto delay = engine::dynamicRefCast<engine::FiniteTimeAction>(ActionFactory::create(record(json)));
        EXPECT_NE(delay, nullptr) << json;
        return delay ? delay->getDuration() : -1;
    }
};

TEST_F(ActionFactoryTest, IntervalActionsAtChosenTimes) {
    auto move = run(R"({"type": "MoveBy", "duration": 1, "dx": 60, "dy": -30})");
    auto turn = run(R"({"type": "RotateBy", "duration": 1, "angle": 90})");
    auto scale = run(R"({"type": "ScaleTo", "duration": 1, "s": 3})");
    auto both = run(R"({"type": "ScaleTo", "duration": 1, "s": 3, "sx": 2, "sy": 4})");
    auto onlyX = run(R"({"type": "ScaleTo", "duration": 1, "s": 3, "sx": 2})");
    // The text entry and the unknown type are skipped and take no time. That leaves two halves of
    // 0.5 s: after the first the move has reached 10 and the turn is still at 0, after the second
    // the turn is at 90.
    auto sequence = run(R"({"type": "Sequence", "innerActions": [
        {"type": "MoveBy", "duration": 0.5, "dx": 10}, "not an action", {"type": "Nope"},
        {"type": "RotateBy", "duration": 0.5, "angle": 90}]})");
    // Members run side by side and the longest sets the length. At 0.5 s the move is half way, at
    // 5, while the shorter turn has already reached 90.
    auto spawn = run(R"({"type": "Spawn", "innerActions": [
        {"type": "MoveBy", "duration": 1, "dx": 10}, {"type": "RotateBy", "duration": 0.5, "angle": 90}]})");

    director.advance(0.5f);
    EXPECT_NEAR(move->getPositionX(), 30, 0.01);
    EXPECT_NEAR(move->getPositionY(), -15, 0.01);
    EXPECT_NEAR(turn->getRotation(), 45, 0.01);
    // ScaleTo starts from the sprite's own scale of 1, so half way to 3 is 2.
    EXPECT_NEAR(scale->getScaleX(), 2, 0.01);
    EXPECT_NEAR(sequence->getPositionX(), 10, 0.01);
    EXPECT_NEAR(sequence->getRotation(), 0, 0.01) << "the members that cannot be built are left out";
    EXPECT_NEAR(spawn->getPositionX(), 5, 0.01);
    EXPECT_NEAR(spawn->getRotation(), 90, 0.01);

    director.advance(0.5f);
    EXPECT_NEAR(move->getPositionX(), 60, 0.01);
    EXPECT_NEAR(turn->getRotation(), 90, 0.01);
    EXPECT_FLOAT_EQ(scale->getScaleY(), 3);
    EXPECT_FLOAT_EQ(both->getScaleX(), 2);
    EXPECT_FLOAT_EQ(both->getScaleY(), 4);
    EXPECT_FLOAT_EQ(onlyX->getScaleX(), 3) << "sx without sy scales uniformly to s";
    EXPECT_FLOAT_EQ(onlyX->getScaleY(), 3);
    EXPECT_NEAR(sequence->getRotation(), 90, 0.01);
    EXPECT_NEAR(spawn->getPositionX(), 10, 0.01);
    // These actions last 1 s in total, the nested ones included, so by now they must have left
    // their sprites.
    for (auto* s : {move.get(), turn.get(), scale.get(), sequence.get(), spawn.get()})
        EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionFactoryTest, RepeatCountsAndZeroRepeatsForever) {
    auto twice = run(R"({"type": "Repeat", "count": 2, "innerAction": {"type": "MoveBy", "duration": 0.5, "dx": 10}})");
    auto forever =
        run(R"({"type": "Repeat", "count": 0, "innerAction": {"type": "MoveBy", "duration": 0.5, "dx": 10}})");
    // A negative count is treated like 0: one or two rounds would be over long before the ten
    // seconds are up.
    auto negative =
        run(R"({"type": "Repeat", "count": -3, "innerAction": {"type": "MoveBy", "duration": 0.5, "dx": 1}})");
    // Ten seconds hold 20 rounds of 0.5 s at 10 units a round, so the endless repeat reaches 200
    // while the repeat of two stops at 20.
    director.advance(10);
    EXPECT_NEAR(twice->getPositionX(), 20, 0.01);
    EXPECT_EQ(twice->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(forever->getPositionX(), 200, 0.1);
    EXPECT_EQ(forever->getNumberOfRunningActions(), 1u) << "never ends";
    EXPECT_EQ(negative->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionFactoryTest, DelaysFixedDrawnSwappedAndNegative) {
    EXPECT_FLOAT_EQ(delayOf(R"({"type": "Delay", "duration": 0.75})"), 0.75f);
    // A missing duration and a negative one both read as 0, for a move as well as for a delay.
    EXPECT_FLOAT_EQ(delayOf(R"({"type": "Delay"})"), 0);
    EXPECT_FLOAT_EQ(delayOf(R"({"type": "Delay", "duration": -2})"), 0);
    EXPECT_FLOAT_EQ(delayOf(R"({"type": "MoveBy", "duration": -2, "dx": 5})"), 0);
    // Both start beyond the far end of the range, so the first draw replaces them.
    float lowest = 10, highest = 0;
    for (int i = 0; i < 200; ++i) {
        const float d = delayOf(R"({"type": "Delay", "duration": [1, 3]})");
        // Bounds in the wrong order must give the same range, so both draws go through the same
        // checks.
        const float swapped = delayOf(R"({"type": "Delay", "duration": [3, 1]})");
        for (float v : {d, swapped}) {
            EXPECT_GE(v, 1);
            EXPECT_LE(v, 3);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    // An even draw lands below 1.2 about one time in ten, so 400 draws are ample to come near both
    // ends.
    EXPECT_LT(lowest, 1.2f) << "drawn across the range";
    EXPECT_GT(highest, 2.8f);
    // A negative bound reads 0 before the draw.
    const float clamped = delayOf(R"({"type": "Delay", "duration": [-4, 0.5]})");
    EXPECT_GE(clamped, 0);
    EXPECT_LE(clamped, 0.5f);
}

TEST_F(ActionFactoryTest, AnimateShowsTheInlineFramesInTurn) {
    picture("red.png", 4, 4, engine::Color4B(255, 0, 0, 255));
    picture("blue.png", 4, 4, engine::Color4B(0, 0, 255, 255));
    auto sprite = run(R"({"type": "Animate", "animation": {"frames": ["red.png", "blue.png"], "delay": 0.25}})");
    director.advance(0.1f);
    // Comparing pointers works because the cache is asked for the same name again. At 0.1 s the
    // first frame's 0.25 s is still running; the next step brings the total to 0.3 s, inside the
    // second frame.
    EXPECT_EQ(sprite->getTexture(), engine::TextureCache::getInstance().addImage("red.png").get());
    director.advance(0.2f);
    EXPECT_EQ(sprite->getTexture(), engine::TextureCache::getInstance().addImage("blue.png").get());
}

TEST_F(ActionFactoryTest, NothingToBuildGivesNone) {
    // The rows fail at different depths: no type, an unknown or non-text type, a repeat with
    // nothing inside, a repeat within a repeat, groups left without a usable member, and an
    // animation with no frames that load.
    for (const char* json : {
             R"({})",
             R"({"type": "Explode"})",
             R"({"type": 5})",
             R"({"type": "Repeat", "count": 2})",
             R"({"type": "Repeat", "innerAction": {"type": "Repeat", "innerAction": {"type": "Delay"}}})",
             R"({"type": "Sequence", "innerActions": [{"type": "Nope"}]})",
             R"({"type": "Spawn", "innerActions": "none"})",
             R"({"type": "Animate"})",
             R"({"type": "Animate", "animation": {"frames": ["missing.png"]}})",
         }) {
        EXPECT_EQ(ActionFactory::create(record(json)), nullptr) << json;
    }
}

}  // namespace
