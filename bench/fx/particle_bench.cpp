/*
 * Measures the stepping and the drawing of a particle system separately, each at 500 and 5000
 * particles. Both benchmarks take a system that has already run for two simulated seconds,
 * prepared outside the timed loop. One then only updates it; the other only visits it with a
 * renderer that keeps nothing.
 */
#include <benchmark/benchmark.h>

#include "engine/fx/particle_system.hpp"
#include "engine/render/recording_renderer.hpp"

namespace {

// A full gravity-mode fountain of `n` particles, stepped and drawn one frame at a time.
engine::RefPtr<engine::ParticleSystem> fountain(int n) {
    // Emission is ten times the capacity per second while a particle lives 1.5 to 2.5 seconds, so
    // the cap is the limit and freed places refill quickly: 500 places at 5000 a second take about
    // 0.1 s.
    engine::ValueMap map{{"maxParticles", n},
                         {"particleLifespan", 2.0},
                         {"particleLifespanVariance", 0.5},
                         {"emissionRate", n * 10},
                         {"angle", 90},
                         {"angleVariance", 30},
                         {"speed", 200},
                         {"gravityy", -300},
                         {"startParticleSize", 16},
                         {"finishParticleSize", 4},
                         {"radialAcceleration", 20},
                         {"tangentialAcceleration", 10}};
    auto system = engine::ParticleSystem::createWithDictionary(map);
    for (int i = 0; i < 120; ++i) system->update(1.0f / 60);
    return system;
}

// Nothing is kept, so the cost measured is the particles' own.
class NullRenderer : public engine::Renderer {
public:
    void drawQuad(const engine::QuadCommand& quad) override { benchmark::DoNotOptimize(quad.vertices[0]); }
    void drawTriangles(const engine::TrianglesCommand&) override {}
    void pushScissor(const engine::Rect&) override {}
    void popScissor() override {}
};

void BM_ParticleUpdate(benchmark::State& state) {
    auto system = fountain(static_cast<int>(state.range(0)));
    for (auto _ : state) system->update(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleUpdate)->Arg(500)->Arg(5000);

void BM_ParticleDraw(benchmark::State& state) {
    auto system = fountain(static_cast<int>(state.range(0)));
    NullRenderer renderer;
    // There is no update between visits, so each pass draws the same particles.
    for (auto _ : state) system->visit(renderer, engine::VisitState{});
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParticleDraw)->Arg(500)->Arg(5000);

}  // namespace
