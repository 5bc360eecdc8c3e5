#pragma once

#include "quenda/interval_entity_system.hpp"
#include "quenda/member_cursor.hpp"

namespace Quenda {

// An interval system that calls `process` once per member when it runs.
class IntervalEntityProcessingSystem : public IntervalEntitySystem {
public:
    using IntervalEntitySystem::IntervalEntitySystem;

    void processEntities(const EntitySet& entities) override {
        // The walk holds the set: a member's processing may end the world, which empties the set,
        // and the member stays valid until the walk ends.
        MemberCursor::Scope cursor;
        entities.forEach([this, &cursor](Entity* entity, unsigned id) {
            cursor.visit(entity, id);
            process(entity);
        });
    }
    virtual void process(Entity* entity) = 0;
};

}  // namespace Quenda
