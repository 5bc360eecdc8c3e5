/*
 * Follows the lifetime of a reference-counted object through strong and weak references, using a
 * probe that counts its own destruction.
 */
#include "engine/base/ref.hpp"

#include <gtest/gtest.h>

namespace {
struct Probe : engine::Ref {
    explicit Probe(int* deaths) : deaths(deaths) {}
    // The counter belongs to the test and outlives the probe, so it can be read after the object
    // is gone.
    ~Probe() override { ++*deaths; }
    int* deaths;
};
}  // namespace

TEST(Ref, CountsOwnersAndDiesWithTheLast) {
    int deaths = 0;
    engine::RefPtr<Probe> a = engine::makeRef<Probe>(&deaths);
    EXPECT_EQ(a->getReferenceCount(), 1);
    {
        // A reference to the base type shares the same count, and its release must not destroy the
        // object.
        engine::RefPtr<engine::Ref> b = a;
        EXPECT_EQ(a->getReferenceCount(), 2);
    }
    EXPECT_EQ(deaths, 0);
    a.reset();
    EXPECT_EQ(deaths, 1);
}

TEST(WeakRef, ExpiresWithTheObjectAndOutlivesIt) {
    int deaths = 0;
    engine::WeakRef<Probe> weak;
    {
        auto p = engine::makeRef<Probe>(&deaths);
        weak = engine::WeakRef<Probe>(p);
        engine::WeakRef<Probe> copy = weak;
        EXPECT_EQ(weak.lock().get(), p.get());
        EXPECT_FALSE(copy.expired());
    }
    // Two weak references existed in the block, yet neither kept the object alive.
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(weak.lock());
}
