#pragma once

#include <cstdint>
#include <vector>

#include "quenda/bag.hpp"
#include "quenda/entity.hpp"
#include "quenda/identifier_pool.hpp"
#include "quenda/manager.hpp"

namespace Quenda {

// Active and disabled entities by id, the id pool and the statistics.
class EntityManager : public Manager {
    QUENDA_CLASS_NAME(EntityManager)
public:
    static engine::RefPtr<EntityManager> create() { return engine::makeRef<EntityManager>(); }

    void initialize() override {}
    void added(Entity* entity) override;
    void deleted(Entity* entity) override;
    void enabled(Entity* entity) override;
    void disabled(Entity* entity) override;

    // A fresh or recycled entity object with a new id, not yet in the world.
    engine::RefPtr<Entity> createEntityInstance(World* world);
    Entity* getEntity(unsigned id) const { return _entities.getObject(id); }
    bool isActive(const Entity* entity) const { return _entities.getObject(entity->getId()) == entity; }
    bool isEnabled(const Entity* entity) const { return _disabled.getObject(entity->getId()) != entity; }

    // Returns the ids of entities deleted this step to the pool, in deletion order, once their
    // components are gone; entity objects nobody else holds become reusable.
    void releaseDeleted();
    // Drops everything (the world is ending).
    void clearAll();

    uint32_t getActiveEntityCount() const { return _active; }
    uint64_t getTotalAdded() const { return _totalAdded; }
    uint64_t getTotalCreated() const { return _totalCreated; }
    uint64_t getTotalDeleted() const { return _totalDeleted; }

private:
    Bag<Entity> _entities;
    Bag<Entity> _disabled;
    IdentifierPool _identifierPool;
    std::vector<engine::RefPtr<Entity>> _dying;     // deleted this step
    std::vector<engine::RefPtr<Entity>> _reusable;  // finished entity objects
    uint32_t _active = 0;
    uint64_t _totalAdded = 0, _totalCreated = 0, _totalDeleted = 0;
};

}  // namespace Quenda
