#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <gtest/gtest.h>

#include "engine/base/ref.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/component.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"

namespace system_test {

constexpr float FRAME = 1.0f / 60;

// One entity system in a fresh entity world beside a real Box2D world, stepped together at 1/60 s.
template <typename System>
class SystemWorld : public testing::Test {
protected:
    void SetUp() override {
        physics = PhysicsWorld::create();
        physics->makeCurrent();
        world = Quenda::World::getInstance();
        world->addSystem(engine::makeRef<System>());
        world->initialize();
    }
    void TearDown() override {
        Quenda::World::cleanInstance();
        physics = nullptr;
    }

    // The systems, then the physics step.
    void frame() {
        world->update(FRAME);
        physics->runDeferredActions();
        physics->step(FRAME);
    }

    b2Body* body(b2BodyType type, const b2Vec2& at, int category = 1, float radius = 0.25f) {
        b2BodyDef def;
        def.type = type;
        def.position = at;
        b2Body* b = physics->getWorld().CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = radius;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = 1;
        fixture.filter.categoryBits = static_cast<uint16_t>(category);
        fixture.filter.maskBits = 0;  // bodies pass through each other: only the system moves them
        b->CreateFixture(&fixture);
        return b;
    }

    // An entity in the world with the body (may be null) and the other components.
    template <typename... Components>
    engine::RefPtr<Quenda::Entity> entity(b2Body* b, const engine::RefPtr<Components>&... components) {
        engine::RefPtr<Quenda::Entity> e = world->createEntity();
        if (b) e->addComponent(PhysicsComponent::create(b));
        (e->addComponent(components), ...);
        e->addToWorld();
        return e;
    }

    engine::RefPtr<PhysicsWorld> physics;
    Quenda::World* world = nullptr;
};

}  // namespace system_test
