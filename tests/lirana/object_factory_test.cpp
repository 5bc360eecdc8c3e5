/*
 * Checks that the factory forwards constructor arguments, hands back an object holding one
 * reference, and answers null when init() fails, with the half-made object already destroyed.
 */
#include "lirana/object_factory.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

int g_destroyed = 0;

struct Screen : engine::Ref {
    Screen() = default;
    Screen(std::string n, int v) : name(std::move(n)), value(v) {}
    ~Screen() override { ++g_destroyed; }
    bool init() { return ok; }
    // Shared by all Screen objects, so a test that clears it has to set it back before creation
    // can succeed again.
    static inline bool ok = true;
    std::string name;
    int value = 0;
};

TEST(ObjectFactory, CreatePassesTheArguments) {
    auto screen = Lirana::ObjectFactory::create<Screen>("menu", 3);
    EXPECT_EQ(screen->name, "menu");
    EXPECT_EQ(screen->value, 3);
    EXPECT_EQ(screen->getReferenceCount(), 1);
}

TEST(ObjectFactory, CreateWithInitAnswersNoneWhenInitFails) {
    g_destroyed = 0;
    Screen::ok = false;
    EXPECT_EQ(Lirana::ObjectFactory::createWithInit<Screen>(), nullptr);
    EXPECT_EQ(g_destroyed, 1);
    Screen::ok = true;
    EXPECT_TRUE(Lirana::ObjectFactory::createWithInit<Screen>());
}

}  // namespace
