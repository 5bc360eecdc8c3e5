// One frame of the behaviour system for walkers that turn at ledges and walls and look for the hero
// ("AvoidObstacles" and "If SeeCharacter"), against the same three rays per walker cast straight through
// b2World::RayCast with hand-written callbacks. Both run on the same scene after the same warm-up, and
// the world is not stepped between frames, so both cast the same rays against the same bodies.
#include <benchmark/benchmark.h>
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <chrono>
#include <vector>

#include "behaviour/ai_component.hpp"
#include "behaviour/ai_system.hpp"
#include "bench/support/allocation_counter.hpp"
#include "data/data_enums.hpp"
#include "data/json_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/scene/sprite.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/world.hpp"

namespace {

using engine::RefPtr;
using Clock = std::chrono::steady_clock;

constexpr float FRAME = 1.0f / 60;
// Ten walkers at this spacing take up 25 m, the length of one floor piece with its gap.
constexpr float SPACING = 2.5f;
// These repeat the numbers written in the script below, and the hand-written rays use them, so a
// change to one has to be made in the other for the two benchmarks to stay comparable.
constexpr float WIDTH = 0.9f, HEIGHT = 0.85f, SPEED = 1.5f, SIGHT = 10;
const char* const SCRIPT = R"({"class": "WalkingDoll", "repeated": [
    {"task": "AvoidObstacles", "width": 0.9, "height": 0.85, "speed": 1.5},
    {"task": "If", "condition": "SeeCharacter", "parameters": {"distance": 10}, "then": {"task": "ModifyVelocity"}}]})";

// A level's driver with a floor broken by gaps, the hero in the middle and `count` walkers on the floor.
struct WalkerLevel {
    explicit WalkerLevel(int count) {
        // Discards log output, so writing it is not part of any measured frame.
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
        driver = GameDriver::getInstance();
        driver->prepare();
        b2World& world = driver->getPhysicsWorld()->getWorld();
        const int ground = static_cast<int>(PhysicsTag::Ground);
        // Floor pieces of 10 walkers each with a 2 m gap between them.
        const float piece = 10 * SPACING;
        // Piece 0 is 23 m long and centred at 11.5, so it covers x from 0 to 23; piece 1 starts at
        // 25. The bound rounds up, so a last group of fewer than ten walkers still gets a floor.
        for (int i = 0; i * 10 < count; ++i)
            PhysicsFactory::createPlatform(world, b2Vec2(piece - 2, 1), b2Vec2(i * piece + piece / 2 - 1, 0.5f), ground,
                                           false);
        // For 200 walkers the hero is at x = 250, just where a floor piece begins. Its gravity is
        // switched off in `makeHero`, so it does not fall into the gap beside it.
        makeHero(world, b2Vec2(count * SPACING / 2, 1.7f));
        const DataMap init = Lirana::JsonUtils::getValueFromJson(SCRIPT).asValueMap();
        for (int i = 0; i < count; ++i) {
            // The floor's top is at 1 and half a walker's height is 0.425, so each one starts
            // 0.025 m above the floor and drops onto it during the warm-up.
            b2Body* body = makeWalkerBody(world, b2Vec2(i * SPACING + 0.5f, 1.45f));
            RefPtr<Quenda::Entity> e = driver->getEntityWorld()->createEntity();
            e->addComponent(RenderComponent::create(engine::Sprite::create()));
            e->addComponent(PhysicsComponent::create(body));
            RefPtr<AiComponent> ai = AiComponent::create();
            e->addComponent(ai);
            e->addToWorld();
            AiComponent::initPrototype(ai.get(), init, nullptr);
            // Turns every second walker to face left. `BM_RawRays` reads this flip back to choose
            // its starting directions.
            if (i % 2) e->getComponent<RenderComponent>()->flipX(true);
            // Bodies and render components are pushed in the same order; `BM_RawRays` relies on
            // index i meaning the same walker in both.
            bodies.push_back(body);
            renders.push_back(e->getComponent<RenderComponent>());
        }
        driver->getEntityWorld()->update(FRAME);  // the walkers join the systems
        // Half a second of play, in which the walkers land and start walking before anything is
        // measured.
        for (int i = 0; i < 30; ++i) frame();
    }
    ~WalkerLevel() {
        // Holds a reference across `freeInstance`, so the driver still exists when `clean` is
        // called on it.
        RefPtr<GameDriver> keep(driver);
        GameDriver::freeInstance();
        keep->clean();
    }
    void makeHero(b2World& world, const b2Vec2& at) {
        b2Body* body = PhysicsFactory::createCharacterBox(world, b2Vec2(1.0f, 1.25f));
        body->SetTransform(at, 0);
        body->SetGravityScale(0);
        RefPtr<Quenda::Entity> hero = driver->getEntityWorld()->createEntity();
        hero->addComponent(PhysicsComponent::create(body));
        hero->addComponent(DataComponent::create());
        hero->addToWorld();
        driver->prepareCharacter(hero.get());
    }
    static b2Body* makeWalkerBody(b2World& world, const b2Vec2& at) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // Keeps the box upright, so half its height is always the distance from its centre to its
        // feet.
        def.fixedRotation = true;
        def.position = at;
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        // `SetAsBox` takes half extents. Box2D copies the shape when the fixture is created, so
        // the local box may go out of scope.
        box.SetAsBox(WIDTH / 2, HEIGHT / 2);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1;
        fixture.friction = 0.2f;
        b2Fixture* f = body->CreateFixture(&fixture);
        setFixtureTag(f, static_cast<int>(PhysicsTag::Monster));
        return body;
    }
    void frame() {
        // Physics moves first, so the entity systems see the positions of the current frame.
        driver->getPhysicsWorld()->step(FRAME);
        driver->getEntityWorld()->update(FRAME);
    }

    GameDriver* driver = nullptr;
    std::vector<b2Body*> bodies;
    std::vector<RenderComponent*> renders;
};

void BM_AiWalkers(benchmark::State& state) {
    // Clears the shared entity world, so walkers from an earlier run are not processed again.
    Quenda::World::cleanInstance();
    WalkerLevel level(static_cast<int>(state.range(0)));
    Quenda::World* world = level.driver->getEntityWorld();
    auto* system = static_cast<Quenda::EntitySystem*>(world->getSystem<AiSystem>());
    // `process` is called directly below instead of the world's `update`, so the frame time has to
    // be set here by hand.
    world->setDelta(FRAME);
    uint64_t allocations = 0;
    for (auto _ : state) {
        // Read before the clock starts and again after it stops, so counting allocations adds
        // nothing to the reported time.
        const uint64_t before = bench_support::allocationCount();
        const auto start = Clock::now();
        system->process();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        allocations += bench_support::allocationCount() - before;
    }
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AiWalkers)->Arg(200)->UseManualTime();

// The callbacks a hand-written walker would use: ground only; anything solid but the hero; the hero only.
struct GroundRay : b2RayCastCallback {
    bool found = false;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
        // In Box2D, -1 skips this fixture and lets the ray go on, while 0 ends it. Fixtures are
        // not reported in order of distance, but that does not matter for a yes or no answer, so
        // the first match is enough.
        if (getFixtureTag(f) != static_cast<int>(PhysicsTag::Ground)) return -1;
        found = true;
        return 0;
    }
};
struct WallRay : b2RayCastCallback {
    const b2Body* self = nullptr;
    bool hit = false;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
        const int tag = getFixtureTag(f);
        // The ray starts at the walker's own centre, hence the test for its own body. Other
        // walkers and the ground are not excluded, so both count as walls.
        if (f->IsSensor() || f->GetBody() == self || tag == static_cast<int>(PhysicsTag::CharacterBody) ||
            tag == static_cast<int>(PhysicsTag::CharacterArm) || tag == static_cast<int>(PhysicsTag::CharacterFoot))
            return -1;
        hit = true;
        return 0;
    }
};
struct HeroRay : b2RayCastCallback {
    bool seen = false;
    float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float) override {
        // Everything but the hero's body is skipped, so walls and other walkers do not block the
        // view.
        if (getFixtureTag(f) != static_cast<int>(PhysicsTag::CharacterBody)) return -1;
        seen = true;
        return 0;
    }
};

void rawFrame(b2World& world, const std::vector<b2Body*>& bodies, std::vector<float>& sides) {
    for (size_t i = 0; i < bodies.size(); ++i) {
        b2Body* body = bodies[i];
        const float s = sides[i];
        const b2Vec2 c = body->GetWorldCenter();
        // Only the horizontal speed is replaced; keeping y leaves a falling walker falling.
        b2Vec2 v(s * SPEED, body->GetLinearVelocity().y);
        GroundRay foot;
        // The foot ray drops 1.45 m ahead of the centre and reaches 1 m below the feet. On the
        // first floor piece, which ends at 23, a walker heading right finds no ground once its
        // centre passes 21.55, and turns.
        const float x = c.x + s * (1 + WIDTH / 2);
        world.RayCast(&foot, b2Vec2(x, c.y), b2Vec2(x, c.y - (1 + HEIGHT / 2)));
        WallRay face;
        face.self = body;
        world.RayCast(&face, c, b2Vec2(c.x + s * (1 + WIDTH / 2), c.y));
        // No floor ahead or a wall ahead has the same effect: the speed set above is reversed and
        // the new direction is kept for the next frame.
        if (!foot.found || face.hit) {
            v.x = -v.x;
            sides[i] = -s;
        }
        body->SetLinearVelocity(v);
        HeroRay sight;
        // Uses the stored side rather than `s`, so a walker that has just turned looks the way it
        // now faces.
        world.RayCast(&sight, c, b2Vec2(c.x + sides[i] * SIGHT, c.y));
        // Writes the velocity back unchanged. It takes the place of the script's "ModifyVelocity",
        // which is given no parameters there.
        if (sight.seen) body->SetLinearVelocity(body->GetLinearVelocity());
    }
}

void BM_RawRays(benchmark::State& state) {
    Quenda::World::cleanInstance();
    WalkerLevel level(static_cast<int>(state.range(0)));
    b2World& world = level.driver->getPhysicsWorld()->getWorld();
    std::vector<float> sides;
    // Takes the directions the walkers have after the warm-up, when some may already have turned,
    // rather than those they started with.
    for (RenderComponent* render : level.renders) sides.push_back(render->isFlippedX() ? -1.0f : 1.0f);
    for (auto _ : state) {
        const auto start = Clock::now();
        rawFrame(world, level.bodies, sides);
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawRays)->Arg(200)->UseManualTime();

}  // namespace
