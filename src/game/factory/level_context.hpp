#pragma once

#include <string>

#include "engine/base/value.hpp"

namespace Quenda {
class Entity;
class World;
}  // namespace Quenda

// What the entity factory needs from the level being built: its entity world, the prototype and
// group records of the data index, and the registry of entity names. The game driver provides it
// while a level exists.
class LevelContext {
public:
    virtual ~LevelContext() = default;

    virtual Quenda::World* getEntityWorld() = 0;
    // Null when the data index has no such record.
    virtual const engine::ValueMap* findPrototype(const std::string& name) = 0;
    virtual const engine::ValueMap* findGroupPrototype(const std::string& name) = 0;

    // The entity registered under the name, or none.
    virtual Quenda::Entity* getEntityByName(const std::string& name) = 0;
    // Registers the entity under the name, replacing any holder.
    virtual void registerEntityName(const std::string& name, Quenda::Entity* entity) = 0;

    // The context the factory builds in; none outside a level.
    static LevelContext* getCurrent();
    static void setCurrent(LevelContext* context);
};
