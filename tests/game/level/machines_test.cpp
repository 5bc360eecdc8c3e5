/*
 * Plays the demo pack's machines level frame by frame and checks how a walking puncher, a barking
 * robot dog and two sparks circling a block behave over several seconds. The shared set-up loads
 * the map and enters the scene, so each test starts with a running driver and finds its machine by
 * name. The tests then step the director themselves, sampling positions, flips, angles and
 * animation names after each frame and judging the collected history at the end. Machines far from
 * the hero have to be kept active first, or their bodies would rest.
 */
#include <box2d/b2_body.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/node.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/animation/animation_state.hpp"
#include "game/components/hazard/hazard_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "quenda/entity.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace {

using level_test::LevelFixture;

constexpr float PI = 3.14159265f;

// Compares angles modulo a full turn, within 0.01 radians. The remainder lies between -PI and PI,
// so -PI and PI differ by -2 PI, which reduces to 0 and counts as the same.
bool sameTurn(float a, float b) { return std::fabs(std::remainder(a - b, 2 * PI)) < 0.01f; }

// The machines level of the demo pack, played on the real driver at 1/60 s.
class MachinesTest : public LevelFixture {
protected:
    void SetUp() override {
        // Has to come first: it sets up the search paths the map is found on and registers the
        // component kinds. It also selects the test background, which the next line replaces with
        // the one used for this level.
        LevelFixture::SetUp();
        MapLayer::setBackgroundPrefix("babyland/meadow/");
        std::string error;
        auto map = engine::TMXTiledMap::create("Maps/demo-machines.tmx", &error);
        ASSERT_TRUE(map) << error;
        layer = MapLayer::create(map, engine::Vec2(144, 960), "Maps/demo-machines.tmx");
        ASSERT_TRUE(layer);
        enter();
        d = driver();
    }
    Quenda::Entity* named(const char* name) const { return d->getEntityByName(name); }
    static b2Body* body(Quenda::Entity* e) {
        auto* physics = e ? e->getComponent<PhysicsComponent>() : nullptr;
        return physics ? physics->getBody() : nullptr;
    }
    static std::string animation(Quenda::Entity* e) {
        auto* a = e ? e->getComponent<AnimationComponent>() : nullptr;
        // An empty string stands for no entity, no animation component or nothing playing, so
        // comparisons with a name simply fail instead of crashing.
        return a && a->getCurrent() ? a->getCurrent()->getName() : "";
    }
    static bool flipped(Quenda::Entity* e) { return e->getComponent<RenderComponent>()->isFlippedX(); }
    // Off screen a body stops simulating; these tests watch machines far from the hero.
    static void keepAwake(Quenda::Entity* e) { e->getComponent<PhysicsComponent>()->setAlwaysActive(true); }

    GameDriver* d = nullptr;
};

TEST_F(MachinesTest, TheBoldGuyWalksUntilHePunchesTheHeroThenCries) {
    director.advance(1.0f);
    Quenda::Entity* guy = named("crying");
    ASSERT_TRUE(guy && body(guy));
    float last = body(guy)->GetPosition().x, walked = 0;
    for (int frame = 0; frame < 3 * 60; ++frame) {
        director.step();
        ASSERT_EQ(animation(guy), "walk") << "no tears before a punch, frame " << frame;
        // Adds up the distance covered each frame rather than the net shift, so turning back does
        // not cancel what was walked.
        walked += std::fabs(body(guy)->GetPosition().x - last);
        last = body(guy)->GetPosition().x;
    }
    EXPECT_GT(walked, 3.0f) << "he walks, turning before the wall";
    ASSERT_EQ(d->getState(), GameDriver::STATE_NORMAL);

    // The hero stands 1.5 m in front of him.
    const float side = flipped(guy) ? -1.0f : 1.0f;
    const b2Vec2 at = body(guy)->GetPosition();
    d->getHeroBody()->SetTransform(b2Vec2(at.x + side * 1.5f, at.y + 0.1f), 0);
    // Setting the transform leaves the velocity as it was, and any left over could carry the hero
    // out of the punch.
    d->getHeroBody()->SetLinearVelocity(b2Vec2(0, 0));
    std::vector<std::string> seen;
    for (int frame = 0; frame < 60; ++frame) {
        director.step();
        // Keeps only the changes: frames of walk, walk, punch, punch, cry become three entries.
        if (seen.empty() || seen.back() != animation(guy)) seen.push_back(animation(guy));
    }
    EXPECT_EQ(d->getState(), GameDriver::STATE_TOUCHED) << "punched";
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
              (std::vector<std::string>{"walk", "punch", "cry"}));
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(MachinesTest, TheRobodogTurnsAtTheWallAndTheLedgeAndBarksTheWayItFaces) {
    Quenda::Entity* dog = named("robodog");
    ASSERT_TRUE(dog && body(dog));
    keepAwake(dog);
    float least = 1e9f, most = -1e9f;
    int turns = 0;
    bool wasFlipped = flipped(dog);
    std::set<Quenda::Entity*> alive;
    int woofsLeft = 0, woofsRight = 0, woofsAgainst = 0;
    for (int frame = 0; frame < 13 * 60; ++frame) {
        director.step();
        const b2Vec2 p = body(dog)->GetPosition();
        least = std::min(least, p.x);
        most = std::max(most, p.x);
        turns += flipped(dog) != wasFlipped;
        wasFlipped = flipped(dog);
        std::set<Quenda::Entity*> now;
        for (b2Body* b = d->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
            Quenda::Entity* e = BodyUserData::of(b).getEntity();
            // A woof is told by its hazard component on a dynamic body; hazards with other body
            // types are passed over.
            if (!e || e->isDeleted() || !e->getComponent<HazardComponent>() || b->GetType() != b2_dynamicBody) continue;
            now.insert(e);
            if (alive.count(e)) continue;
            // A new woof: it leaves 1 m ahead of the dog, flying the way the dog faces.
            const float facing = flipped(dog) ? -1.0f : 1.0f;
            EXPECT_NEAR(b->GetPosition().x, p.x + facing, 0.2f);
            const float vx = b->GetLinearVelocity().x;
            (vx < 0 ? woofsLeft : woofsRight)++;
            woofsAgainst += (vx < 0) != (facing < 0);
        }
        // Replaced each frame, not added to, so entities that are gone drop out and a later woof
        // at a reused address still counts as new.
        alive = now;
    }
    // Its block runs from the wall at 16 m to the ledge at 22 m.
    EXPECT_GT(least, 16.0f);
    EXPECT_LT(least, 17.0f) << "reaches the wall";
    EXPECT_LT(most, 22.0f);
    EXPECT_GT(most, 21.0f) << "reaches the ledge";
    EXPECT_GE(turns, 3);
    // Barks at 2, 4, 6, 8, 10 and 12 s fit in the 13 s run, and the spare second keeps the count
    // clear of the next one at 14 s.
    EXPECT_EQ(woofsLeft + woofsRight, 6) << "a bark every 2 s";
    EXPECT_GE(woofsLeft, 1);
    EXPECT_GE(woofsRight, 1);
    EXPECT_EQ(woofsAgainst, 0);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(MachinesTest, SparksCrawlRoundTheirBlockBothWaysTurnedToEachSide) {
    // The block: 25 to 29 m across, 7 to 9 m high; a spark's exit sits half its size off the face.
    struct Face {
        float angle;
        int axis;
        float at;
    };
    // Axis 0 is x and 1 is y, the coordinate that stays fixed along a face. With angle 0 the spark
    // is on top, at 9 + 0.5 = 9.5; at -PI / 2 it is on the right side, at 29 + 0.5 = 29.5.
    const Face faces[] = {{0, 1, 9.5f}, {-PI / 2, 0, 29.5f}, {-PI, 1, 6.5f}, {PI / 2, 0, 24.5f}};
    struct Case {
        const char* name;
        std::vector<float> order;
    };
    // Clockwise the angle falls by a quarter turn at each corner, so the fourth face is -3 PI / 2,
    // written here as the equal PI / 2. The other direction mirrors this.
    const Case cases[] = {{"spark-cw", {0, -PI / 2, -PI, PI / 2}}, {"spark-ccw", {0, PI / 2, PI, -PI / 2}}};
    for (const Case& c : cases) {
        Quenda::Entity* spark = named(c.name);
        ASSERT_TRUE(spark && body(spark)) << c.name;
        keepAwake(spark);
    }
    std::vector<float> visited[2];
    for (int frame = 0; frame < 14 * 60; ++frame) {
        director.step();
        for (int i = 0; i < 2; ++i) {
            Quenda::Entity* spark = named(cases[i].name);
            const b2Body* b = body(spark);
            const float angle = b->GetAngle();
            const engine::Node* node = spark->getComponent<RenderComponent>()->getNode();
            // The sprite follows at the next frame's synchronisation.
            if (!visited[i].empty() && visited[i].back() == angle) {
                // Compared only while the angle is unchanged since the last frame. Nodes turn in
                // degrees with the opposite sign to the body, so -PI / 2 must be drawn as 90.
                ASSERT_NEAR(node->getRotation(), -angle * 57.29578f, 0.01f) << cases[i].name << " drawn as it lies";
            }
            // Records the starting angle without treating it as a turn, and makes back() valid in
            // the check that follows.
            if (visited[i].empty()) visited[i].push_back(angle);
            if (visited[i].back() != angle) {
                visited[i].push_back(angle);
                // Just turned: on the face that angle belongs to.
                for (const Face& f : faces) {
                    if (!sameTurn(f.angle, angle)) continue;
                    const float coordinate = f.axis == 0 ? b->GetPosition().x : b->GetPosition().y;
                    EXPECT_NEAR(coordinate, f.at, 0.05f) << cases[i].name << " at angle " << angle;
                }
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        // Five angles mean a whole lap and the return to the first face: for k = 4 the index k % 4
        // is 0 again.
        ASSERT_GE(visited[i].size(), 5u) << cases[i].name << " went round";
        for (size_t k = 0; k < 5; ++k)
            EXPECT_TRUE(sameTurn(visited[i][k], cases[i].order[k % 4]))
                << cases[i].name << " turn " << k << ": " << visited[i][k];
    }
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
