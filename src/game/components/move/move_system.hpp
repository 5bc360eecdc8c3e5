#pragma once

#include "quenda/component_mapper.hpp"
#include "quenda/entity_processing_system.hpp"

class MoveComponent;
class RenderComponent;

// Every frame, drifts the node of each entity with a move and a render component but no body by its
// speed.
class MoveSystem : public Quenda::EntityProcessingSystem {
    QUENDA_CLASS_NAME(MoveSystem)
public:
    MoveSystem();

    void initialize() override;
    void begin() override;
    void process(Quenda::Entity* entity) override;

private:
    Quenda::ComponentMapper<MoveComponent> _move;
    Quenda::ComponentMapper<RenderComponent> _render;
    float _delta = 0;
};
