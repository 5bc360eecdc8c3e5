#pragma once

#include "quenda/interval_entity_system.hpp"

namespace Quenda {

// An interval system that calls `process` once per member when it runs.
class IntervalEntityProcessingSystem : public IntervalEntitySystem {
public:
    using IntervalEntitySystem::IntervalEntitySystem;

    void processEntities(const EntitySet& entities) override {
        for (const auto& entity : entities) process(entity.get());
    }
    virtual void process(Entity* entity) = 0;
};

}  // namespace Quenda
