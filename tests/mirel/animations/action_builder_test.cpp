// Builder chains run on a node by the real director, stepped frame by frame.
#include "mirel/animations/action_builder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/assets/texture_2d.hpp"
#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/manual_director.hpp"
#include "tests/support/render_probe.hpp"

using namespace engine;
using namespace Mirel::Animations;
using testing_support::ManualDirector;

namespace {

// These stop the build, not a test run, if a builder becomes copyable. Moving has to stay
// possible, since MovedBuilderKeepsItsSteps hands the steps of one builder to another.
static_assert(!std::is_copy_constructible_v<SequenceBuilder> && !std::is_copy_assignable_v<RepeatBuilder>);
static_assert(std::is_move_constructible_v<SpawnBuilder>);

// A hand-stepped director and a node in its scene. The node starts at (10, 20), off the origin, so
// that relative and absolute moves end in different places: a move by 100 reaches x 110, a move to
// 100 would stop at 100.
class ActionBuilderTest : public ::testing::Test {
protected:
    ActionBuilderTest() {
        node = Node::create();
        node->setPosition(10, 20);
        md.scene()->addChild(node);
    }
    // Steps the director on to an absolute time since the start of the test.
    void advanceTo(float seconds) {
        // Only the difference is run, so times must not go backward: after 0.25, a call for 0.5
        // runs another 0.25 s. A test that restarts its clock has to set elapsed back to 0.
        md.advance(seconds - elapsed);
        elapsed = seconds;
    }
    // Declared before the node, so the node's reference is dropped first and the director goes
    // last.
    ManualDirector md;
    RefPtr<Node> node;
    float elapsed = 0;
};

// The expected state of the node at one moment. The defaults describe an untouched node, so a row
// can stop after its last unusual value. As running comes last and defaults to true, a row for a
// finished chain has to spell out the fields before it.
struct Check {
    float at;
    float x, y;
    float scale = 1;
    int opacity = 255;
    float rotation = 0;
    int calls = 0;
    bool running = true;
};

struct ChainCase {
    const char* name;
    // Receives the loop's counter by reference, because a callback step counts long after this
    // function has returned.
    std::function<void(Node*, int& calls)> start;
    std::vector<Check> checks;
};

TEST_F(ActionBuilderTest, ChainsOverTime) {
    // Positions are the start plus the share of time done. In the spawn case at 0.25 s the
    // one-second move is a quarter done, 10 + 25 = 35, while the half-second scale is half done,
    // 1.5, and the fade is near 128. The group ends with its longest step, so it still runs at
    // 0.5.
    const std::vector<ChainCase> cases = {
        {"sequence runs its steps one after another",
         [](Node* n, int&) { SequenceBuilder(n).moveBy(0.5f, 100, 0).moveYBy(0.5f, 50).run(); },
         {{0.25f, 60, 20}, {0.5f, 110, 20}, {0.75f, 110, 45}, {1, 110, 70, 1, 255, 0, 0, false}}},
        {"spawn runs its steps together for as long as the longest",
         [](Node* n, int&) { SpawnBuilder(n).moveBy(1, 100, 0).scaleTo(0.5f, 2).fadeOut(0.5f).run(); },
         {{0.25f, 35, 20, 1.5f, 128}, {0.5f, 60, 20, 2, 0}, {1, 110, 20, 2, 0, 0, 0, false}}},
        {"panel shows: scale and fade together, then the callback",
         [](Node* n, int& calls) {
             // From zero, 0.15 of 0.25 s is 0.6 of the way: scale 0.6 and opacity 153. The
             // callback is due in the same frame in which the group ends.
             n->setScale(0);
             n->setOpacity(0);
             SequenceBuilder(n).beginSpawn().scaleTo(0.25f, 1).fadeTo(0.25f, 255).done().call([&] { ++calls; }).run();
         },
         {{0.15f, 10, 20, 0.6f, 153, 0, 0}, {0.25f, 10, 20, 1, 255, 0, 1, false}}},
        {"a step after done is appended to the parent after the group",
         [](Node* n, int&) {
             // The group lasts 0.5 s, as long as its move. The delay then fills 0.5 to 1 and the
             // vertical move 1 to 1.5, which shows that steps written after done() wait for the
             // group.
             SequenceBuilder(n)
                 .beginSpawn()
                 .moveBy(0.5f, 100, 0)
                 .scaleTo(0.25f, 2)
                 .done()
                 .delay(0.5f)
                 .moveYBy(0.5f, 100)
                 .run();
         },
         {{0.5f, 110, 20, 2}, {1, 110, 20, 2}, {1.25f, 110, 70, 2}, {1.5f, 110, 120, 2, 255, 0, 0, false}}},
        {"eased steps follow quadratic ease-out",
         [](Node* n, int&) {
             // Ease-out at half time is 1 - 0.5 * 0.5 = 0.75, so x is 10 + 75, scale 1 + 1.5 and
             // opacity 191. The moveTo and the moveYBy run together and must add up, not overwrite
             // each other: y is 20 + 30 = 50.
             n->setOpacity(0);
             SpawnBuilder(n)
                 .moveTo<EaseQuadOut>(1, 110, 20)
                 .scaleTo<EaseQuadOut>(1, 3)
                 .fadeIn<EaseQuadOut>(1)
                 .moveYBy<EaseQuadOut>(1, 40)
                 .run();
         },
         // At half time the curve is at 0.75.
         {{0.5f, 85, 50, 2.5f, 191}, {1, 110, 60, 3, 255, 0, 0, false}}},
        {"eased fades and moves by",
         [](Node* n, int&) { SpawnBuilder(n).moveBy<EaseQuadOut>(1, -40, 0).fadeOut<EaseQuadOut>(1).run(); },
         {{0.5f, -20, 20, 1, 64}}},
        {"fade to, rotate by and a curve",
         [](Node* n, int&) {
             // At half time the cubic curve weighs its four points 1, 3, 3, 1 over 8: x is (10 +
             // 30 + 330 + 110) / 8 = 60 and y is (20 + 360 + 360 + 20) / 8 = 95. The eased fade
             // has no length and must still land on 100.
             SpawnBuilder(n)
                 .fadeTo(0.5f, 100)
                 .fadeTo<EaseQuadOut>(0, 100)
                 .rotateBy(1, 90)
                 .bezierTo(1, BezierConfig{{10, 120}, {110, 120}, {110, 20}})
                 .run();
         },
         {{0.5f, 60, 95, 1, 100, 45}, {1, 110, 20, 1, 100, 90, 0, false}}},
        {"place puts the node at once",
         [](Node* n, int&) { SequenceBuilder(n).delay(0.25f).place(300, 400).moveBy(0.25f, 10, 0).run(); },
         {{0.2f, 10, 20}, {0.25f, 300, 400}, {0.5f, 310, 400, 1, 255, 0, 0, false}}},
        {"repeat of one step and times 1 runs it once",
         [](Node* n, int&) { RepeatBuilder(n).moveBy(0.5f, 100, 0).run(); },
         {{0.5f, 110, 20, 1, 255, 0, 0, false}, {1, 110, 20, 1, 255, 0, 0, false}}},
        {"repeat of two steps is a sequence",
         [](Node* n, int&) { RepeatBuilder(n).times(2).moveBy(0.25f, 100, 0).moveYBy(0.25f, 10).run(); },
         {{0.25f, 110, 20}, {0.5f, 110, 30}, {0.75f, 210, 30}, {1, 210, 40, 1, 255, 0, 0, false}}},
        {"repeat of two steps as a spawn is a group",
         [](Node* n, int&) { RepeatBuilder(n).times(2).asSpawn().moveBy(0.5f, 100, 0).moveYBy(0.25f, 10).run(); },
         {{0.25f, 60, 30}, {0.5f, 110, 30}, {0.75f, 160, 40}, {1, 210, 40, 1, 255, 0, 0, false}}},
        {"repeat forever of one rotation spins endlessly",
         [](Node* n, int&) { RepeatBuilder(n).forever().rotateBy(3, 360).run(); },
         {{1.5f, 10, 20, 1, 255, 180}, {4.5f, 10, 20, 1, 255, 540}, {30, 10, 20, 1, 255, 3600}}},
        {"a forever repeat nested in a group keeps the group alive",
         [](Node* n, int& calls) {
             // The first done() closes the repeat and the second closes the spawn. With an endless
             // child the group never ends, so the callback after it is never reached: the fade is
             // over at 0.5 s, but at 10 s the node has turned 900 degrees and calls is still 0.
             SequenceBuilder(n)
                 .beginSpawn()
                 .beginRepeat()
                 .forever()
                 .rotateBy(1, 90)
                 .done()
                 .fadeOut(0.5f)
                 .done()
                 .call([&] { ++calls; })
                 .run();
         },
         {{0.5f, 10, 20, 1, 0, 45}, {2.5f, 10, 20, 1, 0, 225}, {10, 10, 20, 1, 0, 900}}},
        {"repeat of a zero-length step runs it once a frame, never spinning",
         [](Node* n, int& calls) { RepeatBuilder(n).forever().call([&] { ++calls; }).run(); },
         {{0.05f, 10, 20, 1, 255, 0, 3}}},
        {"repeat with a negative count repeats nothing",
         [](Node* n, int&) { RepeatBuilder(n).times(-3).moveBy(0.5f, 100, 0).run(); },
         {{0.25f, 10, 20, 1, 255, 0, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Actions go first, so that nothing left running can change the values being put back.
        node->stopAllActions();
        node->setPosition(10, 20);
        node->setScale(1);
        node->setOpacity(255);
        node->setRotation(0);
        md.step();  // a clean frame, so each case starts at time zero
        elapsed = 0;
        int calls = 0;
        c.start(node.get(), calls);
        for (const auto& k : c.checks) {
            SCOPED_TRACE(k.at);
            advanceTo(k.at);
            EXPECT_NEAR(node->getPositionX(), k.x, 0.01f);
            EXPECT_NEAR(node->getPositionY(), k.y, 0.01f);
            EXPECT_NEAR(node->getScaleX(), k.scale, 1e-4f);
            // Opacity is a whole number, so a fade at 127.5 may read one less or one more.
            EXPECT_NEAR(node->getOpacity(), k.opacity, 1);
            EXPECT_NEAR(node->getRotation(), k.rotation, 0.01f);
            EXPECT_EQ(calls, k.calls);
            // A chain that finishes exactly at the checked time must already be gone from the node
            // in that frame.
            EXPECT_EQ(node->getNumberOfRunningActions() > 0, k.running);
        }
        // Endless cases would otherwise go on, and their callbacks refer to the counter that goes
        // out of scope here.
        node->stopAllActions();
    }
}

TEST_F(ActionBuilderTest, VisibilityAndRemoval) {
    // Hiding, showing and removing take no time, so the two delays alone set the pace. The
    // fixture's own reference keeps the node alive after removeSelf(), so it can still be asked
    // for its parent.
    SequenceBuilder(node.get()).hide().delay(0.25f).show().delay(0.25f).removeSelf().run();
    // This frame is not counted in elapsed, so the checks below come one frame later than the
    // times they name.
    md.step();
    EXPECT_FALSE(node->isVisible());
    advanceTo(0.25f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_NE(node->getParent(), nullptr);
    advanceTo(0.5f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionBuilderTest, BuiltLengths) {
    auto length = [](const RefPtr<Action>& a) {
        auto* f = dynamic_cast<FiniteTimeAction*>(a.get());
        // -1 marks an action without a finite length, which then fails the comparison instead of
        // being read through a null pointer.
        return f ? f->getDuration() : -1.0f;
    };
    Node* n = node.get();
    // A sequence adds its steps and a callback adds nothing: 0.5 + 0.25 + 0.
    EXPECT_FLOAT_EQ(length(SequenceBuilder(n).moveBy(0.5f, 1, 1).delay(0.25f).call([] {}).create()), 0.75f);
    // A spawn is as long as its longest step, here the fade.
    EXPECT_FLOAT_EQ(length(SpawnBuilder(n).moveBy(0.5f, 1, 1).delay(0.25f).fadeIn(0.75f).create()), 0.75f);
    // Three passes of 0.5 + 0.25 make 2.25. As a spawn each pass takes only the longer 0.5, which
    // makes 1.5.
    EXPECT_FLOAT_EQ(length(RepeatBuilder(n).times(3).delay(0.5f).fadeIn(0.25f).create()), 2.25f);
    EXPECT_FLOAT_EQ(length(RepeatBuilder(n).times(3).asSpawn().delay(0.5f).fadeIn(0.25f).create()), 1.5f);
    // The nested group counts as its longest step, 2, and the delay adds 0.5.
    EXPECT_FLOAT_EQ(length(SequenceBuilder(n).beginSpawn().delay(1).delay(2).done().delay(0.5f).create()), 2.5f);
    // One step is repeated as it is, not wrapped in a group.
    auto one = RepeatBuilder(n).times(4).rotateBy(1, 10).create();
    auto* repeat = dynamic_cast<Repeat*>(one.get());
    ASSERT_NE(repeat, nullptr);
    EXPECT_NE(dynamic_cast<RotateBy*>(repeat->getInnerAction()), nullptr);
    EXPECT_NE(dynamic_cast<RepeatForever*>(RepeatBuilder(n).forever().delay(1).create().get()), nullptr);
}

TEST_F(ActionBuilderTest, EmptyBuildsAreInstantNoOps) {
    // The forever cases matter most: an empty body repeated without end must not keep an action on
    // the node or hang the frame.
    const std::vector<std::pair<const char*, std::function<RefPtr<Action>()>>> cases = {
        {"sequence", [&] { return SequenceBuilder(node.get()).run(); }},
        {"spawn", [&] { return SpawnBuilder(node.get()).run(); }},
        {"repeat forever", [&] { return RepeatBuilder(node.get()).forever().run(); }},
        {"nested", [&] { return SequenceBuilder(node.get()).beginRepeat().forever().done().run(); }},
    };
    for (const auto& [name, run] : cases) {
        SCOPED_TRACE(name);
        // An empty build still answers an action. Null is the answer for a builder without a
        // target, as NoTargetRunsNothing shows.
        ASSERT_NE(run(), nullptr);
        md.step();
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_FLOAT_EQ(node->getPositionX(), 10);
    }
}

TEST_F(ActionBuilderTest, DoneOnARootChangesNothing) {
    SequenceBuilder root(node.get());
    // Addresses are compared to show that the steps and done() return the builder itself, not
    // another one.
    EXPECT_EQ(&root.moveBy(1, 1, 1).done(), &root);
    EXPECT_EQ(root.getStepCount(), 1u);
    // A nested builder hands its build to the parent and returns it.
    ActionBuilder& back = root.beginSpawn().delay(1).fadeIn(1).done();
    EXPECT_EQ(&back, &root);
    // A group counts as one step whatever it holds, so there are two: the move and the group.
    EXPECT_EQ(root.getStepCount(), 2u);
    // Parent and target are known as soon as a nested builder begins, before any done().
    EXPECT_EQ(root.beginSequence().getParent(), &root);
    EXPECT_EQ(root.beginRepeat().getTarget(), node.get());
}

TEST_F(ActionBuilderTest, RunTagsAndStopsPrevious) {
    struct Case {
        bool stopPrevious;
        float x;
        size_t running;
    };
    // When the earlier tag 7 is stopped, the vertical move and tag 8 are left, two actions, and x
    // stays 10. When it is kept there are three, and x goes on to 110.
    for (const Case c : {Case{true, 10, 2}, Case{false, 110, 3}}) {
        SCOPED_TRACE(c.stopPrevious);
        node->setPosition(10, 20);
        SequenceBuilder(node.get()).moveBy(1, 100, 0).run(7, false);
        SequenceBuilder(node.get()).moveBy(1, 5, 0).run(8, false);  // another tag is never touched
        RefPtr<Action> second = SequenceBuilder(node.get()).moveYBy(1, 100).run(7, c.stopPrevious);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getTag(), 7);
        EXPECT_EQ(node->getNumberOfRunningActions(), c.running);
        // Tag 8 has served its purpose in the count; left running, it would add 5 to x.
        node->stopActionByTag(8);
        md.advance(1);
        EXPECT_NEAR(node->getPositionX(), c.x, 0.01f);
        EXPECT_NEAR(node->getPositionY(), 120, 0.01f);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionBuilderTest, NoTargetRunsNothing) {
    int calls = 0;
    // Without a node the chain is dropped, not kept for later, so the callback stays silent in the
    // following frames.
    EXPECT_EQ(SequenceBuilder(nullptr).call([&] { ++calls; }).run(), nullptr);
    md.step(2);
    EXPECT_EQ(calls, 0);
}

TEST_F(ActionBuilderTest, ReusedBuilderRunsFreshSteps) {
    SequenceBuilder builder(node.get());
    int calls = 0;
    // Each run() needs actions of its own, because a running move keeps its progress in itself.
    // Two separate moves add up: 10 + 50 + 50 = 110 at half time and 210 at the end, and the
    // callback counts once for each.
    builder.moveBy(1, 100, 0).call([&] { ++calls; });
    builder.run();
    builder.run();
    md.advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 110, 0.01f);
    md.advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 210, 0.01f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionBuilderTest, MovedBuilderKeepsItsSteps) {
    SequenceBuilder first(node.get());
    first.moveBy(0.5f, 100, 0);
    // The target moves along with the steps, as running the second builder moves the node. The
    // first is not used again.
    SequenceBuilder second(std::move(first));
    EXPECT_EQ(second.getStepCount(), 1u);
    second.run();
    md.advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 110, 0.01f);
}

TEST_F(ActionBuilderTest, ReadyMadeAndMissingSteps) {
    SequenceBuilder b(node.get());
    // Null steps are skipped by both add() and animate(), which leaves the eased scale as the only
    // step.
    b.add(EaseQuadOut::create(ScaleTo::create(1, 3))).add(nullptr).animate(nullptr);
    EXPECT_EQ(b.getStepCount(), 1u);
    b.run();
    md.advance(0.5f);
    // Quadratic ease-out is at 0.75 here, so the scale is 1 + 2 * 0.75.
    EXPECT_NEAR(node->getScaleX(), 2.5f, 1e-4f);
}

TEST_F(ActionBuilderTest, AnimateStepPlaysFramesBeforeTheNextStep) {
    auto texture = testing_support::solidTexture(20, 10, Color4B(255, 255, 255, 255));
    // Both frames use the same texture, so only their rectangles tell them apart.
    auto first = SpriteFrame::create(texture, Rect(0, 0, 10, 10));
    auto second = SpriteFrame::create(texture, Rect(10, 0, 10, 10));
    auto sprite = Sprite::createWithSpriteFrame(first);
    md.scene()->addChild(sprite);
    bool secondShownAtCall = false;
    // Two frames of 0.25 s make a step of 0.5 s. The second frame appears at 0.25, but the
    // callback has to wait until that frame has had its full time. The flag turning true therefore
    // proves both that the callback ran and which frame it found.
    SequenceBuilder(sprite.get())
        .animate(Animation::createWithSpriteFrames({first, second}, 0.25f))
        .call([&] { secondShownAtCall = sprite->isFrameDisplayed(second.get()); })
        .run();
    md.advance(0.25f);
    EXPECT_TRUE(sprite->isFrameDisplayed(second.get()));
    EXPECT_FALSE(secondShownAtCall);
    md.advance(0.25f);
    EXPECT_TRUE(secondShownAtCall);
}

TEST_F(ActionBuilderTest, EndlessReadyMadeStepIsLeftOutOfAGroup) {
    testing_support::LogCapture log;
    auto spin = RepeatForever::create(RotateBy::create(1, 90));
    // An endless step would keep the move after it from ever starting. The builder leaves it out
    // with one log message and runs the rest, so the node arrives at 110 without having turned.
    SequenceBuilder(node.get()).add(spin).moveBy(0.5f, 100, 0).run();
    EXPECT_EQ(log.count("left out"), 1);
    md.advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 110, 0.01f);
    EXPECT_FLOAT_EQ(node->getRotation(), 0);
    // Alone in a repeat it is no step of a group, and runs as it is.
    RepeatBuilder(node.get()).add(spin).run();
    // The spin that was left out above is still usable: 90 degrees a second for half a second
    // gives 45.
    md.advance(0.5f);
    EXPECT_NEAR(node->getRotation(), 45, 0.01f);
}

// The same builder on a node at the origin, as the screens drive it.
class ActionBuilderAtOrigin : public testing::Test {
protected:
    // The node stays at (0, 0), so the expected positions below are plain sums of the moves.
    ActionBuilderAtOrigin() {
        node = engine::Node::create();
        md.scene()->addChild(node);
    }
    ManualDirector md;
    RefPtr<engine::Node> node;
};

TEST_F(ActionBuilderAtOrigin, SpawnThenCallbackAsTheScreensWriteIt) {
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
    // Half of the 0.25 s, so scale and opacity are about halfway. The margins allow for the moment
    // not falling on a frame.
    md.advance(0.125f);
    EXPECT_NEAR(node->getScale(), 0.5f, 0.05f);
    EXPECT_NEAR(node->getOpacity(), 128, 8);
    EXPECT_EQ(called, 0);
    md.advance(0.15f);
    EXPECT_FLOAT_EQ(node->getScale(), 1);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_EQ(called, 1);
    // More frames after the end show that the finished chain does not call again.
    md.step(10);
    EXPECT_EQ(called, 1);
}

TEST_F(ActionBuilderAtOrigin, DoneAppendsTheGroupToTheParentBeforeLaterSteps) {
    SequenceBuilder root(node.get());
    // Three steps: the group, the delay and the place. The group is as long as its longer move, 1
    // s, the delay adds 0.5 and the place nothing, so the whole lasts 1.5.
    root.beginSpawn().moveBy(1, 10, 0).moveYBy(0.5f, 10).done().delay(0.5f).place(0, 0);
    EXPECT_EQ(root.getStepCount(), 3u);
    RefPtr<engine::Action> built = root.create();
    auto* interval = dynamic_cast<engine::FiniteTimeAction*>(built.get());
    ASSERT_NE(interval, nullptr);
    EXPECT_FLOAT_EQ(interval->getDuration(), 1.5f);
    node->runAction(built);
    // The group is just over and the delay is running, so the node is where the two moves took it.
    // Only past 1.5 s does the place put it back at the origin.
    md.advance(1.0f);
    EXPECT_EQ(node->getPosition(), engine::Vec2(10, 10));
    md.advance(0.6f);
    EXPECT_EQ(node->getPosition(), engine::Vec2(0, 0));
}

TEST_F(ActionBuilderAtOrigin, RepeatBodies) {
    // One step, once.
    RepeatBuilder(node.get()).moveBy(0.1f, 10, 0).run();
    // Ten times the length of the step, yet x stays at 10: a repeat without times() runs its body
    // once.
    md.advance(1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10);

    // Forever: a spin that does not end.
    SequenceBuilder(node.get()).beginRepeat().forever().rotateBy(3, 360).done().run();
    md.advance(7.5f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // 7.5 s at 3 s a turn is 900 degrees. Rotation is not wrapped at a full turn, so the remainder
    // is taken: 900 - 720 = 180.
    EXPECT_NEAR(std::fmod(node->getRotation(), 360.0f), 180, 2);
    node->stopAllActions();

    // Two steps in sequence or together.
    auto seq = engine::Node::create(), spawn = engine::Node::create();
    md.scene()->addChild(seq);
    md.scene()->addChild(spawn);
    RepeatBuilder(seq.get()).times(2).moveBy(1, 10, 0).moveBy(1, 0, 10).run();
    RepeatBuilder(spawn.get()).times(2).asSpawn().moveBy(1, 10, 0).moveBy(1, 0, 10).run();
    // One pass takes the sequence 2 s and the spawn 1 s. After the first second the sequence has
    // made only its first move, while the spawn has made both. After 4 s both have done their two
    // passes and the totals agree.
    md.advance(1);
    EXPECT_EQ(seq->getPosition(), engine::Vec2(10, 0));
    EXPECT_EQ(spawn->getPosition(), engine::Vec2(10, 10));
    md.advance(3);
    EXPECT_EQ(seq->getPosition(), engine::Vec2(20, 20));
    EXPECT_EQ(spawn->getPosition(), engine::Vec2(20, 20));
}

TEST_F(ActionBuilderAtOrigin, ZeroLengthRepeatsCannotSpin) {
    int calls = 0;
    // A body that takes no time could repeat without end inside a single frame. Each of the two
    // repeats may call at most once a frame, so ten frames allow no more than 20 calls, even with
    // a million passes asked for.
    RepeatBuilder(node.get()).forever().call([&] { ++calls; }).run();
    RepeatBuilder(node.get()).times(1000000).call([&] { ++calls; }).place(1, 1).run();
    md.step(10);
    EXPECT_LE(calls, 20);
    EXPECT_GT(calls, 0);
}

TEST_F(ActionBuilderAtOrigin, RunTagsAndStopsThePrevious) {
    SequenceBuilder(node.get()).moveBy(1, 10, 0).run(7, false);
    SequenceBuilder(node.get()).moveBy(1, 10, 0).run(7, false);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    // Both earlier moves carry tag 7, and both have to go: stopping just the first one found would
    // leave two actions running.
    RefPtr<engine::Action> last = SequenceBuilder(node.get()).moveBy(1, 10, 0).run(7, true);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(7), last.get());
    EXPECT_EQ(SequenceBuilder(nullptr).moveBy(1, 1, 1).run(), nullptr);
}

TEST_F(ActionBuilderAtOrigin, ABuilderRunTwiceRunsTwoIndependentActions) {
    SequenceBuilder twice(node.get());
    // An eased step is a curve around a move, and both keep state while they run, so each run
    // needs a new pair. The two moves then add up to 20.
    twice.moveBy<engine::EaseQuadOut>(1, 10, 0);
    twice.run();
    twice.run();
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    md.advance(1.1f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 20);
}

TEST_F(ActionBuilderAtOrigin, AnEmptyBuildIsAnInstantThatDoesNothing) {
    RefPtr<engine::Action> nothing = SpawnBuilder(node.get()).create();
    ASSERT_NE(nothing, nullptr);
    // Even an empty group must be a finite action, so that it can be a step in another chain.
    EXPECT_EQ(dynamic_cast<engine::FiniteTimeAction*>(nothing.get())->getDuration(), 0);
    RepeatBuilder(node.get()).forever().run();
    md.step();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "a forever repeat of nothing ends at once";
}

TEST_F(ActionBuilderAtOrigin, InstantStepsAndFrameAnimation) {
    auto sprite = engine::Sprite::create();
    md.scene()->addChild(sprite);
    // Four by two pixels at four bytes each, split below into two frames of 2 x 2.
    auto texture = engine::Texture2D::createWithPixels(4, 2, std::vector<uint8_t>(4 * 2 * 4, 255));
    auto a = engine::SpriteFrame::create(texture, engine::Rect(0, 0, 2, 2));
    auto b = engine::SpriteFrame::create(texture, engine::Rect(2, 0, 2, 2));
    auto animation = engine::Animation::createWithSpriteFrames({a, b}, 0.5f);
    // The animation takes 1 s and the delay another, so the sprite is shown again at 1 s and
    // removed at 2 s. Each check below comes a little after such a moment, not exactly on it.
    SequenceBuilder(sprite.get()).hide().animate(animation).show().delay(1).removeSelf().run();
    md.step();
    EXPECT_FALSE(sprite->isVisible());
    // The animation sets frames even while the sprite is hidden.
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
