#pragma once

#include "quenda/component_mapper.hpp"
#include "quenda/entity_processing_system.hpp"

class AiComponent;

// Every frame, for each entity with an active AI component that has a protocol: its delayed runs, then
// the protocol's update, with the world's frame delta.
class AiSystem : public Quenda::EntityProcessingSystem {
    QUENDA_CLASS_NAME(AiSystem)
public:
    AiSystem();

    void initialize() override;
    void begin() override;
    void process(Quenda::Entity* entity) override;

private:
    Quenda::ComponentMapper<AiComponent> _ai;
    float _delta = 0;
};
