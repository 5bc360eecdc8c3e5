/*
 * Steps ParticleSimulation with no node or renderer and reads its particles back. A test copies a
 * plain description, overrides a few keys, has simulationOf parse the map, steps it through run
 * and compares counts, positions or colours with values that can be worked out by hand. The
 * tolerances absorb what fixed frames leave uncertain, such as the exact step of a birth. The last
 * test replaces the ordinary values with extreme ones and checks limits instead of exact results.
 */
#include "engine/fx/particle_simulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/random.hpp"

using engine::ParticleDescription;
using engine::ParticleSimulation;
using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace {

constexpr float DT = 1.0f / 60.0f;

// A steady emitter with no randomness, in the format's own keys.
ValueMap plainDescription() {
    // The emission rate is left out so that it gets derived: 100 particles over 1 s of life is 100
    // per second. A duration of -1 means emission never ends by itself. Tests rely on these values
    // in their arithmetic, so a change here shifts their expected numbers.
    return ValueMap{{"maxParticles", 100},     {"particleLifespan", 1.0},  {"duration", -1.0},
                    {"startParticleSize", 10}, {"finishParticleSize", -1}, {"speed", 0},
                    {"startColorRed", 1.0},    {"startColorGreen", 0.0},   {"startColorBlue", 0.0},
                    {"startColorAlpha", 1.0},  {"finishColorRed", 0.0},    {"finishColorGreen", 0.0},
                    {"finishColorBlue", 1.0},  {"finishColorAlpha", 1.0}};
}

ParticleSimulation simulationOf(const ValueMap& map) {
    return ParticleSimulation(ParticleDescription::fromValueMap(map));
}

// Steps in whole frames of DT, so 0.5 s is 30 updates. Calls add up: running 0.5 s and then 0.9 s
// leaves the simulation at 1.4 s.
void run(ParticleSimulation& sim, float seconds, Vec2 origin = {}) {
    // Rounded, not truncated: 1/60 has no exact float form, so 0.9 / DT could fall just below 54
    // and a plain cast would lose a frame.
    int frames = static_cast<int>(std::lround(seconds / DT));
    for (int i = 0; i < frames; ++i) sim.update(DT, origin);
}

}  // namespace

TEST(ParticleSimulationTest, HalfSecondDurationWithOneSecondLifeFinishesByOneAndAHalfSeconds) {
    ValueMap map = plainDescription();
    map["duration"] = 0.5;
    ParticleSimulation sim = simulationOf(map);
    EXPECT_FLOAT_EQ(sim.getDescription().emissionRate, 100.0f);  // total / life when the rate is not given
    // 30 frames at 100 per second give about 50 births; the margin of 2 below allows for births at
    // the frame edges.
    run(sim, 0.5f);
    // Active refers to emission only. Finished also needs the last particle to be gone, which is
    // why the two are checked at different times.
    EXPECT_FALSE(sim.isActive());
    size_t emitted = sim.getParticleCount();
    EXPECT_NEAR(static_cast<double>(emitted), 50.0, 2.0);
    run(sim, 0.9f);
    EXPECT_GT(sim.getParticleCount(), 0u);  // the last ones are still alive at 1.4 s
    EXPECT_FALSE(sim.isFinished());
    // This reaches 1.5 s: the last births come near 0.5 s and live for 1 s.
    run(sim, 0.1f);
    EXPECT_TRUE(sim.isFinished());
}

TEST(ParticleSimulationTest, EmitsAtTheRateUpToTheTotalAndRunsForeverWithoutDuration) {
    ValueMap map = plainDescription();
    // A rate that is given replaces the derived one, which here would be 15 / 100 = 0.15 per
    // second.
    map["emissionRate"] = 10;
    // Nothing dies within the 6 s of this test, so the particle count equals the number of births.
    map["particleLifespan"] = 100.0;
    map["maxParticles"] = 15;
    ParticleSimulation sim = simulationOf(map);
    run(sim, 1.0f);
    EXPECT_NEAR(static_cast<double>(sim.getParticleCount()), 10.0, 1.0);
    // After 6 s the rate alone would have made 60 particles, so a count of exactly 15 shows the
    // cap at work.
    run(sim, 5.0f);
    EXPECT_EQ(sim.getParticleCount(), 15u);
    EXPECT_TRUE(sim.isFull());
    EXPECT_TRUE(sim.isActive());
    sim.stop();
    EXPECT_FALSE(sim.isFinished());  // stopped, but the particles live on
    // Undoes the stop as well as clearing the particles.
    sim.reset();
    EXPECT_TRUE(sim.isActive());
    EXPECT_EQ(sim.getParticleCount(), 0u);
}

TEST(ParticleSimulationTest, GravityModeMovesBySpeedAndGravity) {
    ValueMap map = plainDescription();
    map["maxParticles"] = 1;
    // 1000 per second makes about 16 births due in one 1/60 s step, and maxParticles cuts that to
    // one. With 10 s of life the same particle is there at the end.
    map["emissionRate"] = 1000;  // born in the first frame
    map["particleLifespan"] = 10.0;
    map["speed"] = 120;
    map["angle"] = 0;
    map["gravityx"] = 0;
    map["gravityy"] = -60;
    ParticleSimulation sim = simulationOf(map);
    // The origin is far from zero to show that pos is an offset from startPos: it ends near 120,
    // not near 620.
    run(sim, 1.0f, Vec2(500, 500));
    ASSERT_EQ(sim.getParticleCount(), 1u);
    const auto& p = sim.getParticles()[0];
    EXPECT_EQ(p.startPos, Vec2(500, 500));
    EXPECT_NEAR(p.pos.x, 120.0f, 3.0f);
    EXPECT_NEAR(p.dir.y, -60.0f, 2.0f);  // speed gained from gravity over ~1 s
    // Falling from rest at 60 units per second squared covers 60 / 2 = 30 units in 1 s; the window
    // of 5 either way leaves room for the error of stepping.
    EXPECT_LT(p.pos.y, -25.0f);
    EXPECT_GT(p.pos.y, -35.0f);
}

TEST(ParticleSimulationTest, RadialAndTangentialAccelerationPushOutwardAndAround) {
    ValueMap map = plainDescription();
    map["maxParticles"] = 1;
    map["emissionRate"] = 1000;  // born in the first frame
    map["particleLifespan"] = 10.0;
    // A little speed is needed to leave the centre, since at distance zero there is no outward
    // direction. It adds 10 units in 1 s, and the radial acceleration roughly another 50.
    map["speed"] = 10;
    map["angle"] = 0;
    map["radialAcceleration"] = 100;
    ParticleSimulation outward = simulationOf(map);
    run(outward, 1.0f);
    ASSERT_EQ(outward.getParticleCount(), 1u);
    EXPECT_GT(outward.getParticles()[0].pos.x, 50.0f);
    // Start direction and outward direction both lie on the x axis, so nothing may push the
    // particle off it.
    EXPECT_NEAR(outward.getParticles()[0].pos.y, 0.0f, 1e-3f);

    map["radialAcceleration"] = 0;
    map["tangentialAcceleration"] = 100;
    ParticleSimulation around = simulationOf(map);
    run(around, 1.0f);
    ASSERT_EQ(around.getParticleCount(), 1u);
    EXPECT_GT(around.getParticles()[0].pos.y, 10.0f);  // counter-clockwise from +x
}

TEST(ParticleSimulationTest, RadiusModeOrbitsAtTheStartRadiusAndShrinksToTheEnd) {
    ValueMap map = plainDescription();
    map["emitterType"] = 1;
    map["maxParticles"] = 1;
    map["emissionRate"] = 1000;  // born in the first frame
    map["particleLifespan"] = 2.0;
    map["maxRadius"] = 50;
    map["minRadius"] = -1;  // keep the radius
    map["rotatePerSecond"] = 90;
    ParticleSimulation keep = simulationOf(map);
    // 90 degrees per second for 0.5 s is 45 degrees; the particle keeps its angle in radians,
    // hence the conversion below.
    run(keep, 0.5f);
    ASSERT_EQ(keep.getParticleCount(), 1u);
    EXPECT_NEAR(keep.getParticles()[0].pos.length(), 50.0f, 1e-3f);
    EXPECT_NEAR(keep.getParticles()[0].angle, engine::degreesToRadians(45.0f), 0.01f);

    map["minRadius"] = 10;
    ParticleSimulation shrink = simulationOf(map);
    // Half of the 2 s life takes the radius half way from 50 to 10, which is 30.
    run(shrink, 1.0f);
    ASSERT_EQ(shrink.getParticleCount(), 1u);
    EXPECT_NEAR(shrink.getParticles()[0].pos.length(), 30.0f, 1.0f);  // half way through its life
}

TEST(ParticleSimulationTest, ColourSizeAndSpinChangeOverTheLife) {
    ValueMap map = plainDescription();
    map["maxParticles"] = 1;
    map["emissionRate"] = 1000;  // born in the first frame
    map["particleLifespan"] = 2.0;
    map["finishParticleSize"] = 30;
    map["rotationStart"] = 0;
    map["rotationEnd"] = 180;
    ParticleSimulation sim = simulationOf(map);
    // At 1 s of 2 s each value is half way: red 1 to 0 and blue 0 to 1 both give 0.5, size 10 to
    // 30 gives 20, and rotation 0 to 180 gives 90, in degrees.
    run(sim, 1.0f);
    ASSERT_EQ(sim.getParticleCount(), 1u);
    const auto& p = sim.getParticles()[0];
    EXPECT_NEAR(p.color.r, 0.5f, 0.02f);
    EXPECT_NEAR(p.color.b, 0.5f, 0.02f);
    EXPECT_NEAR(p.size, 20.0f, 0.3f);
    EXPECT_NEAR(p.rotation, 90.0f, 2.0f);
}

TEST(ParticleSimulationTest, TheSameSeedGivesTheSameParticles) {
    ValueMap map = plainDescription();
    map["angleVariance"] = 180;
    map["speed"] = 50;
    map["speedVariance"] = 40;
    map["particleLifespanVariance"] = 0.5;
    auto positions = [&map] {
        // Reseeded inside the lambda, so both calls draw the same random sequence; seeding once
        // outside would let the second call carry on where the first stopped.
        engine::Random::seed(42);
        ParticleSimulation sim = simulationOf(map);
        run(sim, 0.5f);
        std::vector<float> out;
        // Folds both coordinates into one float, with y weighted so that exchanging x and y
        // changes the result.
        for (const auto& p : sim.getParticles()) out.push_back(p.pos.x + p.pos.y * 1000);
        return out;
    };
    std::vector<float> first = positions();
    // Two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, positions());
}

TEST(ParticleSimulationTest, AbsurdDescriptionsAreClampedNeverHangOrGoNonFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        ValueMap changes;
    };
    // A row changes only its own keys on the plain description, so a failure points to one kind of
    // input. As text, 1e400 lies beyond the largest double, about 1.8e308, while 1e38 still fits a
    // float, whose limit is about 3.4e38.
    const Case cases[] = {
        {"negative count", {{"maxParticles", -5}}},
        {"huge count and rate", {{"maxParticles", 1e12}, {"emissionRate", 1e30}}},
        {"zero life", {{"particleLifespan", 0.0}}},
        {"negative life", {{"particleLifespan", -3.0}, {"particleLifespanVariance", -1.0}}},
        {"infinite numbers", {{"speed", inf}, {"gravityy", -inf}, {"radialAcceleration", inf}}},
        {"text for numbers", {{"maxParticles", "lots"}, {"particleLifespan", "1e400"}, {"angle", "nan"}}},
        {"huge sizes", {{"startParticleSize", 1e30}, {"finishParticleSize", -7.0}}},
        {"radius mode extremes", {{"emitterType", 1}, {"maxRadius", inf}, {"rotatePerSecond", 1e38}}},
        {"colours out of range", {{"startColorRed", 9.0}, {"finishColorAlpha", -2.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ValueMap map = plainDescription();
        for (const auto& [k, v] : c.changes) map[k] = v;
        ParticleSimulation sim = simulationOf(map);
        const ParticleDescription& d = sim.getDescription();
        EXPECT_GE(d.totalParticles, 0);
        EXPECT_LE(d.totalParticles, ParticleDescription::MAX_PARTICLES);
        EXPECT_GE(d.life, 0.0f);
        // The burst rate is a marker value, accepted here beside the ordinary range.
        EXPECT_TRUE(d.emissionRate <= ParticleDescription::MAX_EMISSION_RATE ||
                    d.emissionRate == ParticleDescription::EMISSION_RATE_BURST);
        // 1000 s is far longer than the plain life of 1 s, so births, movement and deaths all have
        // to cope with it in one call.
        sim.update(1000.0f, Vec2());  // one enormous step
        for (int i = 0; i < 120; ++i) sim.update(DT, Vec2());
        EXPECT_LE(static_cast<int>(sim.getParticleCount()), d.totalParticles);
        for (const auto& p : sim.getParticles()) {
            // An ASSERT ends the whole test at the first bad particle, so a broken case does not
            // report every particle in every frame's leftovers.
            ASSERT_TRUE(std::isfinite(p.pos.x) && std::isfinite(p.pos.y));
            ASSERT_TRUE(std::isfinite(p.size) && p.size >= 0);
            ASSERT_TRUE(std::isfinite(p.color.r) && std::isfinite(p.rotation));
        }
    }
    // Steps that are not time are ignored.
    ParticleSimulation sim = simulationOf(plainDescription());
    // Had NaN been added to the elapsed time, it would stay NaN and fail the comparison with zero
    // below.
    sim.update(std::numeric_limits<float>::quiet_NaN(), Vec2());
    sim.update(-1.0f, Vec2());
    EXPECT_EQ(sim.getElapsed(), 0.0f);
}
