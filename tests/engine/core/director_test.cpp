/*
 * Checks how the director changes scenes, orders the work of a frame, maps the design area onto
 * the frame and shuts down. Many tests ask for a change, let a manually stepped director run some
 * frames, and compare the strings that logging scenes wrote since the last look. Those scenes
 * write through one global pointer, which must be cleared before the log it points at dies. A
 * replacement, push or pop shows only after a step, so an expectation placed before the step still
 * sees the old scene. The lifetime tests drive the singleton directly and free it first, so that
 * nothing earlier is left in it.
 */
#include "engine/core/director.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/transition.hpp"
#include "engine/render/recording_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"

using namespace engine;
using testing_support::InputInjector;
using testing_support::ManualDirector;

namespace {

// Where hook scenes write. Null means nobody is listening and the notes are dropped; whoever sets
// it owns the vector and must reset it before the vector goes.
std::vector<std::string>* g_hooks = nullptr;

// Writes its life-cycle hooks, and its destruction, to the shared log.
class HookScene : public Scene {
public:
    // The constructor is private, so this is the way to get one: the object is held by a RefPtr
    // before init runs on it.
    static RefPtr<HookScene> create(const std::string& name) {
        RefPtr<HookScene> s(new HookScene(name));
        s->init();
        return s;
    }
    // The label is still alive here, since members are destroyed only after the destructor's body
    // has run.
    ~HookScene() override { note("destroyed"); }
    void onEnter() override {
        // The base hook runs first in each override, so a line in the log means that the scene's
        // own work for that hook is finished.
        Scene::onEnter();
        note("enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        note("enterDone");
    }
    void onExitTransitionDidStart() override {
        Scene::onExitTransitionDidStart();
        note("exitStart");
    }
    void onExit() override {
        Scene::onExit();
        note("exit");
    }
    void cleanup() override {
        Scene::cleanup();
        note("cleanup");
    }

private:
    explicit HookScene(std::string name) : _label(std::move(name)) {}
    void note(const char* what) {
        // The null test matters for scenes that are released after a test has already let go of
        // its log.
        if (g_hooks) g_hooks->push_back(_label + "." + what);
    }
    std::string _label;
};

// Gives each test its own log and director. Members are built in order, so md exists before d is
// bound to it, and hooks, declared first, is destroyed last.
class DirectorTest : public ::testing::Test {
protected:
    DirectorTest() { g_hooks = &hooks; }
    // This body runs before the members are destroyed, so scenes that go down with md no longer
    // write to the log.
    ~DirectorTest() override { g_hooks = nullptr; }
    // Hands over the log and leaves it empty, so each comparison covers only what happened since
    // the one before.
    std::vector<std::string> take() { return std::exchange(hooks, {}); }

    std::vector<std::string> hooks;
    ManualDirector md;
    Director& d = md.director();
};

TEST_F(DirectorTest, ImmediateReplaceHappensAtTheFrameBoundary) {
    d.replaceScene(HookScene::create("a"));
    // The request alone changes nothing; the first scene runs on until the step.
    EXPECT_EQ(d.getRunningScene(), md.firstScene());
    md.step();
    auto* a = d.getRunningScene();
    EXPECT_EQ(take(), (std::vector<std::string>{"a.enter", "a.enterDone"}));
    d.replaceScene(HookScene::create("b"));
    md.step();
    // The scene behind a is already destroyed, so a serves only as an address. Scene b was created
    // while a still lived, so the two addresses cannot coincide.
    EXPECT_NE(d.getRunningScene(), a);
    // Without a transition the old scene is wholly gone, destructor included, before the new one
    // enters.
    EXPECT_EQ(take(), (std::vector<std::string>{"a.exitStart", "a.exit", "a.cleanup", "a.destroyed", "b.enter",
                                                "b.enterDone"}));
}

TEST_F(DirectorTest, FadeTransitionHookOrder) {
    d.replaceScene(HookScene::create("old"));
    md.step();
    take();
    d.replaceScene(HookScene::create("new"), 0.5f, Color3B::WHITE);
    md.step();
    EXPECT_TRUE(d.isInTransition());
    // The new scene enters at the start; the old one only starts to leave.
    EXPECT_EQ(take(), (std::vector<std::string>{"old.exitStart", "new.enter"}));
    // 0.45 s is still short of the 0.5 s fade, and no hook may fire on the way, not even at the
    // midpoint where the scenes swap. The next 0.1 s takes it past the end.
    md.advance(0.45f);
    EXPECT_TRUE(hooks.empty());
    md.advance(0.1f);
    EXPECT_FALSE(d.isInTransition());
    // The old scene is cleaned up and destroyed before the new one hears that its transition is
    // done.
    EXPECT_EQ(take(), (std::vector<std::string>{"old.exit", "old.cleanup", "old.destroyed", "new.enterDone"}));
}

TEST_F(DirectorTest, FadeDrawsTheOldSceneThenTheNewUnderAColourCover) {
    RecordingRenderer r;
    d.setRenderer(&r);
    d.replaceScene(Scene::create(), 1, Color3B::RED);
    // Starts the fade, so the entries cleared in the loop below leave only whole frames of the
    // running fade to count.
    md.step();
    std::vector<int> alphas;
    for (int i = 0; i < 3; ++i) {
        r.clear();
        // Fifteen frames of 1/60 s are a quarter of the fade. The cover's alpha rises to 255 at
        // half time, so the three samples are 127.5, 255 and 127.5.
        md.step(15);
        ASSERT_EQ(r.entries().size(), 15u);  // one cover a frame over the empty scenes
        EXPECT_EQ(r.entries().back().quad.color.r, 255);
        alphas.push_back(r.entries().back().quad.color.a);
    }
    // Up to full cover at the midpoint, then down again.
    EXPECT_NEAR(alphas[0], 128, 1);
    EXPECT_EQ(alphas[1], 255);
    EXPECT_NEAR(alphas[2], 128, 1);
    // Brings the total to 60 frames, the full second. What those frames drew is cleared, so the
    // next step shows what is drawn once the fade is over.
    md.step(15);
    r.clear();
    md.step();
    EXPECT_TRUE(r.entries().empty());  // the new, empty scene alone
    // The recorder is a local of this test while the director belongs to the fixture and outlives
    // it, so it must be detached here.
    d.setRenderer(nullptr);
}

TEST_F(DirectorTest, PushAndPop) {
    d.replaceScene(HookScene::create("base"));
    md.step();
    take();
    d.pushScene(HookScene::create("top"));
    md.step();
    EXPECT_EQ(d.getSceneStackSize(), 2u);
    // The covered scene exits but gets no cleanup and is not destroyed, because the stack will
    // bring it back.
    EXPECT_EQ(take(), (std::vector<std::string>{"base.exitStart", "base.exit", "top.enter", "top.enterDone"}));
    d.popScene();
    md.step();
    // The popped scene does get cleanup and dies, and then base enters a second time.
    EXPECT_EQ(take(), (std::vector<std::string>{"top.exitStart", "top.exit", "top.cleanup", "top.destroyed",
                                                "base.enter", "base.enterDone"}));
    d.popScene();  // the last one stays
    md.step();
    EXPECT_EQ(d.getSceneStackSize(), 1u);
    EXPECT_TRUE(d.getRunningScene()->isRunning());
}

TEST_F(DirectorTest, AReplacementAskedDuringATransitionWaitsForItsEnd) {
    // Both requests are made before any frame runs. The second neither overrides the fade nor cuts
    // it short: a gets its full entry, enterDone included, before it starts to leave.
    d.replaceScene(HookScene::create("a"), 0.2f);
    d.replaceScene(HookScene::create("b"));
    md.step();
    EXPECT_TRUE(d.isInTransition());
    md.advance(0.2f);
    // The waiting request needs a frame after the fade's end to be carried out.
    md.step();
    EXPECT_FALSE(d.isInTransition());
    EXPECT_EQ(take(), (std::vector<std::string>{"a.enter", "a.enterDone", "a.exitStart", "a.exit", "a.cleanup",
                                                "a.destroyed", "b.enter", "b.enterDone"}));
}

// Each source of work appends its name to one list, so a single step reveals the order of the
// stages. They are registered in a different order from the one expected, so the result cannot
// come from registration order alone.
TEST_F(DirectorTest, StepRunsTheFrameInOrder) {
    std::vector<std::string> order;
    auto node = Node::create();
    md.scene()->addChild(node);
    auto key = EventListenerKeyboard::create();
    key->onKeyPressed = [&](KeyCode, Event*) {
        order.push_back("input");
        // Asked for in the first stage of the frame, yet the timer and action of a node in the old
        // scene still run. The swap therefore comes after them, within the same step.
        d.replaceScene(Scene::create());
        EXPECT_EQ(d.getRunningScene(), md.firstScene());  // never inside dispatch
    };
    d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(key, node.get());
    node->schedule([&](float) { order.push_back("timer"); }, 0, "t");
    // Only the address is used, as the key of the subscription; the value is never read.
    int anchor;
    d.getScheduler()->scheduleUpdate(&anchor, 0, false, [&](float) { order.push_back("update"); });
    node->runAction(CallFunc::create([&] { order.push_back("action"); }));
    d.getScheduler()->performFunctionInMainThread([&] { order.push_back("queued"); });
    d.queueKey(KeyCode::A, true);
    md.step();
    EXPECT_EQ(order, (std::vector<std::string>{"input", "update", "timer", "action", "queued"}));
    EXPECT_NE(d.getRunningScene(), md.firstScene());
    // The director outlives this function, while the anchor and the list its callback writes to do
    // not, so the subscription has to be taken back.
    d.getScheduler()->unscheduleUpdate(&anchor);
}

TEST_F(DirectorTest, NoInputWhileATransitionRuns) {
    int touches = 0, keys = 0;
    auto layer = Node::create();
    layer->setContentSize(Size(960, 640));
    auto touch = EventListenerTouchOneByOne::create();
    // The comma expression counts the touch and then claims it by returning true.
    touch->onTouchBegan = [&](Touch*, Event*) { return ++touches, true; };
    auto key = EventListenerKeyboard::create();
    key->onKeyReleased = [&](KeyCode, Event*) { ++keys; };
    auto next = Scene::create();
    next->addChild(layer);
    d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, layer.get());
    d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(key, layer.get());
    // The listeners sit in the incoming scene, which has already entered while the fade runs, so
    // their silence is due to the transition and not to a node that is not running.
    d.replaceScene(next, 0.5f);
    md.step();
    ASSERT_TRUE(d.isInTransition());
    InputInjector input;
    input.tap(Vec2(10, 10));
    input.pressKey(KeyCode::BACK);
    EXPECT_EQ(touches + keys, 0);
    md.advance(0.5f);
    ASSERT_FALSE(d.isInTransition());
    // The same input as before now arrives, which shows that the listeners were sound and that the
    // earlier input was dropped, not kept for later: both counts are 1, not 2.
    input.tap(Vec2(10, 10), 1);
    input.pressKey(KeyCode::BACK);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(keys, 1);
}

// The notification node belongs to no scene. It runs as soon as it is set, and its timers, actions
// and key listeners must carry on through both a plain replacement and a fade.
TEST_F(DirectorTest, NotificationNodeRunsAndHearsKeysWhateverSceneRuns) {
    auto notification = Node::create();
    d.setNotificationNode(notification);
    EXPECT_TRUE(notification->isRunning());
    int ticks = 0, actions = 0;
    std::vector<KeyCode> keys;
    notification->schedule([&](float) { ++ticks; }, 0, "tick");
    notification->runAction(CallFunc::create([&] { ++actions; }));
    auto listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [&](KeyCode k, Event*) { keys.push_back(k); };
    d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, notification.get());
    d.replaceScene(Scene::create());
    md.step();
    d.replaceScene(Scene::create(), 0.1f);
    // Twice the length of the fade, so the transition is over and keys are heard again. 0.2 s is
    // about twelve frames, which leaves room in the check for at least ten ticks.
    md.advance(0.2f);
    InputInjector input;
    input.pressKey(KeyCode::ESCAPE);
    input.pressKey(KeyCode::BACKSPACE);
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(actions, 1);
    // ESCAPE reaches the listener as BACK, while BACKSPACE keeps a code of its own.
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::BACK, KeyCode::BACKSPACE}));
}

// One row of the table: the frame and policy go in, the other sizes are what must come out. The
// requested design is 960 x 640 in each row, and design holds the size the policy turns it into.
struct PolicyCase {
    const char* name;
    Size frame;
    ResolutionPolicy policy;
    Size design;
    Vec2 visibleOrigin;
    Size visibleSize;
};

TEST(DesignResolution, Policies) {
    // FIXED_HEIGHT on 1920 x 1080 scales by 1080/640 = 1.6875, so the width becomes 1920/1.6875 =
    // 1137.78. FIXED_WIDTH scales by 2 and gets 1080/2 = 540. NO_BORDER takes the larger scale and
    // centres what is cropped: on 1024 x 768 it is 1.2, showing 853.33 units from (960 - 853.33)/2
    // = 53.33, and on 1920 x 1080 it is 2, showing 540 units from 50. SHOW_ALL and EXACT_FIT keep
    // the whole design visible.
    const PolicyCase cases[] = {
        {"same shape", {960, 640}, ResolutionPolicy::SHOW_ALL, {960, 640}, {0, 0}, {960, 640}},
        {"fixed height on 16:9",
         {1920, 1080},
         ResolutionPolicy::FIXED_HEIGHT,
         {1137.78f, 640},
         {0, 0},
         {1137.78f, 640}},
        {"fixed width on 16:9", {1920, 1080}, ResolutionPolicy::FIXED_WIDTH, {960, 540}, {0, 0}, {960, 540}},
        {"no border on 4:3", {1024, 768}, ResolutionPolicy::NO_BORDER, {960, 640}, {53.33f, 0}, {853.33f, 640}},
        {"no border on 16:9", {1920, 1080}, ResolutionPolicy::NO_BORDER, {960, 640}, {0, 50}, {960, 540}},
        {"show all on 4:3", {1024, 768}, ResolutionPolicy::SHOW_ALL, {960, 640}, {0, 0}, {960, 640}},
        {"exact fit on 4:3", {1024, 768}, ResolutionPolicy::EXACT_FIT, {960, 640}, {0, 0}, {960, 640}},
    };
    for (const PolicyCase& c : cases) {
        // A director per row, so that no size or policy carries over from the row before.
        ManualDirector md;
        Director& d = md.director();
        d.setFrameSize(c.frame);
        d.setDesignResolutionSize(960, 640, c.policy);
        EXPECT_NEAR(d.getWinSize().width, c.design.width, 0.01f) << c.name;
        EXPECT_NEAR(d.getWinSize().height, c.design.height, 0.01f) << c.name;
        EXPECT_NEAR(d.getVisibleOrigin().x, c.visibleOrigin.x, 0.01f) << c.name;
        EXPECT_NEAR(d.getVisibleOrigin().y, c.visibleOrigin.y, 0.01f) << c.name;
        EXPECT_NEAR(d.getVisibleSize().width, c.visibleSize.width, 0.01f) << c.name;
        EXPECT_NEAR(d.getVisibleSize().height, c.visibleSize.height, 0.01f) << c.name;
        // The visible area's corners are the frame's corners (or inside the letter-box).
        Vec2 bottomLeft = d.convertFramePixelToDesign(Vec2(0, c.frame.height));
        // With SHOW_ALL the frame's corner can lie in a bar, outside the design. On 1024 x 768 the
        // scale is 1.0667 and each bar is 42.67 pixels high, so the corner maps to y = -40, not to
        // the visible origin.
        if (c.policy != ResolutionPolicy::SHOW_ALL) {
            EXPECT_TRUE(bottomLeft.fuzzyEquals(d.getVisibleOrigin(), 0.01f)) << c.name;
        }
        // There and back must give the same pixel, which holds only if both conversions use the
        // same scale, offset and flip of the y axis.
        Vec2 back = d.convertDesignToFramePixel(d.convertFramePixelToDesign(Vec2(100, 200)));
        EXPECT_TRUE(back.fuzzyEquals(Vec2(100, 200), 0.01f)) << c.name;
        EXPECT_EQ(md.scene()->getContentSize(), d.getWinSize()) << c.name;
    }
}

TEST(DirectorLifetime, FreeingFromInsideAFrameWaitsForItsEnd) {
    // Drops a director left over from earlier, so the one made next is new.
    Director::freeInstance();
    Director* d = Director::getInstance();
    d->runWithScene(Scene::create());
    auto node = Node::create();
    d->getRunningScene()->addChild(node);
    bool later = false;
    // The free is asked for in the middle of the action stage. The second action must still run,
    // so the director has to survive until step returns.
    node->runAction(CallFunc::create([] { Director::freeInstance(); }));
    node->runAction(CallFunc::create([&] { later = true; }));
    d->step(1.0f / 60);
    EXPECT_TRUE(later);
    // From here d points at a freed director and must not be used. The check peeks, because
    // getInstance would make a new one.
    EXPECT_EQ(Director::peekInstance(), nullptr);
}

TEST(DirectorLifetime, FreeingRunsTheExitsAndANewOneStartsClean) {
    std::vector<std::string> hooks;
    g_hooks = &hooks;
    Director::freeInstance();
    Director* d = Director::getInstance();
    d->runWithScene(HookScene::create("only"));
    // runWithScene enters the first scene at once; no step is needed.
    EXPECT_EQ(hooks, (std::vector<std::string>{"only.enter", "only.enterDone"}));
    hooks.clear();
    auto kept = Node::create();
    d->setNotificationNode(kept);
    kept->runAction(CallFunc::create([] {}));
    // The test still holds kept, so the node outlives the director and its state can be checked
    // afterwards.
    Director::freeInstance();
    EXPECT_EQ(hooks, (std::vector<std::string>{"only.exitStart", "only.exit", "only.cleanup", "only.destroyed"}));
    EXPECT_FALSE(kept->isRunning());
    kept->stopAllActions();  // no director: nothing to do, and none is made
    EXPECT_EQ(Director::peekInstance(), nullptr);
    // The log is a local of this test, so the global must not keep pointing at it.
    g_hooks = nullptr;
}

}  // namespace

namespace {

TEST_F(DirectorTest, AFadeSceneGivenToReplaceRunsAsThatFade) {
    auto in = HookScene::create("in");
    // The fade object is only the wrapper for the request. When it ends, the running scene is the
    // one it was built around, not the fade itself.
    d.replaceScene(TransitionFade::create(0.25f, in, Color3B::WHITE));
    md.step();
    EXPECT_TRUE(d.isInTransition());
    // Nothing is logged for the outgoing scene, because the fixture's first scene is not a hook
    // scene.
    EXPECT_EQ(take(), std::vector<std::string>{"in.enter"});
    md.advance(0.25f);
    EXPECT_EQ(d.getRunningScene(), in.get());
    EXPECT_EQ(take(), std::vector<std::string>{"in.enterDone"});
}

TEST_F(DirectorTest, ACallbackThatOwnsNodesMayStopActionsAsItIsReleased) {
    // The callback holds a node whose destructor stops actions: releasing the finished callback must not
    // disturb the manager's lists.
    struct Stopper : Node {
        static RefPtr<Stopper> create() { return RefPtr<Stopper>(new Stopper()); }
        ~Stopper() override { stopAllActions(); }
    };
    auto holder = Node::create();
    md.scene()->addChild(holder);
    {
        auto owned = Stopper::create();
        // Gives the stopper an action of its own, so its destructor has something to remove from
        // the manager.
        owned->runAction(DelayTime::create(10));
        // The lambda keeps a copy of the pointer past the end of this block. Letting go of the
        // finished callback can thus destroy the stopper, which calls back into the action manager
        // while it is at work.
        holder->runAction(CallFunc::create([owned] {}));
        // A second action on the same target stands next to the first in the manager's records, so
        // a disturbed list would show as an action that never finishes.
        holder->runAction(CallFunc::create([] {}));
    }
    md.step(2);
    EXPECT_EQ(holder->getNumberOfRunningActions(), 0u);
}

}  // namespace
