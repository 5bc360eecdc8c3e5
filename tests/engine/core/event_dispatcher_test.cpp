/*
 * Checks who hears an event, in what order, and what a claim or a removal changes. The fixture
 * builds nodes whose listeners write each touch phase to one log; a test sends input and compares
 * the log, which is emptied as it is read. A listener that claims a finger when it goes down hears
 * the later phases of that finger, and one that swallows it hides it from those after it.
 * Listeners tied to nodes follow the scene graph, so tests change the order by adding, raising or
 * moving nodes.
 */
#include "engine/core/event_dispatcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/scene.hpp"
#include "tests/support/input_injector.hpp"
#include "tests/support/manual_director.hpp"

using namespace engine;
using testing_support::InputInjector;
using testing_support::ManualDirector;

namespace {

class EventDispatcherTest : public ::testing::Test {
protected:
    EventDispatcher& dispatcher() { return *md.director().getEventDispatcher(); }

    // A node in the scene with a one-by-one listener that claims touches inside the x range [x0, x1)
    // and logs "<name>.<phase><id>".
    RefPtr<EventListenerTouchOneByOne> button(const std::string& name, float x0, float x1, bool swallow,
                                              Node* parent = nullptr, int z = 0) {
        // The local pointer ends with this function. The parent is what keeps the node, and the
        // listener returned to the caller leads back to it through getSceneGraphNode.
        auto node = Node::create();
        node->setName(name);
        (parent ? parent : md.scene())->addChild(node, z);
        auto l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and range are captured by value because the callbacks run long after this
        // function has returned.
        l->onTouchBegan = [this, name, x0, x1](Touch* t, Event*) {
            bool inside = t->getLocation().x >= x0 && t->getLocation().x < x1;
            if (inside) log.push_back(name + ".began" + std::to_string(t->getId()));
            // The return value is the claim: true binds the finger to this listener, false means
            // it hears no move, end or cancel of it.
            return inside;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) {
            log.push_back(name + ".moved" + std::to_string(t->getId()));
        };
        l->onTouchEnded = [this, name](Touch* t, Event*) {
            log.push_back(name + ".ended" + std::to_string(t->getId()));
        };
        l->onTouchCancelled = [this, name](Touch* t, Event*) {
            log.push_back(name + ".cancelled" + std::to_string(t->getId()));
        };
        dispatcher().addEventListenerWithSceneGraphPriority(l, node.get());
        return l;
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }

    ManualDirector md;
    InputInjector input;
    std::vector<std::string> log;
};

TEST_F(EventDispatcherTest, TwoFingersOnTwoListenersWithSwallowing) {
    // "top" is drawn last and covers everything; it swallows what it claims (the left half).
    button("under", 0, 960, false);
    // Added later at the same z, so it is drawn later and asked first.
    button("top", 0, 480, true);
    auto all = EventListenerTouchAllAtOnce::create();
    all->onTouchesMoved = [this](const std::vector<Touch*>& ts, Event*) {
        for (Touch* t : ts) log.push_back("all.moved" + std::to_string(t->getId()));
    };
    // Fixed priority 1 comes after the scene graph's listeners, so the swallowing has already been
    // settled when this one is asked.
    dispatcher().addEventListenerWithFixedPriority(all, 1);

    input.touchDown(1, Vec2(100, 10));  // left: top claims and swallows
    input.touchDown(2, Vec2(700, 10));  // right: top refuses, under claims
    EXPECT_EQ(take(), (std::vector<std::string>{"top.began1", "under.began2"}));
    // Both fingers travel in a single event, which makes the dispatcher split them between their
    // claimers. The injector's calls above send one finger at a time.
    md.director().queueTouches(EventTouch::Code::MOVED, {{1, Vec2(110, 10)}, {2, Vec2(710, 10)}});
    md.step();
    // Each finger goes to its own claimer only; the swallowed one never reaches the all-at-once listener.
    EXPECT_EQ(take(), (std::vector<std::string>{"top.moved1", "under.moved2", "all.moved2"}));
    input.touchUp(2, Vec2(710, 10));
    // The cancel goes to the finger's claimer just as an end would, but through its own callback.
    input.touchCancel(1, Vec2(110, 10));
    EXPECT_EQ(take(), (std::vector<std::string>{"under.ended2", "top.cancelled1"}));
    input.touchMove(1, Vec2(120, 10));  // lifted: nobody hears it
    EXPECT_TRUE(take().empty());
}

// Input is dropped while a transition runs, so a lifted finger's end may never arrive.
TEST_F(EventDispatcherTest, AFingerWhoseEndWasLostIsNotTheNextOneOfItsId) {
    button("left", 0, 480, true);
    button("right", 480, 960, false);
    input.touchDown(1, Vec2(100, 10));
    // The new touch must not inherit the old claim. If it did, left would still hold finger 1 and
    // hear the move to x = 710, far outside its range. The old claim is dropped silently: left
    // logs neither an end nor a cancel.
    input.touchDown(1, Vec2(700, 10));  // the same id goes down again; its end never came
    input.touchMove(1, Vec2(710, 10));
    EXPECT_EQ(take(), (std::vector<std::string>{"left.began1", "right.began1", "right.moved1"}));
}

TEST_F(EventDispatcherTest, NonSwallowingClaimersAllHearTheirTouch) {
    button("a", 0, 960, false);
    button("b", 0, 960, false);
    input.tap(Vec2(5, 5), 3);
    // Both ranges hold x = 5 and neither listener swallows, so one claim does not stop the next.
    // The order is the same in each phase, the later node first.
    EXPECT_EQ(take(), (std::vector<std::string>{"b.began3", "a.began3", "b.ended3", "a.ended3"}));
}

// Three bands are called in turn: negative fixed priorities, the scene graph from front to back,
// then positive fixed priorities.
TEST_F(EventDispatcherTest, SceneGraphPriorityIsReverseDrawOrder) {
    auto parent = Node::create();
    md.scene()->addChild(parent, 0);
    button("behind", 0, 960, false, nullptr, -1);
    button("first", 0, 960, false, parent.get(), 0);
    button("second", 0, 960, false, parent.get(), 0);
    button("raised", 0, 960, false, parent.get(), 5);
    // Same z as parent but added after it, so it is drawn over the parent's whole subtree and
    // comes before raised. The z of 5 there counts only among the parent's own children.
    button("sibling", 0, 960, false, nullptr, 0);
    auto early = EventListenerTouchOneByOne::create();
    // Logs and then refuses, so the touch goes on to the listeners behind it.
    early->onTouchBegan = [this](Touch*, Event*) { return log.push_back("fixed-1"), false; };
    dispatcher().addEventListenerWithFixedPriority(early, -1);
    auto late = EventListenerTouchOneByOne::create();
    late->onTouchBegan = [this](Touch*, Event*) { return log.push_back("fixed2"), false; };
    dispatcher().addEventListenerWithFixedPriority(late, 2);
    input.touchDown(0, Vec2(1, 1));
    EXPECT_EQ(take(), (std::vector<std::string>{"fixed-1", "sibling.began0", "raised.began0", "second.began0",
                                                "first.began0", "behind.began0", "fixed2"}));
}

// The order is kept from touch to touch, so each change that moves it must be seen at the next touch.
TEST_F(EventDispatcherTest, OrderFollowsTheSceneGraphFromTouchToTouch) {
    auto a = button("a", 0, 960, false);
    auto b = button("b", 0, 960, false);
    // Sends one full touch and returns the names in the order they were asked. The touch is lifted
    // again so that no claim is left for the next call, and the log of the end phase is filtered
    // out.
    auto began = [&] {
        input.touchDown(0, Vec2(1, 1));
        input.touchUp(0, Vec2(1, 1));
        std::vector<std::string> order;
        for (const auto& line : take())
            if (line.find(".began") != std::string::npos) order.push_back(line.substr(0, line.find('.')));
        return order;
    };
    using Order = std::vector<std::string>;
    EXPECT_EQ(began(), (Order{"b", "a"}));
    a->getSceneGraphNode()->setLocalZOrder(3);  // raised
    EXPECT_EQ(began(), (Order{"a", "b"}));
    button("c", 0, 960, false, nullptr, 5);  // added on top
    EXPECT_EQ(began(), (Order{"c", "a", "b"}));
    // Moved under a node drawn behind the others.
    auto back = Node::create();
    md.scene()->addChild(back, -10);
    // Removal drops the parent's reference, so this one keeps the node alive until it has its new
    // parent.
    RefPtr<Node> moved(a->getSceneGraphNode());
    // Passing false skips the cleanup, and the listener stays registered while the node has no
    // parent.
    moved->removeFromParentAndCleanup(false);
    back->addChild(moved);
    // The node still has z 3, but it now lies under a parent at -10, so its whole branch is drawn
    // first and asked last.
    EXPECT_EQ(began(), (Order{"c", "b", "a"}));
    // Another scene runs: its listeners only.
    auto other = Scene::create();
    md.director().replaceScene(other);
    // The new scene starts to run only at the frame boundary.
    md.step();
    auto d = EventListenerTouchOneByOne::create();
    d->onTouchBegan = [this](Touch*, Event*) { return log.push_back("d.began"), false; };
    auto dNode = Node::create();
    other->addChild(dNode);
    dispatcher().addEventListenerWithSceneGraphPriority(d, dNode.get());
    // The nodes a, b and c still exist with their scene or their listeners, but that scene no
    // longer runs, so they are not asked.
    EXPECT_EQ(began(), (Order{"d"}));
}

TEST_F(EventDispatcherTest, ListenersOfNodesThatDoNotRunAreSilent) {
    auto l = button("b", 0, 960, false);
    Node* node = l->getSceneGraphNode();
    // Removing the node would otherwise drop its parent's reference, and it has to be added again
    // below.
    RefPtr<Node> keep(node);
    node->removeFromParent();
    input.tap(Vec2(1, 1));
    EXPECT_TRUE(take().empty());
    md.scene()->addChild(keep);
    input.tap(Vec2(1, 1));
    // One line for the touch going down and one for its end. The listener was not added again: it
    // stayed registered while its node was out of the scene.
    EXPECT_EQ(take().size(), 2u);
    // The node runs this time, so the silence comes from the listener's own switch.
    l->setEnabled(false);
    input.tap(Vec2(1, 1));
    EXPECT_TRUE(take().empty());
}

// The listener removes itself and another one and adds a third, all while the dispatcher is
// walking its list. Removal silences at once, while an addition first counts at the next event.
TEST_F(EventDispatcherTest, AddingAndRemovingDuringDispatchIsDeferred) {
    RefPtr<EventListenerTouchOneByOne> added;
    auto other = button("other", 0, 960, false);
    auto self = EventListenerTouchOneByOne::create();
    self->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("self");
        dispatcher().removeEventListener(self.get());   // itself, while running
        dispatcher().removeEventListener(other.get());  // one not yet called: silent at once
        added = EventListenerTouchOneByOne::create();
        added->onTouchBegan = [this](Touch*, Event*) { return log.push_back("added"), false; };
        dispatcher().addEventListenerWithFixedPriority(added, 5);
        return false;
    };
    dispatcher().addEventListenerWithFixedPriority(self, -5);
    input.touchDown(0, Vec2(1, 1));
    // The added listener has priority 5 and would come later in this same touch, yet it is not
    // asked until the next one.
    EXPECT_EQ(take(), std::vector<std::string>{"self"});
    input.touchDown(1, Vec2(1, 1));
    EXPECT_EQ(take(), std::vector<std::string>{"added"});
    EXPECT_FALSE(self->isRegistered());
}

TEST_F(EventDispatcherTest, TouchesCarryDesignLocations) {
    // A 1024 x 768 screen crops the sides of the 960 x 640 design area.
    md.director().setFrameSize(Size(1024, 768));
    md.director().setDesignResolutionSize(960, 640, ResolutionPolicy::NO_BORDER);
    std::vector<Vec2> seen;
    auto l = EventListenerTouchOneByOne::create();
    // Claims the touch, since a refusal would keep the move from arriving.
    l->onTouchBegan = [&](Touch* t, Event*) { return seen.push_back(t->getLocation()), true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        seen.push_back(t->getPreviousLocation());
        seen.push_back(t->getStartLocation());
        seen.push_back(t->getLocation());
    };
    dispatcher().addEventListenerWithFixedPriority(l, 1);
    // Pixels from the window's top-left corner.
    md.director().queueTouchesInFrame(EventTouch::Code::BEGAN, {{4, Vec2(0, 768)}});
    md.director().queueTouchesInFrame(EventTouch::Code::MOVED, {{4, Vec2(512, 384)}});
    md.step();
    // One location from the touch going down and three from the move. Both events were queued
    // before a single step and were handled in the order they were queued.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[0].fuzzyEquals(Vec2(53.33f, 0), 0.01f));
    // With just one move so far, the previous location and the start are both the point where the
    // finger went down.
    EXPECT_TRUE(seen[1].fuzzyEquals(seen[0], 0.01f));
    EXPECT_TRUE(seen[2].fuzzyEquals(seen[0], 0.01f));
    EXPECT_TRUE(seen[3].fuzzyEquals(Vec2(480, 320), 0.01f));
}

TEST_F(EventDispatcherTest, KeyboardAndCustomListeners) {
    auto node = Node::create();
    md.scene()->addChild(node);
    std::vector<std::string> keys;
    auto k = EventListenerKeyboard::create();
    k->onKeyPressed = [&](KeyCode c, Event*) { keys.push_back("down" + std::to_string(static_cast<int>(c))); };
    k->onKeyReleased = [&](KeyCode c, Event*) { keys.push_back("up" + std::to_string(static_cast<int>(c))); };
    dispatcher().addEventListenerWithSceneGraphPriority(k, node.get());
    // One press gives a down and an up. The two calls after it send halves only, and the lone
    // release of BACK is delivered although no press came before it.
    input.pressKey(KeyCode::A);
    input.keyDown(KeyCode::SPACE);
    input.keyUp(KeyCode::BACK);
    EXPECT_EQ(keys, (std::vector<std::string>{"down65", "up65", "down32", "up27"}));
    // Letters have their ASCII codes, so a code and its character can be converted by a cast.
    EXPECT_EQ(KeyCode::D, static_cast<KeyCode>(68));
    EXPECT_EQ(KeyCode::W, static_cast<KeyCode>(87));

    int heard = 0;
    int payload = 7;
    auto custom = dispatcher().addCustomEventListener("level:done", [&](EventCustom* e) {
        // The payload travels as an untyped pointer, so sender and listener must agree on its type
        // and it has to live until the dispatch returns.
        heard += *static_cast<int*>(e->getUserData());
        e->stopPropagation();
    });
    auto second = dispatcher().addCustomEventListener("level:done", [&](EventCustom*) { heard += 100; });
    dispatcher().addCustomEventListener("other", [&](EventCustom*) { heard += 1000; });
    dispatcher().dispatchCustomEvent("level:done", &payload);
    // Listeners of one name are asked in the order they were added. Without the stop the sum would
    // be 107, and a mix-up of names would add 1000.
    EXPECT_EQ(heard, 7);  // the first stopped it
    // Removes both listeners of the name in one call, so the second dispatch adds nothing.
    dispatcher().removeCustomEventListeners("level:done");
    dispatcher().dispatchCustomEvent("level:done", &payload);
    EXPECT_EQ(heard, 7);
}

}  // namespace
