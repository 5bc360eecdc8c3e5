/*
 * Tracks active and disabled entities by id and recycles both ids and entity objects. A deleted
 * entity leaves the two bags at once but waits in _dying with its id still taken, until
 * releaseDeleted returns the id and queues the object for reuse.
 */
#include "quenda/entity_manager.hpp"

#include "quenda/world.hpp"

namespace Quenda {

void EntityManager::added(Entity* entity) {
    // A repeated add must not raise the counts again.
    if (isActive(entity)) return;
    _entities.addObject(entity->getId(), entity);
    ++_active;
    ++_totalAdded;
}

void EntityManager::deleted(Entity* entity) {
    if (isActive(entity)) {
        _entities.removeObject(entity->getId());
        --_active;
    }
    if (_disabled.getObject(entity->getId()) == entity) _disabled.removeObject(entity->getId());
    _dying.push_back(entity);
    ++_totalDeleted;
}

void EntityManager::enabled(Entity* entity) {
    if (_disabled.getObject(entity->getId()) == entity) _disabled.removeObject(entity->getId());
}

void EntityManager::disabled(Entity* entity) { _disabled.addObject(entity->getId(), entity); }

engine::RefPtr<Entity> EntityManager::createEntityInstance(World* world) {
    engine::RefPtr<Entity> entity;
    // Reuse only objects nobody else holds, so a stale holder keeps seeing its deleted entity.
    while (!_reusable.empty() && !entity) {
        engine::RefPtr<Entity> candidate = std::move(_reusable.back());
        _reusable.pop_back();
        // A count of 1 is the candidate's own reference, which is why it was moved out of the list
        // rather than copied. A candidate that fails is dropped from the list for good.
        if (candidate->getReferenceCount() == 1 && !candidate->hasWeakReferences()) entity = std::move(candidate);
    }
    if (!entity) entity = engine::RefPtr<Entity>(new Entity());
    entity->reset();
    entity->_deleted = false;
    entity->_world = world;
    entity->_id = _identifierPool.checkOut();
    ++_totalCreated;
    return entity;
}

void EntityManager::releaseDeleted() {
    for (auto& entity : _dying) {
        // Ids and objects are both taken from the back: after ids 3 and 5 return in that order,
        // the next entity gets 5, on the same object if nobody else holds it.
        _identifierPool.checkIn(entity->getId());
        _reusable.push_back(std::move(entity));
    }
    _dying.clear();
}

void EntityManager::clearAll() {
    // Entities still held elsewhere outlive the world; they must not keep it alive.
    for (auto& entity : _dying) entity->_world = nullptr;
    for (auto& entity : _reusable) entity->_world = nullptr;
    for (size_t i = 0; i < _entities.getCapacity(); ++i)
        if (Entity* entity = _entities.getObject(i)) entity->_world = nullptr;
    for (size_t i = 0; i < _disabled.getCapacity(); ++i)
        if (Entity* entity = _disabled.getObject(i)) entity->_world = nullptr;
    _dying.clear();
    _reusable.clear();
    _entities.clearObjects();
    _disabled.clearObjects();
    _identifierPool.reset();
    _active = 0;
}

}  // namespace Quenda
