/*
 * Measures what it costs to move entities through a Quenda world, beside the same additions on
 * plain arrays. The world benchmarks build the singleton world with freshWorld, fill it, run
 * untimed updates to settle it and only then start timing; BM_RawLoop is the baseline without a
 * world. One benchmark times a world just filled, another a world whose entities were partly
 * replaced, and a third the making and deleting of the entities themselves. They share one World
 * instance, so each of them starts and ends with cleanInstance.
 */
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "bench/support/allocation_counter.hpp"
#include "engine/base/random.hpp"
#include "quenda/aspect.hpp"
#include "quenda/component.hpp"
#include "quenda/component_mapper.hpp"
#include "quenda/entity_processing_system.hpp"
#include "quenda/world.hpp"

namespace {

using engine::RefPtr;

class Position : public Quenda::Component {
    QUENDA_CLASS_NAME(Position)
public:
    static RefPtr<Position> create(float x, float y) { return createPooled<Position>(x, y); }
    // Sets both fields, so no coordinate from an earlier use of the object can survive.
    bool init(float ax, float ay) {
        x = ax;
        y = ay;
        return true;
    }
    float x = 0, y = 0;
};

class Velocity : public Quenda::Component {
    QUENDA_CLASS_NAME(Velocity)
public:
    static RefPtr<Velocity> create(float x, float y) { return createPooled<Velocity>(x, y); }
    bool init(float x, float y) {
        dx = x;
        dy = y;
        return true;
    }
    float dx = 0, dy = 0;
};

class MoveSystem : public Quenda::EntityProcessingSystem {
    QUENDA_CLASS_NAME(MoveSystem)
public:
    // process uses what both mappers return without a null test, so it depends on this aspect
    // naming both components.
    MoveSystem()
        : EntityProcessingSystem(Quenda::Aspect::getAspectForAll({Position::classId(), Velocity::classId(), 0})) {}
    // The mappers need getWorld(), and freshWorld constructs the system before it hands it to a
    // world, so they are filled here and not in the constructor.
    void initialize() override {
        _positions = Quenda::ComponentMapper<Position>(getWorld());
        _velocities = Quenda::ComponentMapper<Velocity>(getWorld());
    }
    void process(Quenda::Entity* e) override {
        Position* p = _positions.get(e);
        const Velocity* v = _velocities.get(e);
        // The time step plays no part: a velocity of (1, 0.5) moves the entity by exactly that
        // much on each call.
        p->x += v->dx;
        p->y += v->dy;
    }

private:
    Quenda::ComponentMapper<Position> _positions;
    Quenda::ComponentMapper<Velocity> _velocities;
};

// The system is added before initialize. The caller gets a pointer to the singleton, not
// ownership, and ends with cleanInstance.
Quenda::World* freshWorld() {
    Quenda::World::cleanInstance();
    Quenda::World* world = Quenda::World::getInstance();
    world->addSystem(engine::makeRef<MoveSystem>());
    world->initialize();
    return world;
}

void spawnMovers(Quenda::World* world, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        RefPtr<Quenda::Entity> e = world->createEntity();
        e->addComponent(Position::create(0, 0));
        e->addComponent(Velocity::create(1, 0.5f));
        e->addToWorld();
    }
}

void BM_WorldProcess(benchmark::State& state) {
    Quenda::World* world = freshWorld();
    spawnMovers(world, state.range(0));
    // Untimed, so the first update after spawning stays out of the measurement.
    world->update(1.0f / 60);
    for (auto _ : state) world->update(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Quenda::World::cleanInstance();
}
BENCHMARK(BM_WorldProcess)->Arg(100000)->Arg(10000);

// Replaces a randomly drawn half of the entities (ids 0 .. count - 1), as a long level does.
void replaceHalf(Quenda::World* world, int64_t count) {
    std::vector<unsigned> ids(static_cast<size_t>(count));
    // Each round draws from 0 .. count - 1 again, so it counts on the entities spawned in the
    // round before having taken over the freed ids.
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<unsigned>(i);
    engine::Random& random = engine::Random::getInstance();
    // A shuffle from the back. The first half kept by resize is then a sample without repeats, so
    // no entity is deleted twice.
    for (size_t i = ids.size() - 1; i > 0; --i)
        std::swap(ids[i], ids[static_cast<size_t>(random.nextInt(0, static_cast<int>(i)))]);
    ids.resize(ids.size() / 2);
    for (unsigned id : ids) world->getEntity(id)->deleteFromWorld();
    // Lets the world work through the deletions before new entities are created.
    world->update(1.0f / 60);
    spawnMovers(world, static_cast<int64_t>(ids.size()));
    world->update(1.0f / 60);
}

// The same step as BM_WorldProcess after half the entities were replaced three times.
void BM_WorldProcessChurned(benchmark::State& state) {
    Quenda::World* world = freshWorld();
    spawnMovers(world, state.range(0));
    world->update(1.0f / 60);
    // The library may call this function several times with different iteration counts; the fixed
    // seed gives each call the same draws.
    engine::Random::getInstance().reseed(23);
    for (int round = 0; round < 3; ++round) replaceHalf(world, state.range(0));
    for (auto _ : state) world->update(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Quenda::World::cleanInstance();
}
BENCHMARK(BM_WorldProcessChurned)->Arg(100000);

void BM_RawLoop(benchmark::State& state) {
    struct Vec {
        float x, y;
    };
    std::vector<Vec> positions(static_cast<size_t>(state.range(0)), Vec{0, 0});
    std::vector<Vec> velocities(static_cast<size_t>(state.range(0)), Vec{1, 0.5f});
    for (auto _ : state) {
        for (size_t i = 0; i < positions.size(); ++i) {
            positions[i].x += velocities[i].x;
            positions[i].y += velocities[i].y;
        }
        // Makes the compiler treat the array as read elsewhere, so it cannot drop the additions as
        // unused work.
        benchmark::DoNotOptimize(positions.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawLoop)->Arg(100000)->Arg(10000);

// Deletes whatever is in live, so the vector must come in empty; it goes back empty too.
void churn(Quenda::World* world, int64_t count, std::vector<RefPtr<Quenda::Entity>>& live) {
    for (int64_t i = 0; i < count; ++i) {
        RefPtr<Quenda::Entity> e = world->createEntity();
        e->addComponent(Position::create(0, 0));
        e->addComponent(Velocity::create(1, 1));
        e->addToWorld();
        live.push_back(std::move(e));
    }
    world->update(1.0f / 60);
    for (auto& e : live) e->deleteFromWorld();
    // Gives up the vector's references before the last update but keeps its capacity, so later
    // push_back calls need no new memory.
    live.clear();
    world->update(1.0f / 60);
}

void BM_EntityChurn(benchmark::State& state) {
    Quenda::World* world = freshWorld();
    std::vector<RefPtr<Quenda::Entity>> live;
    live.reserve(static_cast<size_t>(state.range(0)));
    churn(world, state.range(0), live);  // warm-up: pools, bags and entity objects reach their size
    churn(world, state.range(0), live);
    const uint64_t before = bench_support::allocationCount();
    for (auto _ : state) churn(world, state.range(0), live);
    // kAvgIterations divides by the iteration count: 500 allocations over 100 iterations show as
    // 5.
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(bench_support::allocationCount() - before),
                                                       benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Quenda::World::cleanInstance();
}
BENCHMARK(BM_EntityChurn)->Arg(10000);

}  // namespace
