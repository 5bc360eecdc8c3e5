#pragma once

#include "quenda/component_mapper.hpp"
#include "quenda/entity_processing_system.hpp"

class MoverComponent;
class PhysicsComponent;

// Every frame, each moving platform's body gets its velocity along its axis: on through its range,
// stopped at an end for the end's pause, then back the other way.
class MoverSystem : public Quenda::EntityProcessingSystem {
    QUENDA_CLASS_NAME(MoverSystem)
public:
    MoverSystem();

    void initialize() override;
    void begin() override;
    void process(Quenda::Entity* entity) override;

    // The platform's next velocity along its axis, from its lower edge `lower` and its velocity `v`
    // there; advances the mover's timer and phase.
    static float nextVelocity(MoverComponent& mover, float lower, float v, float dt);

private:
    Quenda::ComponentMapper<MoverComponent> _mover;
    Quenda::ComponentMapper<PhysicsComponent> _physics;
    float _delta = 0;
};
