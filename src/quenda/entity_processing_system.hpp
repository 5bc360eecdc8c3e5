#pragma once

#include "quenda/entity_system.hpp"
#include "quenda/member_cursor.hpp"

namespace Quenda {

// Calls `process` once per member, every step.
class EntityProcessingSystem : public EntitySystem {
public:
    using EntitySystem::EntitySystem;

    void processEntities(const EntitySet& entities) override {
        // The walk holds the set: a member's processing may end the world, which empties the set,
        // and the member stays valid until the walk ends.
        MemberCursor::Scope cursor;
        entities.forEach([this, &cursor](Entity* entity, unsigned id) {
            cursor.visit(entity, id);
            process(entity);
        });
    }
    bool checkProcessing() override { return true; }
    virtual void process(Entity* entity) = 0;
};

}  // namespace Quenda
