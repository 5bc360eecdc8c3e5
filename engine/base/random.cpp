/*
 * Draws integers and fractions from a 64-bit engine whose state advances with each draw, so the
 * order of calls, not just the seed, decides the results.
 */
#include "engine/base/random.hpp"

namespace engine {

Random& Random::getInstance() {
    static Random instance;
    return instance;
}

void Random::seed(uint64_t s) { getInstance().reseed(s); }

int Random::nextInt(int lo, int hi) {
    if (hi <= lo) return lo;
    // Done by hand: std::uniform_int_distribution differs between standard libraries.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Cuts off the uneven tail: for lo 1 and hi 6 the span is 6, and draws above the last multiple
    // of 6 would favour the low results.
    uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do {
        r = _engine();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(r % span));
}

double Random::nextDouble() { return static_cast<double>(_engine() >> 11) * 0x1.0p-53; }

float Random::nextFloat() {
    float f = static_cast<float>(_engine() >> 40) * 0x1.0p-24f;
    return f < 1.0f ? f : 0.99999994f;
}

}  // namespace engine
