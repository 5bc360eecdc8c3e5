/*
 * Drives platforms frame by frame with the mover system and checks their speeds, pauses and
 * positions. platform() makes a mover with its body and remembers that body in lastBody, which
 * run() follows and the tests read. The recorded motion comes back as spans, each with a speed and
 * the seconds it lasted.
 */
#include "game/components/mover/mover_system.hpp"

#include "game/components/mover/mover_component.hpp"
#include "tests/game/components/mover/mover_timeline.hpp"
#include "tests/game/components/system_world_fixture.hpp"

namespace {

using engine::RefPtr;
using mover_test::Span;
using mover_test::Track;

// A change of speed falls on a frame, so a span may be off by a frame or two: 2.5 frames are about
// 0.04 s.
constexpr float FRAME_TOLERANCE = 2.5f / 60;

class MoverSystemTest : public system_test::SystemWorld<MoverSystem> {
protected:
    // A kinematic platform of 3 x 0.5 m whose range along x runs from `from` to `to`, placed with its
    // left edge at `left`.
    RefPtr<MoverComponent> platform(float from, float to, float left, float forward, float backward, float pauseAtMax,
                                    float pauseAtMin, b2BodyType type = b2_kinematicBody) {
        RefPtr<MoverComponent> mover = MoverComponent::create(MoverComponent::Orientation::Horizontal, {3, 0.5f});
        mover->setBounds(from, to);
        mover->setForwardSpeed(forward);
        mover->setBackwardSpeed(backward);
        mover->setPauseAtMax(pauseAtMax);
        mover->setPauseAtMin(pauseAtMin);
        // A body's position is its centre, half of the 3 m width from the left edge. Within a
        // range of 0 to 10 the centre thus runs from 1.5 to 8.5.
        lastBody = body(type, b2Vec2(left + 1.5f, 5));
        entity(lastBody, mover);
        return mover;
    }
    // Follows the platform made last; earlier ones go on moving in the same world unrecorded.
    std::vector<Span> run(float seconds) {
        Track track{lastBody, true, {}};
        mover_test::record({&track}, seconds, [this] { frame(); });
        return track.spans();
    }
    b2Body* lastBody = nullptr;
};

void expectSpan(const Span& got, float speed, float seconds, const char* what) {
    EXPECT_NEAR(got.speed, speed, 1e-4) << what << ": " << got;
    EXPECT_NEAR(got.seconds, seconds, FRAME_TOLERANCE) << what << ": " << got;
}

TEST_F(MoverSystemTest, StartedInsideItGoesRightStopsAtEachEndForThatEndsPauseAndComesBack) {
    // Range 0..10 with a 3 m platform: 7 m of travel.
    platform(0, 10, 4, 2, 1, 1.5f, 0.5f);
    // The six spans take 1.5 + 1.5 + 7 + 0.5 + 3.5 + 1.5 = 15.5 s, so 22 s let the sixth end and
    // its length can be checked.
    const std::vector<Span> spans = run(22);
    ASSERT_GE(spans.size(), 6u);
    expectSpan(spans[0], 2, 1.5f, "from the middle to the right end");  // 3 m at 2 m/s
    expectSpan(spans[1], 0, 1.5f, "the pause at the upper end");
    expectSpan(spans[2], -1, 7, "back at the backward speed");
    expectSpan(spans[3], 0, 0.5f, "the pause at the lower end");
    expectSpan(spans[4], 2, 3.5f, "out again");
    expectSpan(spans[5], 0, 1.5f, "");
    EXPECT_GT(lastBody->GetPosition().x, 1.4f);
    EXPECT_LT(lastBody->GetPosition().x, 8.6f);
}

TEST_F(MoverSystemTest, APlatformThatCannotMoveOutwardStaysInItsRange) {
    struct Case {
        const char* label;
        float from, to, speed;
    };
    // A range no longer than the platform touches both ends at once; a fast platform crosses its
    // whole range in one frame. Either used to be sent away for good while leaving an end.
    const Case cases[] = {
        {"range shorter than the platform", 0, 2, 2},
        {"range as long as the platform", 0, 3, 2},
        {"crossed in one frame", 0, 4, 100},
        {"beyond the speed limit", 0, 4, 1e6f},
    };
    // At 100 m/s a frame covers about 1.67 m, more than the 1 m of travel that a 3 m platform has
    // in a range of 4. Platforms of earlier cases stay in the world, but kinematic bodies do not
    // collide with each other.
    for (const Case& c : cases) {
        platform(c.from, c.to, c.from, c.speed, c.speed, 0.2f, 0.2f);
        float lowest = 1e9f, highest = -1e9f;
        for (int i = 0; i < 600; ++i) {
            frame();
            lowest = std::min(lowest, lastBody->GetPosition().x);
            highest = std::max(highest, lastBody->GetPosition().x);
        }
        // At most a frame's travel beyond an end (a step moves a body 2 m at most).
        const float slack = std::min(c.speed / 60, 2.0f) + 1e-3f;
        EXPECT_GE(lowest, c.from + 1.5f - slack) << c.label;
        // In a range of 2 the centre's upper limit, 2 - 1.5 = 0.5, lies below its start at 1.5.
        // The missing metre is added back, so the platform may stay where it began.
        EXPECT_LE(highest, c.to - 1.5f + slack + (c.to - c.from < 3 ? 3 - (c.to - c.from) : 0)) << c.label;
        EXPECT_LE(std::fabs(lastBody->GetLinearVelocity().x), MoverComponent::MAX_SPEED) << c.label;
    }
}

TEST_F(MoverSystemTest, AnInactivePlatformStandsStillUntilActiveAgainAndAStaticBodyIsLeftAlone) {
    RefPtr<MoverComponent> mover = platform(0, 10, 0, 2, 2, 0, 0);
    for (int i = 0; i < 60; ++i) frame();
    // Makes sure it was moving: after a second its centre is near 3.5, well short of the end at
    // 8.5.
    ASSERT_GT(lastBody->GetLinearVelocity().x, 1);
    mover->setActive(false);
    // The system needs a frame to notice the switch and stop the body, so the position to hold is
    // read after it.
    frame();
    const float x = lastBody->GetPosition().x;
    for (int i = 0; i < 120; ++i) frame();
    EXPECT_EQ(lastBody->GetPosition().x, x) << "a switched-off platform would otherwise drift on for ever";
    mover->setActive(true);
    frame();
    EXPECT_FLOAT_EQ(lastBody->GetLinearVelocity().x, 2);

    platform(0, 10, 4, 2, 2, 0, 0, b2_staticBody);
    run(1);
    EXPECT_EQ(lastBody->GetPosition().x, 5.5f);
}

TEST_F(MoverSystemTest, AFirstDelayHoldsThePlatformThatManySecondsAndOneMore) {
    RefPtr<MoverComponent> mover = platform(0, 10, 4, 2, 2, 0, 0);
    mover->setFirstDelay(3);
    const std::vector<Span> spans = run(5);
    ASSERT_GE(spans.size(), 2u);
    // The timer counts from -1 up to the delay of 3, which makes 4 seconds. The run ends about a
    // second into the next span, so that one's length is not checked.
    expectSpan(spans[0], 0, 4, "the timer starts at -1");
    EXPECT_NEAR(spans[1].speed, 2, 1e-4);
}

}  // namespace
