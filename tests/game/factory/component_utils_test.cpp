/*
 * Looks up components by the name of their kind and checks the table of kinds behind that lookup.
 * The lookup must return what the entity itself holds, and null for an unknown or unregistered
 * kind, a missing component or a null entity. It must also tell a deleted entity from a new one
 * with the same id, and follow the world when that is replaced. The registry test changes shared
 * registrations, so it resets them at both ends.
 */
#include <gtest/gtest.h>

#include "factory_fixture.hpp"

namespace {

using namespace factory_test;

TEST_F(FactoryTest, ComponentUtilsFindsComponentsByKindName) {
    RefPtr<Quenda::Entity> e =
        EntityFactory::createFromPrototype(object({{"render", object({{"image", "a.png"}})}, {"mover", object({})}}));
    EXPECT_EQ(ComponentUtils::get(e.get(), "render"), e->getComponent<FakeRender>());
    // The template form returns the component as the given type, so no cast is needed.
    EXPECT_EQ(ComponentUtils::get<FakeKind<3>>(e.get(), "mover"), e->getComponent<FakeKind<3>>());
    EXPECT_EQ(ComponentUtils::get(e.get(), "physics"), nullptr) << "missing";
    EXPECT_EQ(ComponentUtils::get(e.get(), "bogus"), nullptr) << "unknown kind";
    EXPECT_EQ(ComponentUtils::get(e.get(), "hazard"), nullptr) << "kind not registered";
    EXPECT_EQ(ComponentUtils::get(nullptr, "render"), nullptr);

    // The step after the deletion frees the id for the next entity. The assertion on equal ids
    // matters: without the reuse, the stale lookup below would prove little.
    e->deleteFromWorld();
    step();
    RefPtr<Quenda::Entity> reuse = EntityFactory::createFromPrototype(object({{"render", object({})}}));
    ASSERT_EQ(reuse->getId(), e->getId());
    EXPECT_EQ(ComponentUtils::get(e.get(), "render"), nullptr) << "a stale entity sees nothing";
    EXPECT_NE(ComponentUtils::get(reuse.get(), "render"), nullptr);
}

TEST_F(FactoryTest, ComponentUtilsFollowsANewWorld) {
    RefPtr<Quenda::Entity> old = EntityFactory::createFromPrototype(object({{"mover", object({})}}));
    ASSERT_NE(ComponentUtils::get(old.get(), "mover"), nullptr);
    Quenda::World::cleanInstance();  // the level ended without freeing the lookup
    RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(object({{"mover", object({})}}));
    EXPECT_EQ(ComponentUtils::get(e.get(), "mover"), e->getComponent<FakeKind<3>>());
    // An entity of the old world must find nothing in the new one, even if its id is in use there.
    EXPECT_EQ(ComponentUtils::get(old.get(), "mover"), nullptr);
}

TEST(ComponentRegistry, TableAndRegistrationRules) {
    ComponentRegistry::resetRegistrations();
    const auto& kinds = ComponentRegistry::kinds();
    ASSERT_EQ(kinds.size(), 23u);
    EXPECT_STREQ(kinds.front().name, "render");
    EXPECT_STREQ(kinds.back().name, "group");
    EXPECT_FALSE(ComponentRegistry::find("power")->declarable);
    EXPECT_TRUE(ComponentRegistry::find("spawner")->initPhase);
    EXPECT_EQ(ComponentRegistry::find("powers"), nullptr);

    auto inflate = [](const ValueMap&, const ValueMap*) { return RefPtr<Quenda::Component>(); };
    auto init = [](Quenda::Component*, const ValueMap&, const ValueMap*) {};
    EXPECT_FALSE(ComponentRegistry::registerKind("nonsense", 7, inflate));
    EXPECT_FALSE(ComponentRegistry::registerKind("power", 7, inflate)) << "never built from a prototype";
    // A kind that cannot be declared in a prototype is registered by its class id alone, without
    // an inflate function.
    EXPECT_TRUE(ComponentRegistry::registerKind("power", 7));
    EXPECT_FALSE(ComponentRegistry::registerKind("render", 8, inflate, init)) << "no init phase";
    EXPECT_FALSE(ComponentRegistry::registerKind("render", 0, inflate));
    EXPECT_TRUE(ComponentRegistry::registerKind("physics", 9, inflate, init));
    EXPECT_EQ(ComponentRegistry::find("physics")->classId, 9u);
    ComponentRegistry::resetRegistrations();
    // Class id 0 marks a kind as not registered, which is why registering with 0 is refused above.
    EXPECT_EQ(ComponentRegistry::find("physics")->classId, 0u);
}

}  // namespace
