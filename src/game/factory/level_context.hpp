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
    // The records of the data index; null when it has no such record. A record found stays put
    // while it is built.
    virtual const engine::ValueMap* findPrototype(const std::string& name);
    virtual const engine::ValueMap* findGroupPrototype(const std::string& name);

    // The entity registered under the name, or none.
    virtual Quenda::Entity* getEntityByName(const std::string& name) = 0;
    // Registers the entity under the name, replacing any holder.
    virtual void registerEntityName(const std::string& name, Quenda::Entity* entity) = 0;

    // The context the factory builds in; none outside a level.
    static LevelContext* getCurrent();
    static void setCurrent(LevelContext* context);
};
