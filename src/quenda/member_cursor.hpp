#pragma once

#include "quenda/entity.hpp"

namespace Quenda {

// The member a system's walk is visiting, with its id (the walk knows it from the member's slot).
// A mapper lookup for that member then reads no part of the entity: at many thousands of members
// the entity objects would otherwise be the largest stream of memory a step reads.
class MemberCursor {
public:
    static unsigned idOf(const Entity* entity) { return entity == s_entity ? s_id : entity->getId(); }

    // Publishes the members of one walk; the walk around it, if any, gets its cursor back after.
    class Scope {
    public:
        Scope() : _outerEntity(s_entity), _outerId(s_id) {}
        ~Scope() {
            s_entity = _outerEntity;
            s_id = _outerId;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        void visit(const Entity* entity, unsigned id) {
            s_entity = entity;
            s_id = id;
        }

    private:
        const Entity* _outerEntity;
        unsigned _outerId;
    };

private:
    static inline const Entity* s_entity = nullptr;
    static inline unsigned s_id = 0;
};

}  // namespace Quenda
