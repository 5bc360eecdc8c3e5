#pragma once

#include "quenda/component_mapper.hpp"

class AnimationComponent;
class PhysicsComponent;
class RenderComponent;

namespace Quenda {
class World;
}

// The level's component mappers and hero-side values the driver and its rules share.
class GameDriverData {
public:
    // Mappers of the world's component kinds; the idle timer and boss fields start clear.
    void prepare(Quenda::World* world);
    void clean();

    // None for a null entity or one without that component.
    RenderComponent* getRender(const Quenda::Entity* e) const;
    AnimationComponent* getAnimation(const Quenda::Entity* e) const;
    PhysicsComponent* getPhysics(const Quenda::Entity* e) const;

    float idleTime = 0;

private:
    Quenda::ComponentMapper<RenderComponent> _render;
    Quenda::ComponentMapper<AnimationComponent> _animation;
    Quenda::ComponentMapper<PhysicsComponent> _physics;
};
