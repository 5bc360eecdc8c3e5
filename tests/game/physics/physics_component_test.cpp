/*
 * Runs PhysicsComponent against a real Box2D world and checks the bodies, joints and user data it
 * leaves there. Entities are built in a fixed order: inflate makes the component, the entity takes
 * it, and initPrototype then applies the init record. Inside a contact callback Box2D has locked
 * the world, so the same calls queue their work until runDeferredActions carries it out. The
 * contact tests therefore step until a listener has fired, check that nothing has changed yet, run
 * the queue and check the result. Removal, pooling and a component that outlives its world are
 * covered as well.
 */
#include "game/physics/physics_component.hpp"

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/factory/component_registry.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_anchors.hpp"
#include "game/physics/physics_factory.hpp"
#include "quenda/entity.hpp"
#include "tests/game/physics/physics_test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::RefPtr;
using physics_test::record;

// The mask names only Platform, so several of these boxes can be built at the same spot without
// asking for contact with each other. The density gives the body a mass for springs and joints to
// work on.
const char* DYNAMIC_BOX = R"({"body": {"type": "dynamic", "fixtures": [{"density": 1, "width": 1, "height": 1,
                              "catBits": "Monster", "maskBits": "Platform"}]}, "updatingAngle": true})";

class PhysicsComponentTest : public physics_test::PhysicsFixture {
protected:
    // An entity with a physics component from the record, set up with the init record.
    RefPtr<Quenda::Entity> entity(const std::string& physics, const std::string& init = "{}",
                                  const DataMap* instance = nullptr) {
        RefPtr<Quenda::Entity> e = Quenda::World::getInstance()->createEntity();
        RefPtr<Quenda::Component> c = PhysicsComponent::inflate(record(physics), instance);
        // ASSERT macros need a function that returns void, so a failed inflate is recorded with
        // EXPECT and the bare entity is returned.
        EXPECT_NE(c, nullptr);
        if (!c) return e;
        // The component joins its entity before initPrototype runs, because that call writes the
        // owner into the body's user data.
        e->addComponent(c);
        PhysicsComponent::initPrototype(c.get(), record(init), instance);
        return e;
    }
    static PhysicsComponent* physicsOf(Quenda::Entity* e) { return e->getComponent<PhysicsComponent>(); }
    // Returns the joint at the head of the body's list, or null after a recorded failure when the
    // list is empty. Callers cast the result to the joint type that their record asks for.
    b2Joint* onlyJoint(b2Body* body) {
        EXPECT_NE(body->GetJointList(), nullptr);
        return body->GetJointList() ? body->GetJointList()->joint : nullptr;
    }
};

TEST_F(PhysicsComponentTest, InflateBuildsTheBodyAndInitPrototypeNamesTheEntity) {
    RefPtr<Quenda::Entity> e = entity(DYNAMIC_BOX, R"({"angularVelocity": 2})");
    PhysicsComponent* p = physicsOf(e.get());
    ASSERT_NE(p->getBody(), nullptr);
    EXPECT_TRUE(p->isUpdatingAngle());
    EXPECT_FALSE(p->isAlwaysActive());
    EXPECT_EQ(BodyUserData::of(p->getBody()).getEntity(), e.get());
    EXPECT_FLOAT_EQ(p->getBody()->GetAngularVelocity(), 2);
    // The init record asks for no joint, so there is no anchor body beside the entity's own.
    EXPECT_EQ(b2().GetBodyCount(), 1);

    // A static body is not spun.
    RefPtr<Quenda::Entity> still = entity(R"({"body": {}})", R"({"angularVelocity": 2})");
    EXPECT_FLOAT_EQ(physicsOf(still.get())->getBody()->GetAngularVelocity(), 0);
}

// The expected numbers follow from 48 units to the metre, with x and y as a corner of the
// instance. The record becomes a 2 m by 1 m area starting at (2, 1), and half its size added to
// that corner gives the centre (3, 1.5).
TEST_F(PhysicsComponentTest, RotateAtCenterAndAtAPointWithTheAtOverride) {
    DataMap instance = record(R"({"x": 96, "y": 48, "width": 96, "height": 48, "physics_torque": 3})");
    RefPtr<Quenda::Entity> centre = entity(DYNAMIC_BOX, R"({"rotateAtCenter": true})", &instance);
    // The joint's body A is the anchor and body B the entity's own body, so local anchor B below
    // is measured from the entity's body.
    auto* joint = static_cast<b2RevoluteJoint*>(onlyJoint(physicsOf(centre.get())->getBody()));
    ASSERT_EQ(joint->GetType(), e_revoluteJoint);
    b2Body* anchor = joint->GetBodyA();
    EXPECT_EQ(anchor->GetPosition(), b2Vec2(3, 1.5f)) << "the instance centre in metres";
    // With category and mask both zero, the anchor's fixture passes no collision filter and cannot
    // push other bodies.
    EXPECT_EQ(anchor->GetFixtureList()->GetFilterData().categoryBits, 0);
    EXPECT_EQ(anchor->GetFixtureList()->GetFilterData().maskBits, 0);
    EXPECT_TRUE(joint->IsMotorEnabled());
    // physics_torque arrives as the motor's speed, while the torque limit stays at 1000.
    EXPECT_FLOAT_EQ(joint->GetMotorSpeed(), 3);
    EXPECT_FLOAT_EQ(joint->GetMaxMotorTorque(), 1000);
    EXPECT_FALSE(joint->IsLimitEnabled());

    const std::string init = R"({"rotateAtPoint": true, "rotatePoint": {"anchor": [0.5, 0], "offset": [0, 1]}})";
    RefPtr<Quenda::Entity> proto = entity(DYNAMIC_BOX, init, &instance);
    auto* protoJoint = static_cast<b2RevoluteJoint*>(onlyJoint(physicsOf(proto.get())->getBody()));
    // Anchor (0.5, 0) times the size (2, 1) gives (1, 0), and the offset (0, 1) brings it to (1,
    // 1).
    EXPECT_EQ(protoJoint->GetLocalAnchorB(), b2Vec2(1, 1)) << "offset + anchor x half of a 2 m width";
    // The anchor body stands at the same point in the world: the centre (3, 1.5) plus (1, 1).
    EXPECT_EQ(protoJoint->GetBodyA()->GetPosition(), b2Vec2(4, 2.5f));

    DataMap at = instance;
    // The '@' record replaces the whole rotatePoint and is not merged into it. Had the prototype's
    // anchor of 0.5 survived, the x value would be -1 + 1 = 0 instead of -1.
    at["physics_rotatePoint"] = R"(@{"offset": [-1, 0]})";
    RefPtr<Quenda::Entity> overridden = entity(DYNAMIC_BOX, init, &at);
    auto* atJoint = static_cast<b2RevoluteJoint*>(onlyJoint(physicsOf(overridden.get())->getBody()));
    EXPECT_EQ(atJoint->GetLocalAnchorB(), b2Vec2(-1, 0));

    DataMap plain = instance;
    plain["physics_rotatePoint"] = R"({"offset": [-1, 0]})";
    RefPtr<Quenda::Entity> ignored = entity(DYNAMIC_BOX, init, &plain);
    auto* plainJoint = static_cast<b2RevoluteJoint*>(onlyJoint(physicsOf(ignored.get())->getBody()));
    EXPECT_EQ(plainJoint->GetLocalAnchorB(), b2Vec2(1, 1)) << "a text without '@' is ignored";
}

TEST_F(PhysicsComponentTest, SpringAndConstraintsAnchorsGoOnceWithTheComponent) {
    RefPtr<Quenda::Entity> spring = entity(DYNAMIC_BOX, R"({"springAtCenter": true})");
    b2Body* body = physicsOf(spring.get())->getBody();
    int distance = 0, prismatic = 0;
    // One spring option yields two joints, so the whole list is walked and sorted by type instead
    // of using onlyJoint. The order in the list does not matter.
    for (b2JointEdge* je = body->GetJointList(); je; je = je->next) {
        if (je->joint->GetType() == e_distanceJoint) {
            ++distance;
            auto* d = static_cast<b2DistanceJoint*>(je->joint);
            EXPECT_GT(d->GetStiffness(), 0) << "1 Hz converted to a stiffness";
            EXPECT_GT(d->GetDamping(), 0);
        } else if (je->joint->GetType() == e_prismaticJoint) {
            ++prismatic;
            // The slide lets the body move only along the vertical axis, which keeps the spring
            // from swinging sideways.
            EXPECT_EQ(static_cast<b2PrismaticJoint*>(je->joint)->GetLocalAxisA(), b2Vec2(0, 1));
        }
    }
    EXPECT_EQ(distance, 1);
    EXPECT_EQ(prismatic, 1);
    EXPECT_EQ(PhysicsAnchors::countAnchors(body), 1) << "both joints share one anchor";

    RefPtr<Quenda::Entity> slider = entity(DYNAMIC_BOX, R"({"constraints": [3, 4]})");
    auto* slide = static_cast<b2PrismaticJoint*>(onlyJoint(physicsOf(slider.get())->getBody()));
    // The constraint vector is scaled to unit length: (3, 4) has length 5, which gives (0.6, 0.8).
    EXPECT_NEAR(slide->GetLocalAxisA().x, 0.6f, 1e-6);
    EXPECT_NEAR(slide->GetLocalAxisA().y, 0.8f, 1e-6);
    // Two entity bodies, each with its own anchor.
    EXPECT_EQ(b2().GetBodyCount(), 4);
    physics_test::stepSeconds(*world, 0.5f);

    spring->removeComponentByClass(PhysicsComponent::classId());
    EXPECT_EQ(b2().GetBodyCount(), 2) << "body and its one anchor went back with the component";
    slider->removeComponentByClass(PhysicsComponent::classId());
    EXPECT_EQ(b2().GetBodyCount(), 0);
    // Box2D destroys a joint together with either of its bodies, so no joint is left once the
    // bodies are gone.
    EXPECT_EQ(b2().GetJointCount(), 0);
}

// A sensor without density contributes no mass. The body must still come out with a mass of 1, so
// that gravity and the spring have something finite to work with.
TEST_F(PhysicsComponentTest, DynamicBodiesWithoutDensityFallAndHoldOnTheirJoints) {
    const char* massless = R"({"body": {"type": "dynamic", "fixtures": [{"sensor": true}]}})";
    RefPtr<Quenda::Entity> loose = entity(massless);
    RefPtr<Quenda::Entity> sprung = entity(massless, R"({"springAtCenter": true, "rotateAtCenter": true})");
    b2Body* falling = physicsOf(loose.get())->getBody();
    b2Body* held = physicsOf(sprung.get())->getBody();
    EXPECT_FLOAT_EQ(falling->GetMass(), 1);
    physics_test::stepSeconds(*world, 1);
    // Starting from rest, falling 4 m in one second takes a gravity of about 8 m/s² or more, so a
    // body that hangs or barely drifts fails here.
    EXPECT_LT(falling->GetPosition().y, -4) << "falls like any dynamic body";
    // A position that is not a number would show that the joints divided by a zero mass.
    EXPECT_TRUE(held->GetPosition().IsValid());
    EXPECT_LT(held->GetPosition().Length(), 1) << "bobs on its spring at the anchor";

    // A spring on a kinematic body has nothing to pull; it only keeps its slide.
    RefPtr<Quenda::Entity> carried = entity(R"({"body": {"type": "kinematic"}})", R"({"springAtCenter": true})");
    b2Body* kinematic = physicsOf(carried.get())->getBody();
    ASSERT_NE(kinematic->GetJointList(), nullptr);
    EXPECT_EQ(kinematic->GetJointList()->joint->GetType(), e_prismaticJoint);
    // No second joint: the distance joint that a dynamic body gets is left out.
    EXPECT_EQ(kinematic->GetJointList()->next, nullptr);
    physics_test::stepSeconds(*world, 0.5f);
    EXPECT_TRUE(kinematic->GetPosition().IsValid());
}

// Joints between group members are built from records whose "a" and "b" are names looked up in the
// GroupMembers map. The accepted records come first, then those that quietly give nothing, then
// those reported as errors.
TEST_F(PhysicsComponentTest, JointsFromGroupRecords) {
    RefPtr<Quenda::Entity> a = entity(DYNAMIC_BOX), b = entity(DYNAMIC_BOX),
                           bare = Quenda::World::getInstance()->createEntity();
    RefPtr<GroupMembers> members(new GroupMembers());
    members->setObject("a", a);
    members->setObject("b", b);
    // This member has no physics component, so its name resolves but leads to no body.
    members->setObject("bare", bare);
    RefPtr<Quenda::Entity> still = entity(R"({"body": {}})"), moved = entity(R"({"body": {"type": "kinematic"}})");
    members->setObject("still", still);
    members->setObject("moved", moved);

    auto* prismatic = static_cast<b2PrismaticJoint*>(
        PhysicsComponent::createJoint(record(R"({"type": "prismatic", "a": "a", "b": "b", "collide": true,
                                                 "anchorB": [0, 2]})"),
                                      *members));
    ASSERT_NE(prismatic, nullptr);
    EXPECT_EQ(prismatic->GetLocalAxisA(), b2Vec2(0, 0)) << "no axis in the record";
    EXPECT_TRUE(prismatic->GetCollideConnected());
    EXPECT_EQ(prismatic->GetLocalAnchorB(), b2Vec2(0, 2));

    auto* distance = static_cast<b2DistanceJoint*>(PhysicsComponent::createJoint(
        record(R"({"type": "distance", "a": "a", "b": "b", "length": 2, "frequency": 2, "dampingRatio": 0.5})"),
        *members));
    ASSERT_NE(distance, nullptr);
    EXPECT_FLOAT_EQ(distance->GetLength(), 2);
    float stiffness, damping;
    // The record gives a frequency in hertz and a damping ratio, while the joint stores stiffness
    // and damping, which depend on the masses. For two 1 kg bodies the reduced mass is 0.5 kg, so
    // 2 Hz gives 0.5 x (2 pi x 2)², about 79, and a ratio of 0.5 gives a damping of about 6.3.
    b2LinearStiffness(stiffness, damping, 2, 0.5f, distance->GetBodyA(), distance->GetBodyB());
    EXPECT_FLOAT_EQ(distance->GetStiffness(), stiffness);
    EXPECT_FLOAT_EQ(distance->GetDamping(), damping);

    EXPECT_NE(PhysicsComponent::createJoint(record(R"({"type": "motor", "a": "a", "b": "b"})"), *members), nullptr);
    EXPECT_NE(PhysicsComponent::createJoint(record(R"({"type": "revolute", "a": "b", "b": "a"})"), *members), nullptr);
    // Box2D asserts on limits out of order even when they are off; unused ones are dropped.
    EXPECT_NE(PhysicsComponent::createJoint(
                  record(R"({"type": "prismatic", "a": "a", "b": "b", "lower": 1, "upper": -1})"), *members),
              nullptr);

    // The capture starts after the accepted records, so its counts cover only the ones below.
    testing_support::LogCapture log;
    // These give no joint and no data error: a type that createJoint does not build, a name
    // outside the group, and a member without a body.
    const char* none[] = {
        R"({"type": "weld", "a": "a", "b": "b"})",
        R"({"type": "revolute", "a": "a", "b": "nobody"})",
        R"({"type": "revolute", "a": "a", "b": "bare"})",
    };
    for (const char* r : none) EXPECT_EQ(PhysicsComponent::createJoint(record(r), *members), nullptr) << r;
    EXPECT_EQ(log.count("data error"), 0);
    // Each of these logs one data error and builds nothing. Box2D asserts on a joint from a body
    // to itself and on limits out of order. The huge values are finite floats, but squaring 1e30
    // or 1e38 overflows a float and would spread infinities through the solver. In the last record
    // neither body is dynamic, so a spring has no mass to move.
    const char* rejected[] = {
        R"({"type": "revolute", "a": "a", "b": "a"})",
        R"({"type": "prismatic", "a": "a", "b": "b", "limit": true, "lower": 1, "upper": -1})",
        R"({"type": "revolute", "a": "a", "b": "b", "limit": true, "lower": 1, "upper": -1})",
        R"({"type": "distance", "a": "a", "b": "b", "frequency": 1e30, "dampingRatio": 1})",
        R"({"type": "motor", "a": "a", "b": "b", "linearOffset": [1e38, 0]})",
        R"({"type": "motor", "a": "a", "b": "b", "angularOffset": 1e38})",
        R"({"type": "revolute", "a": "a", "b": "b", "anchorA": [0, 1e30]})",
        R"({"type": "distance", "a": "still", "b": "moved"})",
    };
    for (const char* r : rejected) EXPECT_EQ(PhysicsComponent::createJoint(record(r), *members), nullptr) << r;
    EXPECT_EQ(log.count("data error"), 8);
    // Prismatic, distance, motor, revolute and the prismatic with unused limits; the refused
    // records added none.
    EXPECT_EQ(b2().GetJointCount(), 5);
    // Stepping makes the solver work on all five joints at once, including the one with a zero
    // axis.
    physics_test::stepSeconds(*world, 0.5f);
}

// Builds an entity from inside a contact callback, as a spawner or a bullet hit may.
struct SpawnDuringContact : b2ContactListener {
    void BeginContact(b2Contact*) override {
        // A step can begin several contacts, and only the first may build the entity.
        if (spawned) return;
        spawned = Quenda::World::getInstance()->createEntity();
        // The world is locked here, so the component comes back without a body and the calls after
        // it must queue behind the body's creation.
        component = PhysicsComponent::inflate(record(DYNAMIC_BOX), nullptr);
        spawned->addComponent(component);
        PhysicsComponent::initPrototype(component.get(), record(R"({"rotateAtCenter": true})"), nullptr);
        // Both calls come before the body exists. They take effect only because the queue keeps
        // their order: build first, then disable and move.
        static_cast<PhysicsComponent*>(component.get())->setBodyEnabled(false);
        static_cast<PhysicsComponent*>(component.get())->setBodyTransform({4, 5}, 0);
        // Teleporting the hero from a contact rule.
        if (hero) hero->setBodyTransform({-2, 3}, 0);
    }
    // Not owned, and may stay null; the test keeps the hero alive while the listener is in use.
    PhysicsComponent* hero = nullptr;
    RefPtr<Quenda::Entity> spawned;
    // Kept so that the test can look at the component before and after the queue runs.
    RefPtr<Quenda::Component> component;
};

TEST_F(PhysicsComponentTest, BuildingDuringAContactIsDeferredToBeforeTheNextStep) {
    SpawnDuringContact listener;
    b2().SetContactListener(&listener);
    // A 10 m by 1 m platform centred at y = -0.5 has its top at y = 0. The hero is 1.25 m high and
    // starts with its centre at 1, so it falls 0.375 m before the first contact.
    PhysicsFactory::createPlatform(b2(), {10, 1}, {0, -0.5f}, 999, false);
    RefPtr<PhysicsComponent> hero = PhysicsComponent::create(PhysicsFactory::createCharacterBox(b2(), {1, 1.25f}));
    hero->getBody()->SetTransform({0, 1}, 0);
    listener.hero = hero.get();
    for (int i = 0; i < 60 && !listener.spawned; ++i) world->step(1.0f / 60);
    // The hero has only fallen; the teleport to (-2, 3) would have put it above 1.
    EXPECT_LT(hero->getBody()->GetPosition().y, 1) << "not moved while locked";
    ASSERT_NE(listener.spawned, nullptr);
    auto* p = static_cast<PhysicsComponent*>(listener.component.get());
    EXPECT_EQ(p->getBody(), nullptr) << "nothing built while the world was locked";
    EXPECT_GE(world->getDeferredCount(), 3u);
    // The listener is a local and the world belongs to the fixture, so it is taken off before it
    // goes out of scope.
    b2().SetContactListener(nullptr);
    world->runDeferredActions();
    ASSERT_NE(p->getBody(), nullptr);
    EXPECT_EQ(BodyUserData::of(p->getBody()).getEntity(), listener.spawned.get());
    EXPECT_EQ(PhysicsAnchors::countAnchors(p->getBody()), 1);
    EXPECT_FALSE(p->getBody()->IsEnabled());
    EXPECT_EQ(p->getBody()->GetPosition(), b2Vec2(4, 5));
    EXPECT_EQ(hero->getBody()->GetPosition(), b2Vec2(-2, 3));
    testing_support::LogCapture log;
    // A target that is not a number or is far out of range is refused with a log line, and the
    // body keeps its place.
    hero->setBodyTransform({NAN, 0}, 0);
    hero->setBodyTransform({0, 1e9f}, 0);
    EXPECT_EQ(hero->getBody()->GetPosition(), b2Vec2(-2, 3));
    EXPECT_EQ(log.count("not moved"), 2);
}

// Runs `work` once, inside the first contact of a step.
struct OnFirstContact : b2ContactListener {
    void BeginContact(b2Contact*) override {
        if (!work) return;
        // The work is moved out and the member cleared before the call, so a later contact cannot
        // run it again. The tests also read an empty `work` as the sign that the contact has
        // happened.
        auto w = std::move(work);
        work = nullptr;
        w();
    }
    std::function<void()> work;
};

// Removal in a callback has two halves. The owner and fixture tags are cleared at once, so later
// contacts in the same step cannot reach the removed component, while the Box2D body waits in the
// queue.
TEST_F(PhysicsComponentTest, ABodyRemovedDuringAContactLosesItsOwnerAtOnceAndGoesBeforeTheNextStep) {
    PhysicsFactory::createPlatform(b2(), {10, 1}, {0, -0.5f}, 999, false);
    RefPtr<Quenda::Entity> e = entity(R"({"body": {"type": "dynamic", "fixtures": [{"density": 1, "tag": 1200,
        "catBits": "Monster", "maskBits": "Platform"}]}})",
                                      R"({"rotateAtCenter": true})");
    // This raw pointer stays valid after the removal, until runDeferredActions destroys the body.
    b2Body* body = physicsOf(e.get())->getBody();
    body->SetTransform({0, 0.2f}, 0);
    OnFirstContact listener;
    listener.work = [&] { e->removeComponentByClass(PhysicsComponent::classId()); };
    b2().SetContactListener(&listener);
    for (int i = 0; i < 60 && listener.work; ++i) world->step(1.0f / 60);
    b2().SetContactListener(nullptr);
    ASSERT_FALSE(listener.work);
    // Platform, entity body and its anchor.
    EXPECT_EQ(b2().GetBodyCount(), 3) << "still there: the world was locked";
    EXPECT_EQ(BodyUserData::of(body).getKind(), BodyUserData::Kind::NONE);
    EXPECT_EQ(getFixtureTag(body->GetFixtureList()), 0);
    world->runDeferredActions();
    EXPECT_EQ(b2().GetBodyCount(), 1) << "body and anchor gone, the platform stays";
}

// In the callback neither box has a body yet, so createJoint returns null and queues the joint
// behind both bodies. Running the queue in that order lets the joint find them.
TEST_F(PhysicsComponentTest, AGroupBuiltDuringAContactGetsItsJointAfterItsBodies) {
    PhysicsFactory::createPlatform(b2(), {10, 1}, {0, -0.5f}, 999, false);
    RefPtr<PhysicsComponent> hero = PhysicsComponent::create(PhysicsFactory::createCharacterBox(b2(), {1, 1.25f}));
    hero->getBody()->SetTransform({0, 1}, 0);
    RefPtr<Quenda::Entity> a, b;
    RefPtr<GroupMembers> members(new GroupMembers());
    OnFirstContact listener;
    listener.work = [&] {
        a = entity(DYNAMIC_BOX);
        b = entity(DYNAMIC_BOX);
        members->setObject("a", a);
        members->setObject("b", b);
        EXPECT_EQ(PhysicsComponent::createJoint(record(R"({"type": "revolute", "a": "a", "b": "b"})"), *members),
                  nullptr);
    };
    b2().SetContactListener(&listener);
    for (int i = 0; i < 60 && listener.work; ++i) world->step(1.0f / 60);
    b2().SetContactListener(nullptr);
    ASSERT_FALSE(listener.work);
    EXPECT_EQ(b2().GetJointCount(), 0);
    world->runDeferredActions();
    EXPECT_EQ(b2().GetJointCount(), 1);
    b2Body* bodyA = physicsOf(a.get())->getBody();
    ASSERT_NE(bodyA, nullptr);
    ASSERT_NE(bodyA->GetJointList(), nullptr);
    // The edge in A's list names the body at the other end, which shows that the joint links these
    // two and not an anchor.
    EXPECT_EQ(bodyA->GetJointList()->other, physicsOf(b.get())->getBody());
}

// A queued action holds a reference to its component. Dropping the world with the action still
// waiting must release that reference exactly once and not run the action on a dying world.
TEST_F(PhysicsComponentTest, AWorldDestroyedWithQueuedWorkReleasesTheComponentsOnce) {
    PhysicsFactory::createPlatform(b2(), {10, 1}, {0, -0.5f}, 999, false);
    RefPtr<PhysicsComponent> c = PhysicsComponent::create(PhysicsFactory::createCharacterBox(b2(), {1, 1.25f}));
    c->getBody()->SetTransform({0, 1}, 0);
    OnFirstContact listener;
    listener.work = [&] { c->setBodyEnabled(false); };
    b2().SetContactListener(&listener);
    for (int i = 0; i < 60 && listener.work; ++i) world->step(1.0f / 60);
    b2().SetContactListener(nullptr);
    ASSERT_EQ(world->getDeferredCount(), 1u);
    c = nullptr;  // the queue holds the last reference
    // The test makes no check after this: it passes when the teardown completes. TearDown sets the
    // same pointer to null again, which does nothing.
    world = nullptr;
}

// The component goes back to a pool on removal, so the raw pointer can still be read afterwards.
// It must come back empty, without body or command handlers, so that nothing leaks into its next
// use.
TEST_F(PhysicsComponentTest, ActivateAndDeactivateCommandsAndPooling) {
    RefPtr<Quenda::Entity> e = entity(DYNAMIC_BOX);
    PhysicsComponent* p = physicsOf(e.get());
    EXPECT_TRUE(p->runCommand("deactivate", {}));
    EXPECT_FALSE(p->getBody()->IsEnabled());
    EXPECT_TRUE(p->runCommand("activate", {}));
    EXPECT_TRUE(p->getBody()->IsEnabled());

    e->removeComponentByClass(PhysicsComponent::classId());
    EXPECT_EQ(p->getBody(), nullptr);
    EXPECT_FALSE(p->hasCommandHandler("activate"));
    EXPECT_EQ(b2().GetBodyCount(), 0);
    // Taken out of the pool for another entity with a fresh body.
    RefPtr<Quenda::Entity> again = entity(DYNAMIC_BOX);
    // The same address shows that the object was reused and not newly allocated.
    EXPECT_EQ(physicsOf(again.get()), p);
    EXPECT_TRUE(p->hasCommandHandler("activate"));
    EXPECT_EQ(b2().GetBodyCount(), 1);
}

// Destroying the world frees its bodies, so the component must answer null from then on. The
// removal at the end must not try to destroy the body a second time.
TEST_F(PhysicsComponentTest, ComponentOutlivingItsWorldLeavesTheBodyAlone) {
    RefPtr<Quenda::Entity> e = entity(DYNAMIC_BOX, R"({"springAtCenter": true})");
    PhysicsComponent* p = physicsOf(e.get());
    world = nullptr;
    EXPECT_EQ(p->getBody(), nullptr);
    e->removeComponentByClass(PhysicsComponent::classId());
}

TEST_F(PhysicsComponentTest, RegistersThePhysicsKind) {
    PhysicsComponent::registerKind();
    const ComponentRegistry::Kind* kind = ComponentRegistry::find("physics");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->classId, PhysicsComponent::classId());
    EXPECT_TRUE(kind->inflate);
    EXPECT_TRUE(kind->initPrototype);
    // The registry is shared by the whole process, so the registration is undone for the tests
    // that follow.
    ComponentRegistry::resetRegistrations();
}

}  // namespace
