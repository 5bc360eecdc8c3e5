#pragma once

#include <box2d/b2_math.h>

#include "quenda/component_mapper.hpp"
#include "quenda/entity_processing_system.hpp"

class AnimationComponent;
class b2Body;
class LevelView;
class PhysicsComponent;
class RenderComponent;

namespace engine {
class Node;
}

// Every frame, for each entity with a render component: hides nodes of the level layer far outside the
// screen (and lets their bodies sleep), advances frame animations, and moves nodes with their bodies.
class RenderSystem : public Quenda::EntityProcessingSystem {
    QUENDA_CLASS_NAME(RenderSystem)
public:
    // Beyond the visible band, in pixels, on top of half the node's width.
    static constexpr float CULLING_MARGIN = 50.0f;

    RenderSystem();

    // Non-owning; null means no culling. The level layer outlives its entity world's steps.
    void setLevelView(LevelView* view) { _levelView = view; }
    LevelView* getLevelView() const { return _levelView; }

    // Moves the entity at once (metres): its body (keeping its angle) and then its node, or only the
    // node (position × 48) when it has no active physics component.
    void updatePhysicsPosition(Quenda::Entity* entity, const b2Vec2& position);

    void initialize() override;
    void begin() override;
    void process(Quenda::Entity* entity) override;

private:
    void cull(engine::Node& node) const;
    // Node position follows the body's move since the last sync; rotation too when asked.
    static void syncNode(PhysicsComponent& physics, const b2Body& body, engine::Node& node);

    Quenda::ComponentMapper<RenderComponent> _render;
    Quenda::ComponentMapper<AnimationComponent> _animation;
    Quenda::ComponentMapper<PhysicsComponent> _physics;
    LevelView* _levelView = nullptr;

    // Taken once per step in begin().
    engine::Node* _levelNode = nullptr;
    float _bandLeft = 0, _bandRight = 0;
    float _delta = 0;
};
