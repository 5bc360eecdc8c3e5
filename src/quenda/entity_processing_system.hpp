#pragma once

#include "quenda/entity_system.hpp"

namespace Quenda {

// Calls `process` once per member, every step.
class EntityProcessingSystem : public EntitySystem {
public:
    using EntitySystem::EntitySystem;

    void processEntities(const EntitySet& entities) override {
        // Indexed and held: a member's processing may end the world, which empties the set.
        for (size_t i = 0; i < entities.size(); ++i) process(engine::RefPtr<Entity>(entities.at(i)).get());
    }
    bool checkProcessing() override { return true; }
    virtual void process(Entity* entity) = 0;
};

}  // namespace Quenda
