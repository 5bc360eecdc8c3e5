#pragma once

#include <box2d/b2_world_callbacks.h>

#include <vector>

#include "quenda/component_mapper.hpp"
#include "quenda/entity_processing_system.hpp"

class MagnetComponent;
class PhysicsComponent;
class b2Body;

// Every frame, each magnet of reach 1 m or more looks along 12 rays around its body for bodies of its
// mask and sends the dynamic ones within reach straight at itself at its force.
class MagnetSystem : public Quenda::EntityProcessingSystem, private b2RayCastCallback {
    QUENDA_CLASS_NAME(MagnetSystem)
public:
    static constexpr int RAYS = 12;
    // A shorter reach pulls nothing (the hero's magnet rests at 0.01 until a power lengthens it).
    static constexpr float MIN_DISTANCE = 1.0f;
    // Rays and speeds beyond these are cut to them.
    static constexpr float MAX_DISTANCE = 1000.0f;
    static constexpr float MAX_FORCE = 1000.0f;

    MagnetSystem();

    void initialize() override;
    void process(Quenda::Entity* entity) override;

private:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    void pull(const b2Vec2& at, float distance, float force);

    Quenda::ComponentMapper<MagnetComponent> _magnet;
    Quenda::ComponentMapper<PhysicsComponent> _physics;
    // Filled by the rays of one magnet; kept so a frame allocates nothing once it has grown.
    std::vector<b2Body*> _found;
    b2Body* _own = nullptr;
    int _mask = 0;
};
