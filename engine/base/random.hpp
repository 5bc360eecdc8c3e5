#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The one source of randomness; seeded from the command line or the test so runs repeat.
class Random {
public:
    static Random& getInstance();
    static void seed(uint64_t seed);

    // Uniform in [lo, hi], both included; answers lo when hi < lo.
    int nextInt(int lo, int hi);
    // Uniform in [0, 1).
    float nextFloat();
    double nextDouble();
    // Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * nextFloat(); }
    // Uniform in [-1, 1).
    float minusOneToOne() { return nextFloat() * 2.0f - 1.0f; }

    void reseed(uint64_t seed) { _engine.seed(seed); }

private:
    std::mt19937_64 _engine{5489u};
};

inline int randomInt(int lo, int hi) { return Random::getInstance().nextInt(lo, hi); }
inline float random01() { return Random::getInstance().nextFloat(); }
inline float randomMinus1To1() { return Random::getInstance().minusOneToOne(); }

}  // namespace engine
