/*
 * Runs a RenderSystem on real entities, sprites and box2d bodies and checks which frame, position
 * and visibility the nodes end up with. The fixture writes small pictures and a catalogue of three
 * animations, makes a physics world current and then initialises the entity world. A test builds
 * an entity with animated or bodyEntity, changes its animation, node or body, and calls step to
 * update the entity world. Bodies move by a separate physics->step, which has to come first if the
 * node is to follow. The visible view is static state that outlives a test, so TearDown restores
 * it.
 */
#include "game/components/render/render_system.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/scene/sprite.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/render/level_view.hpp"
#include "game/components/render/render_component.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "lirana/visible_view.hpp"
#include "quenda/entity.hpp"
#include "tests/game/components/render/render_fixture.hpp"

namespace {

using engine::RefPtr;
using engine::Vec2;

// A level under the test's control: the x of its node shifts the culling band, and the flag
// suspends culling. The system is given the plain address of a local object, so it has to be
// detached before that object goes out of scope.
class TestLevelView : public LevelView {
public:
    engine::Node* getLevelNode() override { return node.get(); }
    bool isCatchingUp() const override { return catchingUp; }
    RefPtr<engine::Node> node = engine::Node::create();
    bool catchingUp = false;
};

// Counts what it is told and vetoes what it is asked to.
class Listener : public engine::Ref, public AnimationListenerProtocol {
public:
    // The switch fires only when the step is about to reach index 1, so a test sets frameIndex to
    // 0 to trigger it on the next step. Both the switch and onStep run before the return, while
    // the system is still in the middle of this entity.
    bool onAnimationStepped(AnimationComponent* c, AnimationState* s, int next) override {
        ++*stepped;
        if (switchTo && next == 1) c->changeAnimation(switchTo);
        if (onStep) onStep();
        (void)s;
        return keepFrame;
    }
    bool onAnimationLooped(AnimationComponent*, AnimationState*) override {
        ++*looped;
        return keepLast;
    }
    bool onAnimationFinished(AnimationComponent*, AnimationState*) override {
        ++*finished;
        return keepState;
    }
    // The counters live in the test, so their values can still be read after the listener is gone.
    // They start without a value and have to be set before the first callback.
    int* stepped;
    int* looped;
    int* finished;
    // True is the veto: keepFrame holds the index, keepLast stops the wrap to frame 0, and
    // keepState keeps a finished state current.
    bool keepFrame = false, keepLast = false, keepState = false;
    const char* switchTo = nullptr;
    std::function<void()> onStep;
};

class RenderSystemTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A Vec2 used as a plain pair: x holds the view's origin and y its width.
        saved = {Lirana::VisibleView::_x, Lirana::VisibleView::_width};
        Lirana::VisibleView::_x = 0;
        Lirana::VisibleView::_width = 960;
        picture("f0.png", 4, 4, engine::Color4B(255, 0, 0, 255));
        picture("f1.png", 4, 4, engine::Color4B(0, 255, 0, 255));
        picture("f2.png", 4, 4, engine::Color4B(0, 0, 255, 255));
        picture("solo.png", 4, 4);
        // "walk" takes f0 to f2 from its prefix and count, "solo" has a single frame, and "once"
        // ends after f1 instead of looping. Their common delay of 0.1 matches the default of step,
        // so one plain step is one frame.
        asset("animations.edt", R"({"walk": {"prefix": "f", "count": 3, "delay": 0.1},
                                   "solo": {"frames": ["solo.png"], "delay": 0.1},
                                   "once": {"prefix": "f", "count": 2, "delay": 0.1, "looped": false}})");
        physics = PhysicsWorld::create();
        physics->makeCurrent();
        world = Quenda::World::getInstance();
        system = static_cast<RenderSystem*>(world->addSystem(engine::makeRef<RenderSystem>()));
        world->initialize();
    }
    void TearDown() override {
        // The entity world goes first because its physics components point at bodies that the
        // b2World owns and frees.
        Quenda::World::cleanInstance();
        physics = nullptr;
        Lirana::VisibleView::_x = saved.x;
        Lirana::VisibleView::_width = saved.y;
        RenderFixture::TearDown();
    }

    // An entity with a render component around the node and an animation component holding every
    // animation of the catalogue.
    RefPtr<Quenda::Entity> animated(const RefPtr<engine::Node>& node) {
        RefPtr<Quenda::Entity> e = world->createEntity();
        e->addComponent(RenderComponent::create(node));
        RefPtr<AnimationComponent> animation = AnimationComponent::create();
        for (const char* name : {"walk", "solo", "once"})
            EXPECT_TRUE(animation->addAnimation(name, AnimationManager::getInstance()->getAnimation(name)));
        e->addComponent(animation);
        e->addToWorld();
        return e;
    }
    static AnimationComponent* anim(Quenda::Entity* e) { return e->getComponent<AnimationComponent>(); }
    static bool shows(const RefPtr<engine::Sprite>& sprite, Quenda::Entity* e, const char* state, int frame) {
        return sprite->isFrameDisplayed(anim(e)->getAnimation(state)->getFrame(frame));
    }
    void step(float dt = 0.1f) { world->update(dt); }

    // A kinematic body at the position (metres) with an entity around it and a node of the width.
    RefPtr<Quenda::Entity> bodyEntity(const RefPtr<engine::Node>& node, b2BodyType type = b2_kinematicBody,
                                      b2Vec2 at = b2Vec2(0, 0)) {
        // Gravity does not act on a kinematic body, so by default the body stays where it was put
        // until a test gives it a velocity.
        b2BodyDef def;
        def.type = type;
        def.position = at;
        RefPtr<Quenda::Entity> e = world->createEntity();
        e->addComponent(RenderComponent::create(node));
        e->addComponent(PhysicsComponent::create(physics->getWorld().CreateBody(&def)));
        e->addToWorld();
        return e;
    }
    static b2Body* bodyOf(Quenda::Entity* e) { return e->getComponent<PhysicsComponent>()->getBody(); }

    RefPtr<PhysicsWorld> physics;
    Quenda::World* world = nullptr;
    RenderSystem* system = nullptr;
    Vec2 saved;
};

// Each state stores its own index. Walk gets to 1, solo interrupts it, and on return the next
// frame is 2, not 0. A state with one frame has nothing to resume, so it is drawn again whenever
// it becomes current.
TEST_F(RenderSystemTest, OneFrameStatesShowAtOnceEachTimeLongerOnesResume) {
    RefPtr<engine::Sprite> sprite = engine::Sprite::create("f0.png");
    RefPtr<Quenda::Entity> e = animated(sprite);
    anim(e.get())->changeAnimation("walk");
    step();
    EXPECT_TRUE(shows(sprite, e.get(), "walk", 0));
    step();
    EXPECT_TRUE(shows(sprite, e.get(), "walk", 1));

    anim(e.get())->changeAnimation("solo");
    step(0.01f);
    EXPECT_TRUE(shows(sprite, e.get(), "solo", 0)) << "at the next processing, not after a delay";

    anim(e.get())->changeAnimation("walk");
    // Half a delay is too short for walk to advance, so solo's picture stays. The second half
    // completes 0.1 and brings frame 2.
    step(0.05f);
    EXPECT_TRUE(shows(sprite, e.get(), "solo", 0)) << "one frame at most per delay";
    step(0.05f);
    EXPECT_TRUE(shows(sprite, e.get(), "walk", 2)) << "resumed after frame 1";
    step();
    EXPECT_TRUE(shows(sprite, e.get(), "walk", 0)) << "looped";

    // Puts another picture on the sprite without going through the animation, so the check below
    // passes only if solo is really drawn again.
    sprite->setSpriteFrame(anim(e.get())->getAnimation("walk")->getFrame(1));
    anim(e.get())->changeAnimation("solo");
    step(0.01f);
    EXPECT_TRUE(shows(sprite, e.get(), "solo", 0)) << "shown again on becoming current again";

    anim(e.get())->changeAnimation("nothing");
    EXPECT_EQ(anim(e.get())->getCurrent(), nullptr);
    step();
    EXPECT_TRUE(shows(sprite, e.get(), "solo", 0)) << "an unknown name stops on the last frame";
}

// Steps one and two show frames 0 and 1 of "once". The third finds no frame left, finishes the
// state and makes the queued walk current, but draws nothing yet: walk's first picture waits for a
// later step.
TEST_F(RenderSystemTest, AFinishedAnimationMovesOnToTheQueueOrEndsOnItsLastFrame) {
    // Starts on a picture that "once" does not contain, so the frames checked below must have come
    // from the animation.
    RefPtr<engine::Sprite> sprite = engine::Sprite::create("f2.png");
    RefPtr<Quenda::Entity> e = animated(sprite);
    AnimationComponent* a = anim(e.get());
    a->changeAnimation("once");
    a->enqueueAnimation("walk");
    step(), step();
    EXPECT_TRUE(shows(sprite, e.get(), "once", 1));
    step();
    ASSERT_NE(a->getCurrent(), nullptr);
    EXPECT_EQ(a->getCurrent()->getName(), "walk");
    EXPECT_TRUE(shows(sprite, e.get(), "once", 1)) << "the index stays on the finished state";

    // An index of -1 means that no frame has been shown, so the next three steps go to 0, to 1 and
    // to the finish. Left at 1, the state would finish on the first step.
    a->getAnimation("once")->frameIndex = -1;
    a->changeAnimation("once");
    step(), step(), step();
    EXPECT_EQ(a->getCurrent(), nullptr) << "an empty queue leaves no current state";
    EXPECT_TRUE(shows(sprite, e.get(), "once", 1));
    // With no current state a further step must leave the sprite alone.
    step();
    EXPECT_TRUE(shows(sprite, e.get(), "once", 1));
}

TEST_F(RenderSystemTest, ListenersVetoAndAreLetGoWhenTheyDie) {
    RefPtr<engine::Sprite> sprite = engine::Sprite::create("f0.png");
    RefPtr<Quenda::Entity> e = animated(sprite);
    AnimationComponent* a = anim(e.get());
    int stepped = 0, looped = 0, finished = 0;
    RefPtr<Listener> listener = engine::makeRef<Listener>();
    listener->stepped = &stepped, listener->looped = &looped, listener->finished = &finished;
    a->setListener(listener.get());

    a->changeAnimation("walk");
    step(), step(), step();
    EXPECT_EQ(stepped, 3);
    // Walk stands on frame 2, its last, so the next step asks about looping. The veto leaves the
    // index there instead of wrapping it to 0.
    listener->keepLast = true;
    step();
    EXPECT_EQ(looped, 1);
    EXPECT_TRUE(shows(sprite, e.get(), "walk", 2)) << "the last frame kept";
    listener->keepFrame = true;
    // From 0 the step proposes 1, so an index still at 0 can only come from the veto.
    a->getAnimation("walk")->frameIndex = 0;
    step();
    EXPECT_EQ(a->getAnimation("walk")->frameIndex, 0) << "the step vetoed";

    listener->keepFrame = false;
    listener->keepState = true;
    a->changeAnimation("once");
    // Index 1 is the last of the two frames, so a single step reaches the end and calls
    // onAnimationFinished.
    a->getAnimation("once")->frameIndex = 1;
    step();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(a->getCurrent()->getName(), "once") << "kept current on its last frame";

    // A listener that changes the animation owns the frame shown.
    listener->keepState = false;
    listener->switchTo = "solo";
    // The step proposes 1, which makes the listener switch to solo. It returns false, yet walk
    // must stay at 0: the system has to notice that the current state changed during the callback
    // and drop the step it had begun.
    a->changeAnimation("walk");
    a->getAnimation("walk")->frameIndex = 0;
    step();
    EXPECT_EQ(a->getCurrent()->getName(), "solo");
    EXPECT_EQ(a->getAnimation("walk")->frameIndex, 0);

    // This was the last reference. The component does not keep its listener alive, and it reads as
    // null once the object is destroyed.
    listener = nullptr;
    EXPECT_EQ(a->getListener(), nullptr);
    const int before = stepped + looped + finished;
    a->changeAnimation("walk");
    // keepLast was still true when the listener died, so the wrap from 2 to 0 also shows that its
    // veto went with it.
    step(), step(), step(), step();
    EXPECT_EQ(stepped + looped + finished, before) << "a listener that died is not called";
    EXPECT_EQ(a->getAnimation("walk")->frameIndex, 1) << "0 -> 1 -> 2 -> 0 -> 1";
}

// The callback swaps the node while the system is processing the entity. The test keeps no
// reference to the first sprite, so both the frame and the position have to go to the node that
// the component holds after the callback.
TEST_F(RenderSystemTest, AListenerThatReplacesTheNodeLeavesNothingStale) {
    RefPtr<Quenda::Entity> e = bodyEntity(engine::Sprite::create("f0.png"), b2_kinematicBody, b2Vec2(1, 1));
    RefPtr<AnimationComponent> animation = AnimationComponent::create();
    animation->addAnimation("walk", AnimationManager::getInstance()->getAnimation("walk"));
    e->addComponent(animation);
    auto* render = e->getComponent<RenderComponent>();
    int stepped = 0, looped = 0, finished = 0;
    RefPtr<Listener> listener = engine::makeRef<Listener>();
    listener->stepped = &stepped, listener->looped = &looped, listener->finished = &finished;
    listener->onStep = [&] { render->changeImage(render_test::record(R"({"image": "solo.png"})")); };
    animation->setListener(listener.get());
    animation->changeAnimation("walk");
    // One metre per second for half a second is 0.5 m, and at 48 pixels to the metre the node
    // should move 24 pixels from x 0.
    bodyOf(e.get())->SetLinearVelocity(b2Vec2(1, 0));
    physics->step(0.5f);

    step();
    EXPECT_EQ(stepped, 1);
    // Read again from the component, because the node that was there before the step has been
    // replaced.
    auto* now = static_cast<engine::Sprite*>(render->getNode());
    EXPECT_TRUE(now->isFrameDisplayed(animation->getAnimation("walk")->getFrame(0))) << "the new node shows the frame";
    EXPECT_NEAR(now->getPositionX(), 24, 1e-3) << "and follows the body";
}

TEST_F(RenderSystemTest, FramesReachOnlyVisibleSprites) {
    RefPtr<engine::Node> container = engine::Node::create();
    RefPtr<Quenda::Entity> hero = animated(container);
    anim(hero.get())->changeAnimation("walk");
    step(), step();
    EXPECT_EQ(anim(hero.get())->getCurrent()->frameIndex, 1) << "a container advances without frames";

    RefPtr<engine::Sprite> sprite = engine::Sprite::create("f0.png");
    sprite->setVisible(false);
    RefPtr<Quenda::Entity> hidden = animated(sprite);
    anim(hidden.get())->changeAnimation("walk");
    // Two steps are needed. After one, walk would be at frame 0, the very picture the sprite
    // started with, and the check could not tell whether it had been drawn.
    step(), step();
    EXPECT_EQ(anim(hidden.get())->getCurrent()->frameIndex, 1);
    EXPECT_EQ(sprite->getTexture(), engine::TextureCache::getInstance().addImage("f0.png").get())
        << "a hidden sprite keeps its frame";

    anim(hidden.get())->setActive(false);
    step();
    EXPECT_EQ(anim(hidden.get())->getCurrent()->frameIndex, 1) << "an inactive component does not play";
}

TEST_F(RenderSystemTest, CullingKeepsHalfTheWidthAndFiftyPixelsAndStopsBodies) {
    TestLevelView view;
    view.node->setPositionX(-200);
    system->setLevelView(&view);
    RefPtr<engine::Node> node = engine::Node::create();
    // The reach is half the width plus fifty pixels: 100 / 2 + 50 = 100. With the layer at -200,
    // the full screen covers 200 to 1160, which widens to 100 to 1260.
    node->setContentSize(engine::Size(100, 10));
    view.node->addChild(node);
    RefPtr<Quenda::Entity> e = bodyEntity(node);
    RefPtr<engine::Node> always = engine::Node::create();
    always->setContentSize(engine::Size(100, 10));
    view.node->addChild(always);
    RefPtr<Quenda::Entity> a = bodyEntity(always);
    // The two entities differ only in this flag. Both nodes are hidden outside the band, but this
    // body stays enabled.
    a->getComponent<PhysicsComponent>()->setAlwaysActive(true);

    struct Case {
        float originX, width, x;
        bool shown;
    };
    // The band is [ox - X, ox + vw - X]; with X = -200 and a reach of 100 px: full screen [100, 1260],
    // a screen cropped to x 60..900: [160, 1200].
    const Case cases[] = {{0, 960, 100, true},    {0, 960, 99, false},    {0, 960, 100, true},  {0, 960, 1260, true},
                          {0, 960, 1261, false},  {60, 840, 159, false},  {60, 840, 160, true}, {60, 840, 1200, true},
                          {60, 840, 1201, false}, {60, 840, 1259, false}, {0, 960, 500, true}};
    // The cases run in order on the same nodes. The third repeats x 100 after 99 was hidden, so it
    // proves that a culled body is enabled again. 1259 fits the full screen but not the cropped
    // one.
    for (const Case& c : cases) {
        Lirana::VisibleView::_x = c.originX;
        Lirana::VisibleView::_width = c.width;
        node->setPositionX(c.x);
        always->setPositionX(c.x);
        step();
        EXPECT_EQ(node->isVisible(), c.shown) << c.originX << " " << c.x;
        EXPECT_EQ(bodyOf(e.get())->IsEnabled(), c.shown) << c.x;
        EXPECT_EQ(always->isVisible(), c.shown) << c.x;
        EXPECT_TRUE(bodyOf(a.get())->IsEnabled()) << "alwaysActive keeps simulating";
    }

    view.catchingUp = true;
    node->setPositionX(5000);
    step();
    EXPECT_TRUE(node->isVisible()) << "no culling while the camera catches up";
    view.catchingUp = false;
    RefPtr<engine::Node> inner = engine::Node::create();
    // At x 0, inner would lie well left of the band if it were measured as a child of the layer,
    // so it stays visible only because culling does not go down to it.
    node->addChild(inner);
    RefPtr<Quenda::Entity> nested = bodyEntity(inner);
    step();
    EXPECT_FALSE(node->isVisible());
    EXPECT_TRUE(inner->isVisible()) << "only the layer's direct children are culled";
    // Without a view the system neither hides nor shows: the visibility set by hand has to survive
    // the step.
    system->setLevelView(nullptr);
    node->setVisible(false);
    step();
    EXPECT_FALSE(node->isVisible());
}

// The node follows the body's displacement, not its absolute position. The body at (2, 4) would
// put it at (96, 192), but it starts at (100, 200) and keeps that offset of (4, 8) throughout.
TEST_F(RenderSystemTest, NodesFollowTheirBodiesAndTeleport) {
    RefPtr<engine::Node> node = engine::Node::create();
    node->setPosition(100, 200);
    RefPtr<Quenda::Entity> e = bodyEntity(node, b2_dynamicBody, b2Vec2(2, 4));
    b2Body* body = bodyOf(e.get());
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    body->CreateFixture(&box, 1);
    body->SetAngularVelocity(1);
    e->getComponent<PhysicsComponent>()->setUpdatingAngle(true);
    step();
    EXPECT_EQ(node->getPosition(), Vec2(100, 200));
    for (int i = 0; i < 30; ++i) physics->step(1.0f / 60);
    const b2Vec2 moved = body->GetPosition() - b2Vec2(2, 4);
    step();
    EXPECT_NEAR(node->getPositionX(), 100 + moved.x * 48, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 200 + moved.y * 48, 1e-3);
    // Proves that the body really fell; had it stayed put, the position checks above would hold
    // without any following.
    EXPECT_LT(moved.y, -0.1f);
    // Box2d counts radians counterclockwise and the node counts degrees clockwise, hence the
    // factor and the minus sign.
    EXPECT_NEAR(node->getRotation(), -body->GetAngle() * 57.29578f, 1e-3);

    const float angle = body->GetAngle();
    const Vec2 before = node->getPosition();
    // A copy on purpose: GetPosition returns a reference, which would already read (10, 3) after
    // the teleport.
    const b2Vec2 from = body->GetPosition();
    // Moves body and node in one call, with no step between, and leaves the angle as it was.
    system->updatePhysicsPosition(e.get(), b2Vec2(10, 3));
    EXPECT_EQ(body->GetPosition(), b2Vec2(10, 3));
    EXPECT_FLOAT_EQ(body->GetAngle(), angle);
    EXPECT_NEAR(node->getPositionX(), before.x + (10 - from.x) * 48, 1e-3);
    EXPECT_NEAR(node->getPositionY(), before.y + (3 - from.y) * 48, 1e-3);
    system->updatePhysicsPosition(e.get(), b2Vec2(NAN, 3));
    EXPECT_EQ(body->GetPosition(), b2Vec2(10, 3)) << "a position that is not finite is ignored";

    RefPtr<engine::Node> plain = engine::Node::create();
    RefPtr<Quenda::Entity> still = world->createEntity();
    still->addComponent(RenderComponent::create(plain));
    // Without a body there is no displacement to apply, so the metres are converted directly: 10 *
    // 48 = 480 and 3 * 48 = 144.
    system->updatePhysicsPosition(still.get(), b2Vec2(10, 3));
    EXPECT_EQ(plain->getPosition(), Vec2(480, 144));
    system->updatePhysicsPosition(still.get(), b2Vec2(INFINITY, 3));
    EXPECT_EQ(plain->getPosition(), Vec2(480, 144));
}

}  // namespace
