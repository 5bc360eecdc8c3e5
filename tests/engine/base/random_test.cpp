/*
 * Checks that the shared random generator repeats its sequence for a given seed and keeps its
 * draws within the documented bounds: integers include both ends, while fractions exclude 1.
 */
#include "engine/base/random.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace engine;

namespace {

TEST(Random, TheSameSeedGivesTheSameDraws) {
    auto draw = [](uint64_t seed) {
        Random::seed(seed);
        std::vector<float> out;
        // Integer and float draws alternate, so the comparison covers the order in which both
        // kinds consume the one generator.
        for (int i = 0; i < 8; ++i) {
            out.push_back(static_cast<float>(randomInt(0, 1000)));
            out.push_back(random01());
        }
        return out;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

TEST(Random, DrawsStayInTheirRanges) {
    Random::seed(7);
    Random& r = Random::getInstance();
    bool sawLo = false, sawHi = false;
    // With five possible values, 2000 draws are ample to meet both ends, and the fixed seed makes
    // the outcome repeatable.
    for (int i = 0; i < 2000; ++i) {
        int v = r.nextInt(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        sawLo |= v == -2;
        sawHi |= v == 2;
        float f = r.nextFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        double d = r.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    EXPECT_TRUE(sawLo && sawHi);  // both ends are included
    EXPECT_EQ(r.nextInt(5, 5), 5);
    EXPECT_EQ(r.nextInt(5, 1), 5);  // an empty range answers its low end
    for (int i = 0; i < 100; ++i) {
        // This range has 2^32 values, a count that fits neither int nor a 32-bit unsigned.
        int v = r.nextInt(INT_MIN, INT_MAX);  // the widest span must not overflow
        (void)v;
    }
}

}  // namespace
