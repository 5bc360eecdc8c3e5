// Actions run by the director's action manager, frame by frame.
#include <gtest/gtest.h>

#include <functional>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/scene/node.hpp"
#include "tests/support/manual_director.hpp"

using namespace engine;
using testing_support::ManualDirector;

namespace {

// Each test gets a fresh director and a node placed at (10, 20) under its scene. The start is not
// the origin, so expected values are the start plus the offset, and a relative move cannot be
// mistaken for an absolute one.
class ActionRun : public ::testing::Test {
protected:
    ActionRun() {
        node = Node::create();
        node->setPosition(10, 20);
        md.scene()->addChild(node);
    }
    // Keep this declared before node: members are destroyed in reverse order, so the node
    // reference is dropped while the director still exists.
    ManualDirector md;
    RefPtr<Node> node;
};

// A zero-length action still counts as running until a tick reaches it. That tick applies the
// whole offset, 10 + 5 = 15, and removes it; progress taken as elapsed time over duration would
// divide by zero here.
TEST_F(ActionRun, ZeroDurationFinishesOnTheFirstTick) {
    node->runAction(MoveBy::create(0, Vec2(5, 0)));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    md.step();
    EXPECT_FLOAT_EQ(node->getPositionX(), 15);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionRun, SixtyFramesMakeOneSecond) {
    node->runAction(MoveTo::create(1, Vec2(100, 20)));
    // 59 frames of 1/60 s come to about 0.983 s, so the move must still be running. The sixtieth
    // must end it, although sixty float additions of 1/60 need not sum to exactly 1.
    md.step(59);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    md.step();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

TEST_F(ActionRun, SequenceRunsInstantsAsItPassesThem) {
    std::vector<std::string> log;
    // The callbacks capture log by reference, so it has to outlive every tick that can still reach
    // them.
    node->runAction(Sequence::create(CallFunc::create([&] { log.push_back("start"); }),
                                     MoveBy::create(0.5f, Vec2(10, 0)),
                                     CallFunc::create([&] { log.push_back("middle"); }), DelayTime::create(0.5f),
                                     CallFunc::create([&] { log.push_back("end"); })));
    // The leading callback has no length, so the first tick already passes it and goes on into the
    // move.
    md.step();
    EXPECT_EQ(log, std::vector<std::string>{"start"});
    // Now at 0.5 + 1/60 s, one frame past the end of the move. The extra frame from the step above
    // keeps this check, and the one at the full second, off the exact boundary.
    md.advance(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "middle"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 20);
    md.advance(0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "middle", "end"}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The fade ends at 0.5 s while the move is half done, at 10 + 50 = 60. The spawn has to stay alive
// until the move ends at 1 s.
TEST_F(ActionRun, SpawnLastsAsLongAsItsLongestMember) {
    node->runAction(Spawn::create(MoveBy::create(1, Vec2(100, 0)), FadeTo::create(0.5f, 0)));
    md.advance(0.5f);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_NEAR(node->getPositionX(), 60, 0.01f);
    md.advance(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionRun, RepeatRounds) {
    // Frame counts are in sixtieths of a second. A 0.25 s body ends a round every 15 frames, so
    // three rounds need 45 of the 60 given, and 31 frames pass the ends at 15 and 30 for two
    // calls. With a zero-length body the frame count is the number of calls, up to the limit set
    // by times.
    struct Case {
        const char* name;
        float bodyDelay;
        unsigned times;
        int frames;
        int expectedCalls;
        bool expectDone;
    };
    // A body of zero length runs once per tick instead of all its rounds at once.
    const Case cases[] = {
        {"quarter seconds, after one second", 0.25f, 3, 60, 3, true},
        {"quarter seconds, mid way", 0.25f, 3, 31, 2, false},
        {"zero length, three ticks", 0, 5, 3, 3, false},
        {"zero length, all rounds", 0, 5, 10, 5, true},
        {"zero rounds", 0.25f, 0, 2, 0, true},
    };
    for (const Case& c : cases) {
        int calls = 0;
        auto body = Sequence::create(DelayTime::create(c.bodyDelay), CallFunc::create([&] { ++calls; }));
        node->runAction(Repeat::create(body, c.times));
        md.step(c.frames);
        EXPECT_EQ(calls, c.expectedCalls) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions() == 0, c.expectDone) << c.name;
        // Cases that are not done leave a repeat running. It would raise the next case's action
        // count, and its callback refers to this round's calls, which is about to go out of scope.
        node->stopAllActions();
    }
}

// A body without length never uses up any time, so a loop that runs rounds until the frame's time
// is spent would not return. One call per tick is the rule: four ticks, four calls.
TEST_F(ActionRun, RepeatForeverNeverSpinsOnAZeroLengthBody) {
    int calls = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    md.step(4);
    EXPECT_EQ(calls, 4);
    node->stopAllActions();

    calls = 0;
    node->runAction(
        RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }))));
    // Ten rounds of 0.1 s fit exactly into the second, so the tenth call must not be lost to float
    // rounding.
    md.advance(1);
    EXPECT_EQ(calls, 10);
    // One huge frame catches up a bounded number of rounds.
    md.step(1, 1000);
    // Only the upper limit is checked: the ten earlier calls plus at most the cap for a single
    // update. The action must also survive the capped frame and remain registered.
    EXPECT_LE(calls, 10 + static_cast<int>(Repeat::MAX_ROUNDS_PER_UPDATE));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionRun, SpeedScalesTime) {
    // At double speed the 1 s move is over after 0.5 s, at 10 + 100 = 110.
    node->runAction(Speed::create(MoveBy::create(1, Vec2(100, 0)), 2));
    md.advance(0.5f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Both moves are active during the first half second. If each wrote its own start plus offset, the
// later one would wipe out the other's share; the sums must be 10 + 100 + 100 = 210 and 20 + 50 =
// 70.
TEST_F(ActionRun, MoversOnOneNodeAddUp) {
    node->runAction(MoveBy::create(1, Vec2(100, 0)));
    node->runAction(MoveBy::create(0.5f, Vec2(100, 50)));
    md.advance(1);
    EXPECT_NEAR(node->getPositionX(), 210, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 70, 1e-3f);
}

TEST_F(ActionRun, ReverseUndoesAndCloneRepeats) {
    using MakeAction = std::function<RefPtr<Action>()>;
    // Each entry must last 0.5 s in all, because the loop advances by just that much per run: the
    // repeat is 4 × 0.125 s, and the speed entry is 1 s at double rate.
    const std::pair<const char*, MakeAction> cases[] = {
        {"MoveBy", [] { return MoveBy::create(0.5f, Vec2(30, -40)); }},
        {"MoveTo", [] { return MoveTo::create(0.5f, Vec2(300, 400)); }},
        {"JumpBy", [] { return JumpBy::create(0.5f, Vec2(30, 0), 20, 3); }},
        {"JumpTo", [] { return JumpTo::create(0.5f, Vec2(70, 80), 20, 3); }},
        {"BezierBy",
         [] {
             return BezierBy::create(0.5f, {{0, 50}, {50, 50}, {50, 0}});
         }},
        {"BezierTo",
         [] {
             return BezierTo::create(0.5f, {{0, 50}, {50, 50}, {50, 0}});
         }},
        {"ScaleBy", [] { return ScaleBy::create(0.5f, 2, 4); }},
        {"ScaleTo", [] { return ScaleTo::create(0.5f, 3); }},
        {"RotateBy", [] { return RotateBy::create(0.5f, 400); }},
        {"RotateTo", [] { return RotateTo::create(0.5f, 200); }},
        {"FadeOut", [] { return FadeOut::create(0.5f); }},
        {"FadeTo", [] { return FadeTo::create(0.5f, 10); }},
        {"TintBy", [] { return TintBy::create(0.5f, -50, -100, -150); }},
        {"TintTo", [] { return TintTo::create(0.5f, 1, 2, 3); }},
        {"Sequence", [] { return Sequence::create(MoveBy::create(0.25f, Vec2(5, 0)), RotateBy::create(0.25f, 30)); }},
        {"Spawn", [] { return Spawn::create(MoveBy::create(0.5f, Vec2(5, 0)), ScaleBy::create(0.25f, 2)); }},
        {"Repeat", [] { return Repeat::create(MoveBy::create(0.125f, Vec2(5, 5)), 4); }},
        {"Ease", [] { return EaseBackIn::create(MoveBy::create(0.5f, Vec2(40, 0))); }},
        {"Speed", [] { return Speed::create(RotateBy::create(1, 45), 2); }},
    };
    for (const auto& [name, make] : cases) {
        // A new node per case keeps scale, rotation, colour and opacity left by one action out of
        // the next check.
        auto n = Node::create();
        n->setPosition(10, 20);
        md.scene()->addChild(n);
        RefPtr<Action> action = make();
        RefPtr<Action> copy = action->clone();
        ASSERT_TRUE(copy) << name;
        n->runAction(copy);
        md.advance(0.5f);
        Vec2 after = n->getPosition();
        // The reverse is taken from the copy that has run, not from the unused action. Actions
        // such as MoveTo are created with a target only, so the place to go back to is known only
        // once they have started on a node.
        RefPtr<Action> back = copy->reverse();
        ASSERT_TRUE(back) << name;
        n->runAction(back);
        md.advance(0.5f);
        EXPECT_TRUE(n->getPosition().fuzzyEquals(Vec2(10, 20), 1e-2f)) << name;
        EXPECT_NEAR(n->getScaleX(), 1, 1e-4f) << name;
        EXPECT_NEAR(n->getScaleY(), 1, 1e-4f) << name;
        // Angles are compared modulo full turns, so a node that ends at 360 degrees counts as back
        // at 0.
        EXPECT_NEAR(std::remainder(n->getRotation(), 360.0f), 0, 1e-2f) << name;
        // Opacity and colour may end one step below 255 through rounding.
        EXPECT_GE(n->getOpacity(), 254) << name;
        EXPECT_GE(n->getColor().b, 254) << name;
        // The original never ran; it plays the same again.
        n->runAction(action);
        md.advance(0.5f);
        EXPECT_TRUE(n->getPosition().fuzzyEquals(after, 1e-2f)) << name;
        n->removeFromParent();
    }
}

// A custom interval action: a subclass with a start and update(t).
class Recorder : public ActionInterval {
public:
    // The vector is borrowed, not owned, and must outlive the action. The constructor is private,
    // so instances come from here already held by a RefPtr.
    static RefPtr<Recorder> create(float d, std::vector<float>* seen) {
        return RefPtr<Recorder>(new Recorder(d, seen));
    }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        // -1 marks the start; it lies outside the 0 to 1 progress values this test expects.
        _seen->push_back(-1);
    }
    void update(float t) override { _seen->push_back(t); }

private:
    Recorder(float d, std::vector<float>* seen) : ActionInterval(d), _seen(seen) {}
    std::vector<float>* _seen;
};

TEST_F(ActionRun, CustomIntervalActionSeesStartAndProgress) {
    std::vector<float> seen;
    node->runAction(Recorder::create(4.0f / 60, &seen));
    // Four frames fill the duration with progress 0.25, 0.5, 0.75 and 1. With the start marker
    // that makes five entries, and the two spare frames must add none. The last value has to be
    // exactly 1, whatever rounding the elapsed time has gathered.
    md.step(6);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], -1);
    EXPECT_NEAR(seen[1], 0.25f, 1e-5f);
    EXPECT_EQ(seen[4], 1.0f);
}

TEST_F(ActionRun, InstantsChangeTheNode) {
    auto child = Node::create();
    node->addChild(child);
    child->runAction(Sequence::create(Place::create(Vec2(1, 2)), Hide::create(), ToggleVisibility::create(),
                                      FlipX::create(true), DelayTime::create(0.1f), RemoveSelf::create()));
    // The four instants before the delay all run in this one tick. Hide followed by
    // ToggleVisibility leaves the child visible, which shows that they run in order.
    md.step();
    EXPECT_EQ(child->getPosition(), Vec2(1, 2));
    EXPECT_TRUE(child->isVisible());
    // Ten seconds long, so it is surely still running when RemoveSelf fires just after 0.1 s.
    child->runAction(RotateBy::create(10, 90));
    md.advance(0.1f);
    // Removed with cleanup: its other actions stopped too.
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

}  // namespace
