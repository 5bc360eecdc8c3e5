// Tasks on small scenes of the real driver's level, in its Box2D world: walkers at ledges and walls,
// patrols, shots, punches, following, animation, and rays from data that Box2D must never see.
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

#include "behaviour/ai_task_protocol.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/command_dispatch.hpp"
#include "game/components/data/data_component.hpp"
#include "quenda/world.hpp"
#include "tests/behaviour/behaviour_fixture.hpp"

namespace {

using behaviour_test::BehaviourFixture;
using engine::RefPtr;

// Each test spawns entities from JSON records into the running level, gives them a task script,
// and reads the result from the body's velocity, the sprite's flip, the node's rotation, the
// layer's children or the driver's state. Most call update(), which runs the script alone, so the
// numbers are exact because no physics step has blurred them; tests about movement over time step
// the director instead. The level, its hero and the driver are shared by all cases of one test, so
// a loop has to put back whatever the last case moved or changed. The helper here wraps task
// records as the "repeated" list of a script, and several records can be given, separated by
// commas.
std::string script(const std::string& repeated) { return R"("class": "Empty", "repeated": [)" + repeated + "]"; }

// Unlike the bare fixture, this one has the default level already running when a test body starts.
// A test that needs other platforms has to tear that level down first.
class AiTasksTest : public BehaviourFixture {
protected:
    // The base has to be set up before play(), which builds the level on it and fills in `d`.
    // Until then `d` is null and spawn() cannot be used.
    void SetUp() override {
        BehaviourFixture::SetUp();
        play();
    }
    // The entity must have a physics body: bodyOf() returns null without one, and the result is
    // dereferenced unchecked.
    b2Vec2 velocity(Quenda::Entity* e) const { return bodyOf(e)->GetLinearVelocity(); }
    // Counts creations rather than living entities, so one that is built and dropped again within
    // an update still shows.
    uint64_t made() const { return d->getEntityWorld()->getEntityManager()->getTotalCreated(); }
};

// One run of a walker at x = 8 m (or 29 m, by the floor's end) facing +x, with something ahead of it.
TEST_F(AiTasksTest, AWalkerTurnsAtALedgeAndAtAnObstacleButNeverAtTheHero) {
    // The task's 1 x 1 size is the size of the box that monster() builds.
    const std::string walk = R"({"task": "AvoidObstacles", "width": 1, "height": 1, "speed": 1.5})";
    struct Case {
        const char* label;
        // The floor is 1440 px at 48 px a metre, so it ends at 30 m. A walker centred at 29 has
        // its front at 29.5, half a metre from the edge.
        float x;
        int ahead;  // 0 nothing, 1 a crate, 2 the hero
        bool turns;
    } cases[] = {
        {"open floor", 8, 0, false},
        {"a crate ahead", 8, 1, true},
        {"the hero ahead", 8, 2, false},
        {"the floor's end", 29, 0, true},
    };
    for (const Case& c : cases) {
        // The case before may have left the hero at 9.3 m, right in the way of the next walker, so
        // it goes back to the far side first.
        heroAt(b2Vec2(3.5f, 1.7f));
        RefPtr<Quenda::Entity> w = spawn(monster(script(walk)), b2Vec2(c.x, 1.5f));
        // Both boxes are 1 m wide, so centres 1.3 m apart leave a gap of 0.3 m: the walker's front
        // is at 8.5 and the crate's near side at 8.8.
        RefPtr<Quenda::Entity> crate = c.ahead == 1 ? spawn(monster(""), b2Vec2(c.x + 1.3f, 1.5f)) : nullptr;
        // Box2D's SetTransform also moves the fixtures in the broad phase, so rays find the hero
        // here without a step in between.
        if (c.ahead == 2) heroAt(b2Vec2(c.x + 1.3f, 1.5f));
        update(w.get());
        EXPECT_EQ(flipped(w.get()), c.turns) << c.label;
        // The sign matters as much as the flip: a walker that turned its sprite but kept its
        // velocity would back off the ledge.
        EXPECT_FLOAT_EQ(velocity(w.get()).x, c.turns ? -1.5f : 1.5f) << c.label;
        d->removeEntity(w.get());
        if (crate) d->removeEntity(crate.get());
        director.step();
    }
}

TEST_F(AiTasksTest, AFrozenWalkerOrOneWithoutAMonsterFixtureDoesNothing) {
    const std::string walk = script(R"({"task": "AvoidObstacles"})");
    // This is the spot where the walker of the test above turns round, so staying unflipped here
    // is due to the freeze and not to a lack of ledge.
    RefPtr<Quenda::Entity> frozen = spawn(monster(walk), b2Vec2(29, 1.5f));
    frozen->getComponent<AiComponent>()->freeze();
    // The record is written out because monster() tags its fixture. The box has the same size but
    // no "tag", which leaves the task without a fixture to measure from.
    RefPtr<Quenda::Entity> untagged = spawn(
        R"({"render": {"image": "mob-walk0.png"}, "physics": {"body": {"type": "dynamic", "fixtures": [{"kind":
            "solidbox", "width": 1, "height": 1}]}}, "ai": {}, "init": {"physics": {}, "ai": {)" +
            walk + "}}}",
        b2Vec2(27, 1.5f));
    update(frozen.get());
    update(untagged.get());
    for (Quenda::Entity* e : {frozen.get(), untagged.get()}) {
        EXPECT_FALSE(flipped(e));
        // Zero also shows that the task stopped before setting its walking speed, not just before
        // turning.
        EXPECT_FLOAT_EQ(velocity(e).x, 0);
    }
}

TEST_F(AiTasksTest, RaysFromDataThatBox2DWouldRefuseAreNotCast) {
    // Every ray of these is of zero length or beyond any world; the process would abort on a bad one.
    const std::string zero = R"({"task": "AvoidObstacles", "width": 0, "height": 0, "footSensingDepth": 0,
        "footSensingDistance": 0, "faceSensingDistance": 0, "faceSensingRays": 100000},
        {"task": "Punch", "x": 0}, {"task": "If", "condition": "SeeCharacter", "parameters": {"distance": 0},
        "then": {"task": "Flip", "flippingX": true}})";
    // 1e38 still fits in a float, whose maximum is about 3.4e38, but its square overflows to
    // infinity as soon as a length is computed. The negative height, distance and ray count cover
    // the other end.
    const std::string huge = R"({"task": "AvoidObstacles", "width": 1e38, "height": -1e38,
        "footSensingDepth": 1e38, "faceSensingDistance": 1e38, "faceSensingRays": -3, "speed": 1e38},
        {"task": "Punch", "x": 1e38, "y": 1e38, "force": 1e38},
        {"task": "If", "condition": "SeeCharacter", "parameters": {"distance": -1e38}, "then": {"task": "Jump"}})";
    // At 29 m there is a ledge to find, so this walker would turn if its foot ray were cast.
    RefPtr<Quenda::Entity> a = spawn(monster(script(zero)), b2Vec2(29, 1.5f));
    RefPtr<Quenda::Entity> b = spawn(monster(script(huge)), b2Vec2(12, 1.5f));
    // The hero stands right on the first monster, so a sight or punch ray would meet it if one of
    // no length counted as a hit.
    heroAt(b2Vec2(29, 1.5f));
    update(a.get(), 3);
    update(b.get(), 3);
    // The bodies now move with the velocities the tasks left, so a value Box2D cannot integrate
    // would show in these steps.
    director.step(30);
    EXPECT_FALSE(flipped(a.get())) << "a skipped foot ray finds no ledge, and no ray of 0 sees the hero";
    // A velocity that is not a number fails here as well, since every comparison with it is false.
    EXPECT_LE(std::fabs(velocity(b.get()).x), 1000.0f) << "speeds from data are cut to 1000";
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL) << "no punch from a ray of zero length";
}

TEST_F(AiTasksTest, AWalkerBetweenAWallAndALedgeStaysOnItsFloor) {
    // A floor from 0 to 12 m and a wall 2 m high at 6..7 m.
    LevelFixture::TearDown();
    // SetUp() has already started the default level, so the level fixture is taken down and set up
    // again before other platforms can be built.
    LevelFixture::SetUp();
    // The map is 576 px high with y down, so the wall at y = 432 reaches from the floor's top at 1
    // m up to 3 m. The hero at 3 m is on its other side and plays no part.
    play(R"(  <object id="1" x="0" y="528" width="576" height="48"/>
  <object id="3" x="288" y="432" width="48" height="96"/>
)");
    RefPtr<Quenda::Entity> w =
        spawn(monster(script(R"({"task": "AvoidObstacles", "delay": 0.05, "width": 1, "height": 1, "speed": 1.5})")),
              b2Vec2(9, 1.5f));
    float low = 9, high = 9;
    int turns = 0;
    bool facing = flipped(w.get());
    // 540 steps of 1/60 s are 9 s, or 13.5 m at 1.5 m/s. Three turns need about 10.5 m: 2.5 to the
    // ledge, then 4 to the wall and 4 back.
    for (int i = 0; i < 60 * 9; ++i) {
        director.step();
        low = std::min(low, bodyOf(w.get())->GetPosition().x);
        high = std::max(high, bodyOf(w.get())->GetPosition().x);
        // Adds 1 on a frame where the facing differs from the frame before, so it has to run
        // before `facing` is renewed.
        turns += flipped(w.get()) != facing;
        facing = flipped(w.get());
    }
    EXPECT_GE(turns, 3) << "at the ledge, the wall, the ledge";
    // `low` and `high` follow the body's centre. The box reaches half a metre further to each
    // side.
    EXPECT_GT(low, 7.0f);
    EXPECT_LT(high, 12.0f);
    // The floor's top at 1 m plus half the box gives 1.5.
    EXPECT_NEAR(bodyOf(w.get())->GetPosition().y, 1.5f, 0.1f) << "it never fell";
}

TEST_F(AiTasksTest, APatrolTurnsThreeMetresEitherSideOfWhereItStartedAndInstanceBoundsWin) {
    struct Case {
        const char* label;
        // The map object's own record. Its bound is the string "1" and still counts as the number
        // 1, replacing the task's 3 while the task's minX stays in force.
        const char* instance;
        float low, high;  // from the start
    } cases[] = {{"task bounds", "", -3, 3}, {"instance bounds", R"({"ai.range.maxX": "1"})", -3, 1}};
    for (const Case& c : cases) {
        // The speed is set once and the repeated task only has to turn it round at the bounds. A
        // repeated Move would push the body outwards again on each run.
        const std::string patrol = R"("class": "Empty", "once": [{"task": "Move", "vx": 2}],
            "repeated": [{"task": "StayInRange", "minX": -3, "maxX": 3}])";
        // A kinematic body is not pulled by gravity, so the patrol can run at a height of 4 m with
        // nothing under it.
        RefPtr<Quenda::Entity> p = spawn(monster(patrol, "kinematic", R"(, "data": {})"), b2Vec2(10, 4), c.instance);
        float low = 10, high = 10;
        // 8 s at 2 m/s are 16 m. The wider patrol needs 9 m to touch both ends, 3 to the right and
        // 6 back, so both extremes are reached.
        for (int i = 0; i < 60 * 8; ++i) {
            director.step();
            low = std::min(low, bodyOf(p.get())->GetPosition().x);
            high = std::max(high, bodyOf(p.get())->GetPosition().x);
        }
        // One step covers 2 / 60 = 0.033 m, so the tolerance of 0.1 allows an overshoot of about
        // three steps before the turn.
        EXPECT_NEAR(low, 10 + c.low, 0.1f) << c.label;
        EXPECT_NEAR(high, 10 + c.high, 0.1f) << c.label;
        p->getComponent<AiComponent>()->freeze();
        // The freeze takes hold when the script is next run, so a step has to pass before the
        // velocity is read.
        director.step();
        EXPECT_EQ(velocity(p.get()), b2Vec2(0, 0)) << c.label << ": frozen, it stops";
        d->removeEntity(p.get());
    }
}

TEST_F(AiTasksTest, AFlippedShooterLaunchesBackwardsWithAnImpulseFromItsRangeEitherWayRound) {
    // A range given with its larger end first has to draw from the same interval as the ordered
    // one.
    for (const char* range : {"[2, 4]", "[4, 2]"}) {
        RefPtr<Quenda::Entity> s = spawn(monster(script(std::string(R"({"task": "Shoot", "prototype": "corpse",
            "vx": )") + range + R"(, "vy": [1, 1], "x": 1, "y": 0.5})"),
                                                 "kinematic"),
                                         b2Vec2(10, 4));
        // Flipping mirrors the launch as well as the picture: the offset of 1 m puts the shot at
        // 10 - 1 = 9, and the impulse in x becomes negative. The y offset is kept, 4 + 0.5 = 4.5.
        s->getComponent<RenderComponent>()->flipX(true);
        engine::Node* node = s->getComponent<RenderComponent>()->getNode();
        // Both start outside the range of 2 to 4, on the side that lets the first draw replace
        // them.
        float least = 5, most = 0;
        for (int i = 0; i < 20; ++i) {
            // Earlier shots stay on the layer, so the count is taken again before each update to
            // show that it adds exactly one node.
            const size_t children = layer->getChildrenCount();
            update(s.get());
            ASSERT_EQ(layer->getChildrenCount(), children + 1) << range;
            // Box2D puts a new body at the head of its list. That makes this the shot just fired,
            // although the shooter, the hero and the earlier shots are in the list too.
            b2Body* shot = d->getPhysicsWorld()->getWorld().GetBodyList();  // the newest body
            // The shot starts from rest and no step has run yet, so its velocity times its mass
            // gives back the impulse applied.
            const float impulse = shot->GetLinearVelocity().x * shot->GetMass();
            EXPECT_LT(impulse, 0) << range;
            least = std::min(least, -impulse);
            most = std::max(most, -impulse);
            EXPECT_NEAR(shot->GetLinearVelocity().y * shot->GetMass(), 1, 1e-4) << range;
            EXPECT_NEAR(shot->GetPosition().x, 9, 1e-4) << range;
            EXPECT_NEAR(shot->GetPosition().y, 4.5f, 1e-4) << range;
        }
        EXPECT_GE(least, 2 - 1e-4f) << range;
        EXPECT_LE(most, 4 + 1e-4f) << range;
        // With even draws from a range 2 wide, the chance that 20 of them all fall within 0.5 is
        // below one in a billion.
        EXPECT_GT(most - least, 0.5f) << range << ": drawn, not fixed";
        engine::Node* last = nullptr;
        // spawn() puts the shooter at z-order 4, so shots are looked for at 5. The last match is
        // kept.
        for (const auto& child : layer->getChildren())
            if (child->getLocalZOrder() == node->getLocalZOrder() + 1) last = child.get();
        ASSERT_TRUE(last) << range << ": beside the shooter, one above it";
        auto* sprite = dynamic_cast<engine::Sprite*>(last);
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->isFlippedX()) << range;
        d->removeEntity(s.get());
        director.step();
    }
}

TEST_F(AiTasksTest, AShooterBuildsNothingOutOfTheSceneOrFromAPrototypeThatIsNotThere) {
    RefPtr<Quenda::Entity> s = spawn(monster(script(R"({"task": "Shoot", "prototype": "corpse"})"), "kinematic"));
    RefPtr<Quenda::Entity> t = spawn(monster(script(R"({"task": "Shoot", "prototype": "nothing"})"), "kinematic"));
    // The entity lives on through its reference, but its node has no parent to which a shot could
    // be added.
    s->getComponent<RenderComponent>()->getNode()->removeFromParent();
    // Taken after both spawns, which count as creations themselves.
    const uint64_t before = made();
    update(s.get(), 2);
    update(t.get(), 2);
    EXPECT_EQ(made(), before);
}

TEST_F(AiTasksTest, PunchingAndPoisoningTouchTheHeroAheadUnlessItIsShielded) {
    struct Case {
        const char* label;
        const char* task;
        // The monster spawns at x = 8 facing +x, so 9.5 is 1.5 m ahead and 6.5 is 1.5 m behind. A
        // reach of 2 covers that distance, while 0.5 ends at the monster's own side.
        float heroX;
        bool shield;
        bool touched;
    } cases[] = {
        {"punch ahead", R"({"task": "Punch", "x": 2})", 9.5f, false, true},
        {"punch behind", R"({"task": "Punch", "x": 2})", 6.5f, false, false},
        {"punch out of reach", R"({"task": "Punch", "x": 0.5})", 9.5f, false, false},
        {"punch, shielded", R"({"task": "Punch", "x": 2})", 9.5f, true, false},
        {"poison ahead", R"({"task": "PoisonCharacter", "distance": 2})", 9.5f, false, true},
        {"poison behind, must see", R"({"task": "PoisonCharacter", "distance": 2})", 6.5f, false, false},
        {"poison behind, need not see", R"({"task": "PoisonCharacter", "distance": 2, "ifSee": false})", 6.5f, false,
         true},
        {"poison, shielded", R"({"task": "PoisonCharacter", "distance": 2})", 9.5f, true, false},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> m = spawn(monster(script(c.task), "kinematic"));
        // Written for unshielded cases too, because the hero keeps its data from one case to the
        // next.
        d->getHero()->getComponent<DataComponent>()->set("shield", c.shield);
        heroAt(b2Vec2(c.heroX, 1.5f));
        update(m.get());
        EXPECT_EQ(d->getState() == GameDriver::STATE_TOUCHED, c.touched) << c.label;
        d->removeEntity(m.get());
        // The touched state outlasts the case, and the next one would then read as touched
        // whatever its task did.
        if (d->getState() != GameDriver::STATE_NORMAL) d->enterState(GameDriver::STATE_NORMAL);
    }
}

TEST_F(AiTasksTest, MovesReachTheBodyCutToTheLimitAndHeroTasksNeedAHero) {
    struct Case {
        const char* label;
        const char* task;
        const char* body;
        // For "modify", (1, 1) becomes 1 * -2 = -2 and 1 + 3 = 4. For the jump, a 1 x 1 m box of
        // density 1 has mass 1, so an impulse of 6 gives 6 m/s.
        b2Vec2 start, expected;
    } cases[] = {
        {"move", R"({"task": "Move", "vx": 2, "vy": -1})", "kinematic", {0, 0}, {2, -1}},
        {"move, beyond the limit", R"({"task": "Move", "vx": 1e9})", "kinematic", {0, 0}, {1000, 0}},
        {"move a static body: not", R"({"task": "Move", "vx": 2})", "static", {0, 0}, {0, 0}},
        {"modify", R"({"task": "ModifyVelocity", "multiplyX": -2, "addY": 3})", "kinematic", {1, 1}, {-2, 4}},
        {"jump: impulse on a mass of 1", R"({"task": "Jump", "impulse": 6})", "dynamic", {0, 0}, {0, 6}},
        {"jump, kinematic: no impulse", R"({"task": "Jump"})", "kinematic", {0, 0}, {0, 0}},
        {"follow the hero 3 m to the left, 4 m down",
         R"({"task": "FollowCharacter", "velocity": 5})",
         "kinematic",
         {0, 0},
         {-3, -4}},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> m = spawn(monster(script(c.task), c.body), b2Vec2(9, 6));
        // From (9, 6) to (6, 2) the offset is (-3, -4), of length 5, so following at a speed of 5
        // gives exactly (-3, -4).
        heroAt(b2Vec2(6, 2));
        bodyOf(m.get())->SetLinearVelocity(c.start);
        update(m.get());
        EXPECT_NEAR(velocity(m.get()).x, c.expected.x, 1e-4) << c.label;
        EXPECT_NEAR(velocity(m.get()).y, c.expected.y, 1e-4) << c.label;
        d->removeEntity(m.get());
    }
    RefPtr<Quenda::Entity> f = spawn(monster(script(R"({"task": "FollowCharacter"})"), "kinematic"), b2Vec2(9, 6));
    // This comes last because heroAt() needs the hero's body, and no later case could place the
    // hero without it.
    d->getHero()->getComponent<PhysicsComponent>()->destroyBody();
    update(f.get());
    EXPECT_EQ(velocity(f.get()), b2Vec2(0, 0)) << "no hero to follow";
}

TEST_F(AiTasksTest, TurningTheNodeAlongTheWay) {
    RefPtr<Quenda::Entity> m = spawn(monster(script(R"({"task": "UpdateAngle"})"), "kinematic"), b2Vec2(9, 6));
    // The same x as the hero's makes the heading straight down, with no sideways part.
    RefPtr<Quenda::Entity> f = spawn(monster(script(R"({"task": "FollowCharacter"})"), "kinematic"), b2Vec2(6, 9));
    heroAt(b2Vec2(6, 2));
    // UpdateAngle takes the angle from the body's velocity, so that has to be set before the
    // update.
    bodyOf(m.get())->SetLinearVelocity(b2Vec2(0, 1));
    update(m.get());
    update(f.get());
    // The two tasks count angles with opposite signs: moving up gives 90 here, and heading down
    // gives 90 for the follower.
    EXPECT_NEAR(m->getComponent<RenderComponent>()->getNode()->getRotation(), 90, 1e-3);
    EXPECT_NEAR(f->getComponent<RenderComponent>()->getNode()->getRotation(), 90, 1e-3) << "heading down";
}

TEST_F(AiTasksTest, TasksFindTheNodeTheEntityHasWhenTheyRun) {
    RefPtr<Quenda::Entity> m = spawn(monster(script(R"({"task": "Flip", "flippingX": true})"), "kinematic"));
    RenderComponent* render = m->getComponent<RenderComponent>();
    // A weak reference does not keep the node alive, so its expiry proves that both the component
    // and the layer have let go of it.
    engine::WeakRef<engine::Node> old(render->getNode());
    ASSERT_TRUE(dispatchCommand(m.get(), "render", "changeImage",
                                behaviour_test::parameters(R"({"image": "mob-tough0.png"})")));
    ASSERT_TRUE(old.expired()) << "the old node is gone";
    // The task was built while the old node existed. A node pointer kept since then would now
    // dangle, so the task has to ask the component again.
    update(m.get());
    EXPECT_TRUE(render->isFlippedX()) << "the new node was flipped";
}

class AiFlowTest : public AiTasksTest {
protected:
    // Both states are in the map, so a test can start from one and see the task switch to the
    // other.
    RefPtr<Quenda::Entity> animated(const std::string& task) {
        return spawn(monster(script(task), "kinematic",
                             R"(, "animation": {"map": {"open": "mob-tough-hurt", "idle": "monster-walk"}})"));
    }
    // An empty name stands for no state playing at all, which is what an empty list is expected to
    // leave.
    static std::string current(Quenda::Entity* e) {
        AnimationState* s = e->getComponent<AnimationComponent>()->getCurrent();
        return s ? s->getName() : "";
    }
};

TEST_F(AiFlowTest, IfRunsThenOrElseAndIsInertWithoutItsParts) {
    // The hero stands near x = 3 and the monster spawns at 8, about 5 m apart. A distance of 1
    // makes the condition false and 100 makes it true.
    const char* far = R"("condition": "CharacterInFront", "parameters": {"distance": 1})";
    const char* near = R"("condition": "CharacterInFront", "parameters": {"distance": 100})";
    const char* then = R"("then": {"task": "Move", "vx": 3})";
    const char* otherwise = R"("elsethen": {"task": "Move", "vx": -3})";
    // Each part is a piece of JSON members without braces, so leaving one out of the list gives a
    // record that lacks that member.
    auto doIf = [](std::initializer_list<const char*> parts) {
        std::string s = R"({"task": "If")";
        for (const char* p : parts) s += std::string(", ") + p;
        return s + "}";
    };
    struct Case {
        const char* label;
        std::string task;
        // The body starts at rest, so 0 means that neither branch ran. The "no then" case has a
        // false condition and an else, and still expects 0: without its then the whole task is
        // inert.
        float vx;
    } cases[] = {
        {"true", doIf({near, then, otherwise}), 3},
        {"false", doIf({far, then, otherwise}), -3},
        {"false, no else", doIf({far, then}), 0},
        {"unknown condition", doIf({R"("condition": "Nope")", then, otherwise}), 0},
        {"no then", doIf({far, otherwise}), 0},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> m = spawn(monster(script(c.task), "kinematic"));
        update(m.get());
        EXPECT_FLOAT_EQ(velocity(m.get()).x, c.vx) << c.label;
        d->removeEntity(m.get());
    }
}

TEST_F(AiFlowTest, AnimateOneStateOrAListPlayedInOrder) {
    // The 3 is no state name and is dropped. "open" starts at once, which leaves only "idle" in
    // the queue.
    RefPtr<Quenda::Entity> list = animated(R"({"task": "Animate", "animationName": ["open", 3, "idle"]})");
    RefPtr<Quenda::Entity> one = animated(R"({"task": "Animate", "animationName": "open"})");
    RefPtr<Quenda::Entity> none = animated(R"({"task": "Animate", "animationName": []})");
    RefPtr<Quenda::Entity> command = animated(
        R"({"task": "Command", "component": "animation", "function": "change", "parameters": {"name": "idle"}})");
    for (Quenda::Entity* e : {list.get(), one.get(), none.get(), command.get()}) {
        // A common starting state, so that "open" or no state at all afterwards can only come from
        // the task.
        e->getComponent<AnimationComponent>()->changeAnimation("idle");
        update(e);
    }
    EXPECT_EQ(current(list.get()), "open");
    EXPECT_EQ(list->getComponent<AnimationComponent>()->getQueueSize(), 1u);
    EXPECT_EQ(current(one.get()), "open");
    EXPECT_EQ(current(none.get()), "");
    EXPECT_EQ(current(command.get()), "idle");
    list->getComponent<AiComponent>()->freeze();  // the list plays on; it is not run again
    director.advance(0.6f);
    EXPECT_EQ(current(list.get()), "idle") << "\"open\" played once, then \"idle\"";
}

TEST_F(AiFlowTest, AnEmptyOrUnknownTaskIsNoTaskAndNestingIsBounded) {
    for (const char* description : {R"({})", R"({"task": ""})", R"({"task": "Nope"})", R"({"task": 3})"})
        EXPECT_FALSE(AiTaskProtocol::createFromData(d->getHero(), behaviour_test::parameters(description)))
            << description;
    std::string deep = R"({"task": "Move", "vx": 1})";
    // Each pass wraps the text built so far, so the Move ends up inside 100 lists.
    for (int i = 0; i < 100; ++i) deep = R"({"task": "List", "list": [)" + deep + "]}";
    RefPtr<AiTaskProtocol> task = AiTaskProtocol::createFromData(d->getHero(), behaviour_test::parameters(deep));
    // Nesting that goes too deep does not reject the whole task: the outer list is still built.
    ASSERT_TRUE(task);
    task->run();  // as deep as it was built, no deeper
}

}  // namespace
