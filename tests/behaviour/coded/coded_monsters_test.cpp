// The coded behaviour classes on small scenes of the real driver's level, stepped at 1/60 s: the
// spark's path, the coil's cycle and gleams, the robot dog, the crying monster and the flying boss.
#include <box2d/b2_world.h>

#include <cmath>
#include <vector>

#include "behaviour/coded/babaship.hpp"
#include "behaviour/coded/electric.hpp"
#include "behaviour/coded/tesla.hpp"
#include "engine/base/random.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/autodie/auto_die_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/timing/timing_component.hpp"
#include "quenda/world.hpp"
#include "tests/behaviour/behaviour_fixture.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using behaviour_test::BehaviourFixture;
using engine::RefPtr;

// The tests let the coded classes run in the level, mostly by stepping the director, and then
// compare positions, velocities and phases with a timetable worked out by hand. Protocols are cast
// to their concrete class where a test has to read inner state such as a corner, a step or a
// phase. What a monster makes is found by taking the layer's children before a stretch of time and
// asking added() for the new ones after it, so the snapshot has to be renewed for each stretch.
// Each test calls play() itself, because the platforms differ.
constexpr float PI = 3.14159265358979f;
// A 4 x 2 m block from (10, 5) to (14, 7) over the floor.
constexpr const char* BLOCK = R"(  <object id="1" x="0" y="528" width="1440" height="48"/>
  <object id="3" x="480" y="240" width="192" height="96"/>
)";

// A kinematic sensor of 0.5 m with the class and the data map given (JSON members).
std::string coded(const std::string& aiClass, const std::string& data, const std::string& more = "") {
    // The members in `data` land in the map nested inside the data component. `more` is pasted
    // after a closed brace, so when it is not empty it has to begin with a comma. A kinematic
    // sensor neither falls nor is pushed, so its movement comes from its class alone.
    return R"({"render": {"image": "mob-walk0.png"}, "physics": {"body": {"type": "kinematic",
        "fixtures": [{"kind": "sensorbox", "width": 0.5, "height": 0.5, "tag": "Monster", "catBits": "Monster",
        "maskBits": "Character"}]}}, "ai": {}, "data": {"data": {)" +
           data + "}}" + more + R"(, "init": {"physics": {}, "ai": {"class": ")" + aiClass + R"("}}})";
}

class CodedMonstersTest : public BehaviourFixture {
protected:
    // No level is started here, so `d` is null and spawn() unusable until the test has called
    // play().
    void SetUp() override { BehaviourFixture::SetUp(); }
    // Gives plain pointers in the layer's order. They do not keep the nodes alive.
    std::vector<engine::Node*> children() const {
        std::vector<engine::Node*> out;
        for (const auto& child : layer->getChildren()) out.push_back(child.get());
        return out;
    }
    // Nodes on the layer that were not there before.
    std::vector<engine::Node*> added(const std::vector<engine::Node*>& before) const {
        // Compares addresses and never looks inside the old nodes, so those removed since the
        // snapshot do no harm. The result keeps the layer's order, on which the coil's tests rely.
        std::vector<engine::Node*> out;
        for (engine::Node* n : children())
            if (std::find(before.begin(), before.end(), n) == before.end()) out.push_back(n);
        return out;
    }
};

TEST_F(CodedMonstersTest, ASparkCrawlsRoundItsBlockTurningAtEachCornerEitherWay) {
    play(BLOCK);
    // Where the spark stands, and how it is turned, just after taking a corner.
    struct Exit {
        float x, y, angle;
    };
    struct Case {
        // The sign chooses the way round. At 2 the spark runs right along the top and takes corner
        // 0 to (14.5, 6.5), half a metre out from the right side and half a metre below the top.
        // At -2 the route is the mirror image.
        float v;
        Exit exits[4];
    } cases[] = {
        {2, {{14.5f, 6.5f, -PI / 2}, {13.5f, 4.5f, -PI}, {9.5f, 5.5f, PI / 2}, {10.5f, 7.5f, 0}}},
        {-2, {{9.5f, 6.5f, PI / 2}, {10.5f, 4.5f, PI}, {14.5f, 5.5f, -PI / 2}, {13.5f, 7.5f, 0}}},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> spark =
            spawn(coded("Electric", R"("electric.velocity": )" + std::to_string(c.v) + R"(, "electric.interval": 0.1)"),
                  b2Vec2(11.5f, 7.5f));
        auto* electric = dynamic_cast<AiElectric*>(protocolOf(spark.get()));
        ASSERT_TRUE(electric);
        // The picture is mirrored from the start, before the first step.
        EXPECT_EQ(flipped(spark.get()), c.v < 0);
        std::vector<int> taken;
        // The block's outline is 12 m, or 6 s at 2 m/s, so 20 s is ample for five corners and
        // still ends the loop if the spark gets stuck.
        for (int frame = 0; frame < 60 * 20 && taken.size() < 5; ++frame) {
            director.step();
            // A corner is recorded on the first frame it is seen. After a full lap the last one
            // taken is 3, so corner 0 counts as new again.
            if (!taken.empty() && taken.back() == electric->getLastCorner()) continue;
            // Negative until the first corner has been taken.
            if (electric->getLastCorner() < 0) continue;
            const int k = electric->getLastCorner();
            taken.push_back(k);
            const b2Body* body = bodyOf(spark.get());
            // The spark moves 0.033 m a step, so 0.1 leaves room for it to have gone on a little
            // past the corner.
            EXPECT_NEAR(body->GetPosition().x, c.exits[k].x, 0.1f) << c.v << " corner " << k;
            EXPECT_NEAR(body->GetPosition().y, c.exits[k].y, 0.1f) << c.v << " corner " << k;
            // Angles are expected within half a turn either way: after -PI the next quarter turn
            // reads PI / 2 and not -3 PI / 2.
            EXPECT_NEAR(body->GetAngle(), c.exits[k].angle, 1e-4f) << c.v << " corner " << k;
        }
        // The path closes at four corners, and the second lap adds none.
        EXPECT_EQ(electric->getPath().size(), 4u) << c.v;
        EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 0})) << c.v << ": round the block and on again";
        d->removeEntity(spark.get());
        director.step();
    }
}

TEST_F(CodedMonstersTest, AFrozenSparkStopsAtItsNextCheckAndKeepsItsCorner) {
    play(BLOCK);
    RefPtr<Quenda::Entity> spark =
        spawn(coded("Electric", R"("electric.velocity": 2, "electric.interval": 0.1)"), b2Vec2(11.5f, 7.5f));
    auto* electric = dynamic_cast<AiElectric*>(protocolOf(spark.get()));
    // The first corner is about 3 m away, or 1.5 s, and the loop gives up after 4 s. It ends just
    // as the spark starts down the right side.
    for (int i = 0; i < 240 && electric->getLastCorner() != 0; ++i) director.step();
    ASSERT_EQ(electric->getLastCorner(), 0);
    spark->getComponent<AiComponent>()->freeze();
    // The spark looks at its state only every 0.1 s and keeps moving until then. 12 steps are 0.2
    // s, enough for a check, so the resting place is read after it.
    director.step(12);
    const b2Vec2 at = bodyOf(spark.get())->GetPosition();
    EXPECT_FLOAT_EQ(bodyOf(spark.get())->GetLinearVelocity().Length(), 0);
    // Two seconds at 2 m/s would carry a moving spark 4 m.
    director.step(120);
    EXPECT_NEAR((bodyOf(spark.get())->GetPosition() - at).Length(), 0, 1e-4f);
    EXPECT_EQ(electric->getLastCorner(), 0);
    spark->getComponent<AiComponent>()->unfreeze();
    director.step(12);
    // It carries on from the corner it kept. Without that, it would have to start again along the
    // top, with no speed in y.
    EXPECT_NEAR(bodyOf(spark.get())->GetLinearVelocity().y, -2, 1e-4f) << "down the right side again";
}

TEST_F(CodedMonstersTest, ASparkOnAPlatformWithoutAnEndStopsLayingItsPath) {
    // Off any platform: the first side finds no corner, and none follows it.
    play();
    // The floor's top is at 1 m, 5 m below the spark, so there is no surface beside it to follow.
    RefPtr<Quenda::Entity> spark = spawn(coded("Electric", R"("electric.velocity": 2)"), b2Vec2(8, 6));
    director.step(3);
    auto* electric = dynamic_cast<AiElectric*>(protocolOf(spark.get()));
    // Built but empty is the expected end: the search has finished and does not go on looking for
    // corners for ever.
    ASSERT_TRUE(electric && electric->isPathBuilt());
    EXPECT_TRUE(electric->getPath().empty());
}

// A coil at (8, 6.5) with 1 m offsets and gleams of 4 m; a wall at x = 11 m cuts the right one at 2 m.
class TeslaTest : public CodedMonstersTest {
protected:
    // 48 px are a metre and the map is 12 m high, so the wall spans 11 to 12 m across and 5 to 8 m
    // up. The coil's height of 6.5 lies within that.
    static constexpr const char* WALL = R"(  <object id="1" x="0" y="528" width="1440" height="48"/>
  <object id="3" x="528" y="192" width="48" height="144"/>
)";
    // `extra` follows the last member directly, so it has to begin with a comma.
    static std::string coil(const std::string& extra = "") {
        return coded("Tesla", R"("tesla.max_length": 4, "tesla.cooldown": 1,
            "tesla.gleam_hor": {"render": {"image": "mob-walk0.png"}},
            "tesla.gleam_ver": {"render": {"image": "mob-walk0.png"}},
            "tesla.gleam_ball": {"render": {"image": "mob-walk0.png"}})" +
                                  extra);
    }
};

TEST_F(TeslaTest, ACoilFiresLeftUpRightDownThenAllFourOncePerCooldown) {
    play(WALL);
    // The map object's record sets the first shot to 0.5 s. The later ones follow at the cooldown
    // of 1 s.
    RefPtr<Quenda::Entity> c = spawn(coil(), b2Vec2(8, 6.5f), R"({"antenna.t0": 0.5})");
    // Gleam centres in pixels; the right one is cut at 2 m and brings its ball at its start (9, 6.5).
    const engine::Vec2 left(5 * 48, 6.5f * 48), up(8 * 48, 9.5f * 48), right(10 * 48, 6.5f * 48),
        down(8 * 48, 3.5f * 48), ball(9 * 48, 6.5f * 48);
    // Within a shot the nodes are listed in the order they are added to the layer, so the ball
    // comes before the gleam it belongs to. The sixth entry shows that the cycle begins again.
    const std::vector<std::vector<engine::Vec2>> shots = {
        {left}, {up}, {ball, right}, {down}, {left, up, ball, right, down}, {left}};
    for (size_t i = 0; i < shots.size(); ++i) {
        const std::vector<engine::Node*> before = children();
        // The first wait ends 0.05 s after the shot at 0.5 s, and each further second keeps that
        // margin, so every check falls just after one shot.
        director.advance(i == 0 ? 0.55f : 1.0f);
        const std::vector<engine::Node*> made = added(before);
        // Has to stop the test on a mismatch, since the loop below indexes the expected list by
        // the nodes found.
        ASSERT_EQ(made.size(), shots[i].size()) << "shot " << i;
        for (size_t k = 0; k < made.size(); ++k) {
            EXPECT_NEAR(made[k]->getPositionX(), shots[i][k].x, 1) << "shot " << i << " node " << k;
            EXPECT_NEAR(made[k]->getPositionY(), shots[i][k].y, 1) << "shot " << i << " node " << k;
        }
    }
}

TEST_F(TeslaTest, AGleamCutByTheGroundIsScaledToItsLengthAndFlippedOnTheLeftAndDown) {
    play(WALL);
    RefPtr<Quenda::Entity> c = spawn(coil(), b2Vec2(8, 6.5f), R"({"antenna.t0": 0.5})");
    std::vector<engine::Node*> before = children();
    // Single shots come at 0.5, 1.5, 2.5 and 3.5 s. This ends at 3.55, and the next second holds
    // the shot in all four directions.
    director.advance(0.55f + 3.0f);  // past the four single shots
    before = children();
    director.advance(1.0f);
    const std::vector<engine::Node*> all = added(before);
    ASSERT_EQ(all.size(), 5u);
    // Left, up, the right's ball, right, down: the cut one is shortened along its length only.
    const float scalesX[] = {1, 1, 1, 0.5f, 1}, scalesY[] = {1, 1, 1, 1, 1};
    // In the same order as the scales: entries 0 and 4 are the left and the downward gleam.
    const bool flips[] = {true, false, false, false, true};
    for (size_t k = 0; k < all.size(); ++k) {
        EXPECT_NEAR(all[k]->getScaleX(), scalesX[k], 1e-4f) << k;
        EXPECT_NEAR(all[k]->getScaleY(), scalesY[k], 1e-4f) << k;
        auto* sprite = dynamic_cast<engine::Sprite*>(all[k]);
        ASSERT_TRUE(sprite) << k;
        EXPECT_EQ(sprite->isFlippedY(), flips[k]) << k;
    }
}

TEST_F(TeslaTest, BadTuningIsReportedAndNeverHangsOrCasts) {
    play(WALL);
    testing_support::LogCapture log;
    struct Case {
        const char* label;
        std::string data;
        const char* error;  // empty: none
        // With shots at 0.5, 1.5 and 2.5 s, a cooldown read as 1 gives three nodes: left, up and
        // right. The right one adds no ball, as these records name none.
        int shots;          // nodes made in 3 s
    } cases[] = {
        {"cooldown 0 reads 1", R"("tesla.cooldown": 0, "tesla.gleam_hor": {"render": {"image": "mob-walk0.png"}},
            "tesla.gleam_ver": {"render": {"image": "mob-walk0.png"}})",
         "tesla.cooldown", 3},
        {"no length casts nothing", R"("tesla.max_length": -1, "tesla.gleam_hor": {"render": {"image":
            "mob-walk0.png"}}, "tesla.gleam_ver": {"render": {"image": "mob-walk0.png"}})",
         "", 0},
        {"an empty gleam builds nothing", R"("tesla.gleam_hor": {}, "tesla.gleam_ver": {})", "tesla.gleam_hor", 0},
    };
    for (const Case& c : cases) {
        // Counts are per case, and the log has to be emptied before the spawn so that errors
        // raised while the coil is set up are counted.
        log.clear();
        RefPtr<Quenda::Entity> coil = spawn(coded("Tesla", c.data), b2Vec2(8, 6.5f), R"({"antenna.t0": 0.5})");
        const std::vector<engine::Node*> before = children();
        director.advance(3.0f);
        EXPECT_EQ(added(before).size(), size_t(c.shots)) << c.label;
        // A case without an expected error skips the log and checks only the number of nodes.
        if (*c.error) {
            // Exactly one report, although the coil fires several times in the 3 s.
            EXPECT_EQ(log.count(c.error), 1) << c.label;
        }
        d->removeEntity(coil.get());
        director.step();
    }
}

TEST_F(TeslaTest, ACoilWithoutAProgressBarFiresAllTheSame) {
    play(WALL);
    RefPtr<Quenda::Entity> c = spawn(coil(), b2Vec2(8, 6.5f));
    // No antenna.t0 is given here. One cooldown of 1 s has passed by this time, and the second
    // shot is still to come.
    director.advance(1.05f);
    auto* tesla = dynamic_cast<AiTesla*>(protocolOf(c.get()));
    ASSERT_TRUE(tesla);
    EXPECT_EQ(tesla->getStep(), 1) << "fired with no bar";
}

// The robot dog at x = 8 m (or 29 m, by the floor's end), facing +x, with something ahead of it.
TEST_F(CodedMonstersTest, ARobodogTurnsAtALedgeAndAWallButNotAtSensorsOrTheHero) {
    play();
    // Built with monster(), so the dog is a dynamic 1 x 1 m box that needs the floor under it,
    // unlike the kinematic sensors of this file.
    const std::string dog = monster(R"("class": "Robodog")");
    struct Case {
        const char* label;
        // At 29.3 the dog's front is at 29.8, only 0.2 m from the end of the floor.
        float x;
        int ahead;  // 0 nothing, 1 a crate, 2 the hero, 3 a sensor
        bool turns;
    } cases[] = {
        {"open floor", 8, 0, false},     {"a wall ahead", 8, 1, true},        {"the hero ahead", 8, 2, false},
        {"a sensor ahead", 8, 3, false}, {"the floor's end", 29.3f, 0, true},
    };
    for (const Case& c : cases) {
        // Clears the way again, since the hero case leaves the hero 1.3 m in front of where the
        // next dog starts.
        heroAt(b2Vec2(3.5f, 1.7f));
        // Its face rays end above the floor.
        RefPtr<Quenda::Entity> w = spawn(dog, b2Vec2(c.x, 1.6f));
        RefPtr<Quenda::Entity> thing;
        // Static, so the dog cannot push it. Its near side is 0.3 m from the dog's front.
        if (c.ahead == 1) thing = spawn(monster("", "static"), b2Vec2(c.x + 1.3f, 1.5f));
        // A sensor half a metre wide, with its near side at 8.75, closer to the dog than the crate
        // is. Not turning therefore comes from its being a sensor and not from its distance.
        if (c.ahead == 3) thing = spawn(coded("Empty", ""), b2Vec2(c.x + 1.0f, 1.5f));
        if (c.ahead == 2) heroAt(b2Vec2(c.x + 1.3f, 1.5f));
        // Read before the first update: the class sets the walking speed when the dog is made.
        EXPECT_FLOAT_EQ(bodyOf(w.get())->GetLinearVelocity().x, 1.5f) << c.label << ": walks from the start";
        update(w.get(), 1, 0.25f);
        EXPECT_EQ(flipped(w.get()), c.turns) << c.label;
        EXPECT_FLOAT_EQ(bodyOf(w.get())->GetLinearVelocity().x, c.turns ? -1.5f : 1.5f) << c.label;
        d->removeEntity(w.get());
        if (thing) d->removeEntity(thing.get());
        director.step();
    }
    // Off screen its body is disabled and its fixtures leave the broad phase; it still patrols.
    RefPtr<Quenda::Entity> culled = spawn(dog, b2Vec2(8, 1.6f));
    // Box2D takes the fixtures of a disabled body out of the broad phase, while the floor stays in
    // it. The foot ray can therefore still find ground, provided the dog's own size does not
    // depend on the broad phase.
    bodyOf(culled.get())->SetEnabled(false);
    update(culled.get(), 1, 0.25f);
    EXPECT_FALSE(flipped(culled.get())) << "culled, on open floor";
}

TEST_F(CodedMonstersTest, ARobodogBarksAWoofEveryTwoSecondsTheSameWayForTheSameSeed) {
    play();
    std::vector<b2Vec2> speeds;
    for (int run = 0; run < 2; ++run) {
        // Seeded before each spawn, so both runs draw the same numbers. Anything random between
        // here and the bark counts as part of the sequence.
        engine::Random::seed(7);
        RefPtr<Quenda::Entity> dog = spawn(monster(R"("class": "Robodog")"), b2Vec2(8, 1.5f));
        const std::vector<engine::Node*> before = children();
        // 7 updates of 0.25 s make 1.75 s, and the eighth reaches 2 s exactly, because 0.25 has no
        // rounding error in binary.
        update(dog.get(), 7, 0.25f);
        EXPECT_TRUE(added(before).empty()) << "not before 2 s";
        update(dog.get(), 1, 0.25f);
        const std::vector<engine::Node*> made = added(before);
        ASSERT_EQ(made.size(), 1u);
        // spawn() puts the dog at z-order 4.
        EXPECT_EQ(made[0]->getLocalZOrder(), 5) << "one above the dog";
        EXPECT_NEAR(made[0]->getPositionX(), 9 * 48, 2) << "a metre ahead";
        director.step(10);  // the impulse carries it
        // Despite its name the list holds positions in pixels. After 10 steps from the same start
        // they differ if the launch differed.
        speeds.push_back(b2Vec2(made[0]->getPositionX(), made[0]->getPositionY()));
        d->removeEntity(dog.get());
        director.step();
    }
    // Compared without a tolerance: the same seed has to repeat the flight to the last bit.
    EXPECT_EQ(speeds[0].x, speeds[1].x);
    EXPECT_EQ(speeds[0].y, speeds[1].y);
    // The woof starts about x = 9 * 48 = 432 px, so it has to have gone at least 10 px further
    // ahead.
    EXPECT_GT(speeds[0].x, 9 * 48 + 10) << "barked forwards";
}

TEST_F(CodedMonstersTest, TheCryingMonsterCriesOnlyOnceItsPunchEnds) {
    play();
    // The record has no physics, as this behaviour hangs on animation alone. The punch has two
    // frames of 0.1 s and is not looped, so it ends by itself, which the looping walk does not.
    const std::string guy = R"({"render": {"image": "mob-walk0.png"}, "animation": {"map": {
        "walk": "monster-walk", "punch": {"frames": ["mob-walk0.png", "mob-walk1.png"], "delay": 0.1, "looped": false},
        "cry": "monster-walk"}}, "ai": {}, "init": {"animation": {"default": "walk"}, "ai": {"class": "CryingBoldGuy"}}})";
    RefPtr<Quenda::Entity> g = spawn(guy, b2Vec2(8, 3));
    auto* animation = g->getComponent<AnimationComponent>();
    ASSERT_TRUE(animation->getAnimation("punch"));
    director.advance(1.0f);
    EXPECT_EQ(animation->getCurrent()->getName(), "walk") << "a looping walk never ends";
    animation->changeAnimation("punch");
    // Longer than the punch's 0.2 s, so its end has been signalled by now.
    director.advance(0.5f);
    EXPECT_EQ(animation->getCurrent()->getName(), "cry");
    // -1 stands before the first frame. If the index stayed at the last one, a second punch would
    // be over as soon as it began.
    EXPECT_EQ(animation->getAnimation("punch")->frameIndex, -1) << "the next punch starts at its first frame";

    // Once its protocol goes, the monster no longer listens.
    g->getComponent<AiComponent>()->setProtocol(nullptr);
    // The protocol listened to the animation, and a pointer left behind would be called after the
    // protocol was gone, at the end of the next punch.
    EXPECT_EQ(animation->getListener(), nullptr);
    animation->changeAnimation("punch");
    director.advance(0.5f);
    // Once the punch is over there may be no current state at all, so null is accepted and only
    // "cry" is ruled out.
    EXPECT_TRUE(!animation->getCurrent() || animation->getCurrent()->getName() != "cry");
}

// The boss at (8, 8) with 6 hit points: 1 s of descent, spits every 2 s, coins lobbed every 3 s.
class BabashipTest : public CodedMonstersTest {
protected:
    // The delays are passed as JSON members so that a test can replace both. They go last in the
    // data map, after a comma that is already there.
    static std::string ship(const std::string& delays = R"("babaship.delayR1": 2, "babaship.delayR2": 3)") {
        return coded("Babaship",
                     R"("babaship.descendingTime": 1, "babaship.r1": "spit", "babaship.r2": "coin-loose",
            "babaship.impulseR2": [-2, 5], )" +
                         delays,
                     R"(, "monster": {"name": "ship", "hp": 6}, "animation": {"map": {"normal": "monster-walk",
            "attack": {"frames": ["mob-walk0.png"], "delay": 0.1, "looped": false}}})");
    }
    static b2Vec2 velocity(Quenda::Entity* e) { return bodyOf(e)->GetLinearVelocity(); }
    // Null when the entity has no protocol or one of another class.
    static AiBabaship* baba(Quenda::Entity* e) { return dynamic_cast<AiBabaship*>(protocolOf(e)); }
};

TEST_F(BabashipTest, TheShipDescendsThenWandersRightUpLeftUp) {
    play();
    heroAt(b2Vec2(3, 1.5f));
    RefPtr<Quenda::Entity> s = spawn(ship(R"("babaship.delayR1": -1, "babaship.delayR2": -1)"), b2Vec2(8, 8));
    // The descent begins with the spawn, before any step has run.
    EXPECT_FLOAT_EQ(velocity(s.get()).y, -2);
    EXPECT_FLOAT_EQ(s->getComponent<RenderComponent>()->getNode()->getRotation(), -5) << "it rocks";
    director.advance(0.5f);
    EXPECT_EQ(baba(s.get())->getPhase(), AiBabaship::Phase::Descent);
    // 1.05 s in all, just past the descent of 1 s.
    director.advance(0.55f);
    EXPECT_EQ(baba(s.get())->getPhase(), AiBabaship::Phase::Fight);
    // The fight opens with a stop. The first wander step comes a second later.
    EXPECT_FLOAT_EQ(velocity(s.get()).Length(), 0);
    // Each step lasts 1 s. The first four add up to (0, 0), so the ship comes back to where the
    // fight began, and the fifth entry is the first again.
    const b2Vec2 steps[] = {{2, -1}, {0, 1}, {-2, -1}, {0, 1}, {2, -1}};
    for (const b2Vec2& v : steps) {
        director.advance(1.0f);
        EXPECT_FLOAT_EQ(velocity(s.get()).x, v.x) << baba(s.get())->getWanderStep();
        EXPECT_FLOAT_EQ(velocity(s.get()).y, v.y) << baba(s.get())->getWanderStep();
    }
}

TEST_F(BabashipTest, SpitsAndLobsComeAtTheirDelaysTowardsTheHeroOnEitherSide) {
    play();
    struct Case {
        float heroX;
        bool flipped;
        // The shot appears 0.75 m from the boss on the hero's side: 8 - 0.75 = 7.25 or 8 + 0.75 =
        // 8.75.
        float shotX;  // metres, where the shot first stands
    } cases[] = {{3, true, 7.25f}, {13, false, 8.75f}};
    for (const Case& c : cases) {
        heroAt(b2Vec2(c.heroX, 1.5f));
        RefPtr<Quenda::Entity> s = spawn(ship(), b2Vec2(8, 8));
        director.advance(1.02f);  // the descent; the boss then stops and wanders
        std::vector<engine::Node*> before = children();
        // About 1.97 s into the fight, just short of the first spit at 2 s.
        director.advance(1.95f);
        EXPECT_TRUE(added(before).empty()) << "nothing before 2 s";
        // The boss has wandered by now. Putting it back at (8, 8) and stopping it makes the shot's
        // expected place a fixed number.
        bodyOf(s.get())->SetTransform(b2Vec2(8, 8), 0);
        bodyOf(s.get())->SetLinearVelocity(b2Vec2(0, 0));
        // 4 steps are 0.067 s and carry the fight past 2 s.
        director.step(4);  // the first spit
        std::vector<engine::Node*> made = added(before);
        ASSERT_EQ(made.size(), 1u) << c.heroX;
        // 6 px is an eighth of a metre, which allows for the few steps the shot may already have
        // flown.
        EXPECT_NEAR(made[0]->getPositionX(), c.shotX * 48, 6) << c.heroX;
        EXPECT_LT(made[0]->getScaleX(), 1.0f) << "it grows in";
        EXPECT_EQ(flipped(s.get()), c.flipped) << "the boss faces the hero";
        // At 3 s the lob starts; its launch follows delayR1 / 2 = 1 s later.
        before = children();
        // Ends at about 2.99 s into the fight, before the lob starts.
        director.advance(0.95f);
        EXPECT_TRUE(added(before).empty());
        // Ends at about 4.09 s. The spit is due at 2 * 2 = 4 s and the launch at 3 + 1 = 4 s, so
        // both fall in this stretch.
        director.advance(1.1f);
        made = added(before);
        ASSERT_EQ(made.size(), 2u) << "a spit at 4 s and the lob at 4 s";
        d->removeEntity(s.get());
        director.step();
    }
}

TEST_F(BabashipTest, AtThreeHitPointsTheShipEndsTheFightOnceLeavesAndGoesFiveSecondsLater) {
    play();
    heroAt(b2Vec2(3, 1.5f));
    RefPtr<Quenda::Entity> s = spawn(ship(), b2Vec2(8, 8));
    director.advance(4.1f);  // the lob of 3 s into the fight has started
    // The lob waits as a timer on the entity, and this makes sure there is one for the ship to
    // drop when it leaves.
    ASSERT_EQ(s->getComponent<TimingComponent>()->getCount(), 1u) << "a launch pending";
    // Half of the 6 hit points it began with.
    s->getComponent<MonsterComponent>()->setHp(3);
    // Taken after the spit of 2 s, so that one is not counted as new.
    const std::vector<engine::Node*> before = children();
    director.step(2);
    EXPECT_EQ(baba(s.get())->getPhase(), AiBabaship::Phase::Leaving);
    // The end of the fight is passed to the level through the driver's data.
    EXPECT_TRUE(d->getData().bossGone);
    EXPECT_FLOAT_EQ(velocity(s.get()).y, 5);
    ASSERT_TRUE(s->getComponent<AutoDieComponent>());
    // Reaches about 4.6 s into what was the fight. The pending launch and the second spit were
    // both due at 4 s, so either would show.
    director.advance(1.5f);
    EXPECT_TRUE(added(before).empty()) << "the pending lob is dropped, no spit follows";
    // About 4.5 s after leaving, and 0.6 s more takes it past 5. The test's own reference keeps
    // the entity readable after its deletion.
    director.advance(3.0f);
    EXPECT_FALSE(s->isDeleted());
    director.advance(0.6f);
    EXPECT_TRUE(s->isDeleted()) << "gone 5 s after leaving";
}

TEST_F(BabashipTest, BadDelaysAreReportedAndFireNothingOfThatKind) {
    play();
    testing_support::LogCapture log;
    // One delay is zero and the other is not a number at all, so both kinds of bad value are
    // covered.
    RefPtr<Quenda::Entity> s = spawn(ship(R"("babaship.delayR1": 0, "babaship.delayR2": "x")"), b2Vec2(8, 8));
    // Checked before any step, so the report is made while the ship is being set up.
    EXPECT_EQ(log.count("babaship.delayR1"), 1);
    const std::vector<engine::Node*> before = children();
    // 1 s of descent and 7 s of fight. With the usual delays that would hold spits at 2, 4 and 6 s
    // and the first lob at 4 s.
    director.advance(8.0f);
    EXPECT_TRUE(added(before).empty());
}

}  // namespace
