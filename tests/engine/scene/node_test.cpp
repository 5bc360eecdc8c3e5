/*
 * Checks scene-graph nodes by building small trees and looking at what comes out: which nodes draw
 * and in what order, where points land in world space, what opacity and colour reach a child, and
 * when the enter and exit hooks run. Draw order is read from a recording renderer, so it needs no
 * pixels. The removal test steps a director by hand, since a stopped action or timer can only be
 * told from a live one once time passes.
 */
#include "engine/scene/node.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "engine/actions/action_interval.hpp"
#include "engine/render/recording_renderer.hpp"
#include "engine/scene/scene.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/manual_director.hpp"

using namespace engine;

namespace {
// Submits one quad that carries its own pointer, which lets the recorded list be turned back into
// names. Plain nodes submit nothing and so stay out of that list.
struct Drawn : Node {
    static RefPtr<Drawn> create(const std::string& name) {
        RefPtr<Drawn> n(new Drawn());
        n->setName(name);
        n->setContentSize(Size(1, 1));
        return n;
    }
    void draw(Renderer& r, const VisitState&) override {
        QuadCommand q;
        q.node = this;
        r.drawQuad(q);
    }
};

std::vector<std::string> drawOrder(Node& root) {
    RecordingRenderer r;
    root.visit(r, VisitState{});
    std::vector<std::string> names;
    for (const Node* n : r.drawnNodes()) names.push_back(n->getName());
    return names;
}
}  // namespace

TEST(Node, DrawsNegativeZThenSelfThenOthersInInsertionOrder) {
    auto root = Drawn::create("root");
    root->addChild(Drawn::create("a"), 1);
    root->addChild(Drawn::create("neg"), -1);
    // Ties with "a" at z 1, so only insertion order separates the two. "zero" is added last of
    // all, yet its lower z puts it ahead of both.
    root->addChild(Drawn::create("b"), 1);
    root->addChild(Drawn::create("zero"), 0);
    EXPECT_EQ(drawOrder(*root), (std::vector<std::string>{"neg", "root", "zero", "a", "b"}));
    root->getChildByName("a")->setLocalZOrder(1);  // a reorder moves it behind its equals
    EXPECT_EQ(drawOrder(*root), (std::vector<std::string>{"neg", "root", "zero", "b", "a"}));
}

TEST(Node, TransformsRoundTripWithAnchorRotationAndScale) {
    auto parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    auto child = Node::create();
    child->setContentSize(Size(10, 20));
    // With a 10 x 20 size this is the local point (5, 10). It lands on the position (10, 10) in
    // the parent, which the parent's scale and position take to 100 + 2 * 10 = 120 and 50 + 2 * 10
    // = 70.
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    child->setRotation(90);  // clockwise
    parent->addChild(child);

    // The anchor sits at the position; the top-centre of the child turns to the right.
    EXPECT_TRUE(child->convertToWorldSpace(Vec2(5, 10)).fuzzyEquals(Vec2(100 + 20, 50 + 20), 1e-3f));
    // This point is 10 above the anchor. The clockwise quarter turn makes that 10 to the right,
    // and the parent's scale doubles it to 20, giving (140, 70).
    Vec2 topCentre = child->convertToWorldSpace(Vec2(5, 20));
    EXPECT_TRUE(topCentre.fuzzyEquals(Vec2(120 + 20, 70), 1e-3f)) << topCentre.x << "," << topCentre.y;
    Vec2 back = child->convertToNodeSpace(topCentre);
    EXPECT_TRUE(back.fuzzyEquals(Vec2(5, 20), 1e-3f));
    // The bounding box is in the parent's space: 20 wide and 10 high once turned.
    Rect box = child->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20, 1e-3f);
    EXPECT_NEAR(box.size.height, 10, 1e-3f);
    EXPECT_NEAR(box.getMidX(), 10, 1e-3f);
}

TEST(Node, YRotationOf180Mirrors) {
    auto n = Node::create();
    n->setContentSize(Size(10, 10));
    n->setRotation3D(Vec3(0, 180, 0));
    // A half turn about y negates x around the anchor. The result is -10 only because a plain
    // node's anchor is at its origin; around the centre it would be different.
    Vec2 p = n->convertToWorldSpace(Vec2(10, 0));
    EXPECT_NEAR(p.x, -10, 1e-3f);
}

TEST(Node, ScenesIgnoreTheirAnchorForPosition) {
    auto scene = Scene::create();
    scene->setPosition(5, 5);
    // Were the anchor applied, the local origin would be shifted by the anchor times the content
    // size instead of landing exactly on the position.
    EXPECT_TRUE(scene->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(5, 5), 1e-4f));
}

TEST(Node, OpacityAndColourCascade) {
    auto parent = Node::create();
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 255));
    auto child = Node::create();
    child->setOpacity(128);
    parent->addChild(child);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 255));
    parent->setCascadeOpacityEnabled(false);
    // The switch belongs to the parent and reaches children already attached, leaving the child
    // with its own 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST(Node, LifeCycleHooksAndReparenting) {
    struct Hooked : Node {
        std::vector<std::string>* log;
        void onEnter() override {
            Node::onEnter();
            log->push_back(getName() + ".enter");
        }
        void onExit() override {
            Node::onExit();
            log->push_back(getName() + ".exit");
        }
    };
    // Declared before the nodes that write to it, so it is destroyed after them.
    std::vector<std::string> log;
    auto scene = Scene::create();
    // No director runs this scene, so it is entered by hand; from here on, adding a child enters
    // that child at once.
    scene->onEnter();
    RefPtr<Hooked> n(new Hooked());
    // Must be set before addChild, because onEnter writes through this pointer during that call.
    n->log = &log;
    n->setName("n");
    scene->addChild(n);
    EXPECT_TRUE(n->isRunning());
    auto other = Node::create();
    scene->addChild(other);
    other->addChild(n);  // moves it; it stays alive
    EXPECT_EQ(n->getParent(), other.get());
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    n->removeFromParent();
    EXPECT_FALSE(n->isRunning());
    // Only the test's own pointer is left, so neither former parent still holds the node.
    EXPECT_EQ(n->getReferenceCount(), 1);
    // The middle exit and enter come from the move to the other parent, the last exit from the
    // removal.
    EXPECT_EQ(log, (std::vector<std::string>{"n.enter", "n.exit", "n.enter", "n.exit"}));
}

TEST(Node, ANodeCannotBeAddedBelowItself) {
    testing_support::LogCapture log;
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    a->addChild(b);
    b->addChild(c);
    // Would close the ring a, b, c, a; the next line tries the shortest ring, a node below itself.
    c->addChild(a);
    a->addChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(c->getChildrenCount(), 0u);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    // Plain nodes draw nothing, so the count is 0 in any case; the point is that visit returns,
    // which it could not do in a ring.
    EXPECT_EQ(drawOrder(*a).size(), 0u);  // the walk ends
    EXPECT_EQ(log.count("cannot be added below itself"), 2);
}

// Every way of taking a child out: with cleanup the whole removed subtree stops its actions and timers;
// without, they wait for it to run again.
TEST(Node, RemovalStopsTheSubtreesActionsAndTimersOnlyWithCleanup) {
    struct Case {
        const char* name;
        // Takes both nodes because some removals start from the parent and others from the child.
        std::function<void(Node& parent, Node& child)> remove;
        bool cleanup;
    };
    const Case cases[] = {
        {"removeFromParent", [](Node&, Node& c) { c.removeFromParent(); }, true},
        {"removeFromParentAndCleanup(false)", [](Node&, Node& c) { c.removeFromParentAndCleanup(false); }, false},
        {"removeChild", [](Node& p, Node& c) { p.removeChild(&c); }, true},
        {"removeChildByTag", [](Node& p, Node&) { p.removeChildByTag(7); }, true},
        {"removeChildByName", [](Node& p, Node&) { p.removeChildByName("child"); }, true},
        {"removeAllChildren", [](Node& p, Node&) { p.removeAllChildren(); }, true},
        {"removeAllChildrenWithCleanup(false)", [](Node& p, Node&) { p.removeAllChildrenWithCleanup(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh director for each case keeps one case's actions and timers out of the next.
        testing_support::ManualDirector md;
        auto parent = Node::create();
        auto child = Node::create();
        auto grandchild = Node::create();
        md.scene()->addChild(parent);
        parent->addChild(child, 0, 7);
        child->setName("child");
        child->addChild(grandchild);
        EXPECT_EQ(parent->getChildByTag(7), child.get());
        EXPECT_EQ(parent->getChildByName("child"), child.get());
        // Both levels get an action and a timer, so a removal that handled just the direct child
        // would fail on the grandchild.
        for (Node* n : {child.get(), grandchild.get()}) {
            n->runAction(MoveBy::create(10, Vec2(10, 0)));
            n->schedule([](float) {}, 0, "tick");
        }
        c.remove(*parent, *child);
        EXPECT_EQ(parent->getChildrenCount(), 0u);
        EXPECT_EQ(child->getParent(), nullptr);
        for (Node* n : {child.get(), grandchild.get()}) {
            EXPECT_FALSE(n->isRunning());
            // Without cleanup the action is still counted although its node no longer runs: it is
            // paused, not dropped.
            EXPECT_EQ(n->getNumberOfRunningActions(), c.cleanup ? 0u : 1u);
            EXPECT_EQ(n->isScheduled("tick"), !c.cleanup);
        }
        md.step();
        EXPECT_EQ(grandchild->getPosition(), Vec2());  // paused or stopped, it does not move
        if (!c.cleanup) {
            // Adding the child back to the running scene must wake the grandchild's paused action
            // too.
            md.scene()->addChild(child);
            md.step(30);
            EXPECT_GT(grandchild->getPositionX(), 0);
        }
    }
}
