/*
 * Exercises running, counting, stopping and stepping actions through Node, with a ManualDirector
 * advancing the frames by hand. The fixture's node sits in the director's scene, so its actions
 * can progress at each step. The cases cover tags, nodes outside the scene, actions that change
 * the running set while it is being stepped, targets that die, and the same action run twice.
 */
#include "engine/actions/action_manager.hpp"

#include <gtest/gtest.h>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/scene/node.hpp"
#include "tests/support/manual_director.hpp"

using namespace engine;
using testing_support::ManualDirector;

namespace {

// Hands the action back after setting its tag, so it can be tagged inside a runAction call.
RefPtr<Action> tagged(RefPtr<Action> a, int tag) {
    a->setTag(tag);
    return a;
}

class ActionManagerTest : public ::testing::Test {
protected:
    ActionManagerTest() {
        node = Node::create();
        md.scene()->addChild(node);
    }
    ManualDirector md;
    RefPtr<Node> node;
};

TEST_F(ActionManagerTest, TagsIncludingNegativeOnes) {
    node->runAction(tagged(RotateBy::create(1, 90), -7));
    node->runAction(tagged(MoveBy::create(1, Vec2(10, 0)), -7));
    node->runAction(tagged(ScaleTo::create(1, 2), 0));
    auto untagged = node->runAction(FadeOut::create(1));
    EXPECT_EQ(node->getNumberOfRunningActions(), 4u);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(-7), 2u);
    EXPECT_EQ(node->getNumberOfRunningActionsByTag(0), 1u);
    EXPECT_EQ(node->getActionByTag(-7)->getTag(), -7);
    // INVALID_TAG finds nothing, although an untagged action is running at this point.
    EXPECT_EQ(node->getActionByTag(Action::INVALID_TAG), nullptr);
    EXPECT_EQ(node->getActionByTag(5), nullptr);

    node->stopActionByTag(-7);  // every action with the tag
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    EXPECT_EQ(node->getActionByTag(-7), nullptr);
    EXPECT_NE(node->getActionByTag(0), nullptr);
    node->stopAction(untagged);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    md.step();
    // The actions were stopped before the first step, so the RotateBy never turned the node.
    EXPECT_EQ(node->getRotation(), 0);
}

TEST_F(ActionManagerTest, ActionsOfANodeNotRunningWaitUntilItEnters) {
    auto outside = Node::create();
    outside->runAction(MoveBy::create(0.1f, Vec2(10, 0)));
    md.step(10);
    EXPECT_EQ(outside->getPositionX(), 0);
    md.scene()->addChild(outside);
    // Six steps finish a 0.1 second move, which fits steps of 1/60 second. The ten steps taken
    // outside the scene did not use up any of it.
    md.step(6);
    EXPECT_FLOAT_EQ(outside->getPositionX(), 10);

    // Leaving pauses, entering again resumes; an explicit pause holds it too.
    outside->runAction(MoveBy::create(1, Vec2(60, 0)));
    // Passing false skips the cleanup, so the action survives the removal and can go on later.
    outside->removeFromParentAndCleanup(false);
    md.step(30);
    EXPECT_FLOAT_EQ(outside->getPositionX(), 10);
    md.scene()->addChild(outside);
    outside->pause();
    md.step(30);
    EXPECT_FLOAT_EQ(outside->getPositionX(), 10);
    outside->resume();
    md.step(30);
    // Only the last 30 steps count: half of the 60 units added to 10 gives 40. The 30 steps
    // outside the scene and the 30 while paused add nothing.
    EXPECT_NEAR(outside->getPositionX(), 40, 1e-3f);
}

TEST_F(ActionManagerTest, AnActionMayStopItselfOthersOrRemoveItsTargetWhileStepping) {
    struct Case {
        const char* name;
        std::function<void(Node&, Action*&)> during;
    };
    const Case cases[] = {
        {"stops itself", [](Node& n, Action*& self) { n.stopAction(self); }},
        {"stops all", [](Node& n, Action*&) { n.stopAllActions(); }},
        {"stops a later action by tag", [](Node& n, Action*&) { n.stopActionByTag(9); }},
        {"removes its target with cleanup", [](Node& n, Action*&) { n.removeFromParent(); }},
        {"removes its target without cleanup", [](Node& n, Action*&) { n.removeFromParentAndCleanup(false); }},
        {"runs another action", [](Node& n, Action*&) { n.runAction(MoveBy::create(1, Vec2(1, 0))); }},
    };
    for (const Case& c : cases) {
        // The weak reference shows whether the target has died without keeping it alive.
        WeakRef<Node> watch;
        Action* self = nullptr;
        {
            auto target = Node::create();
            watch = WeakRef<Node>(target);
            md.scene()->addChild(target);
            Node* raw = target.get();
            // The callback captures a raw pointer, because a RefPtr would let the node's own
            // action keep the node alive. It captures self by reference, since self is assigned
            // only after the sequence exists. The delay keeps the sequence unfinished when the
            // callback returns.
            auto seq = Sequence::create(CallFunc::create([&, raw] { c.during(*raw, self); }), DelayTime::create(1));
            self = raw->runAction(seq);
            raw->runAction(tagged(RotateBy::create(1, 90), 9));
        }  // only the scene (and the action manager while stepping) holds the target now
        md.step();
        md.step();
        if (Node* n = watch.get()) {
            // The limit of three is the sequence, the tagged rotation and the move that one case
            // adds.
            EXPECT_LE(n->getNumberOfRunningActions(), 3u) << c.name;
            // Targets that their callback did not remove leave the scene here, so that in all
            // cases the reference must have expired after the next step.
            n->removeFromParent();
        }
        md.step();
        EXPECT_TRUE(watch.expired()) << c.name;
    }
}

TEST_F(ActionManagerTest, ATargetThatDiesDropsItsActions) {
    {
        auto loose = Node::create();
        loose->runAction(RepeatForever::create(RotateBy::create(1, 90)));
        md.scene()->addChild(loose);
        md.step();
        loose->removeFromParentAndCleanup(false);  // still has actions, then the last reference goes
    }
    md.step(3);
    // This counts over the whole manager; the fixture's own node runs nothing in this test.
    EXPECT_EQ(md.director().getActionManager()->getNumberOfRunningActions(), 0u);
    // A new node at perhaps the same address starts clean.
    auto fresh = Node::create();
    EXPECT_EQ(fresh->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, TheSameActionObjectRunsOnce) {
    auto move = MoveBy::create(1, Vec2(60, 0));
    node->runAction(move);
    node->runAction(move);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

}  // namespace
