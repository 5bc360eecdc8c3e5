#pragma once

#include "quenda/entity_system.hpp"

namespace Quenda {

// Calls `process` once per member, every step.
class EntityProcessingSystem : public EntitySystem {
public:
    using EntitySystem::EntitySystem;

    void processEntities(const EntitySet& entities) override {
        for (const auto& entity : entities) process(entity.get());
    }
    bool checkProcessing() override { return true; }
    virtual void process(Entity* entity) = 0;
};

}  // namespace Quenda
