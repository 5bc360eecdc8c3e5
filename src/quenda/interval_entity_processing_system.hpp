#pragma once

#include "quenda/interval_entity_system.hpp"

namespace Quenda {

// An interval system that calls `process` once per member when it runs.
class IntervalEntityProcessingSystem : public IntervalEntitySystem {
public:
    using IntervalEntitySystem::IntervalEntitySystem;

    void processEntities(const EntitySet& entities) override {
        // Indexed and held: a member's processing may end the world, which empties the set.
        for (size_t i = 0; i < entities.size(); ++i) process(engine::RefPtr<Entity>(entities.at(i)).get());
    }
    virtual void process(Entity* entity) = 0;
};

}  // namespace Quenda
