/*
 * Keeps each component in a bag chosen by type index, in the slot of its entity's id. A slot
 * counts as an entity's only while the component's owner is that entity, so lookups compare owners
 * as well as ids. Detaching empties the slot and passes the component to the pool of its class.
 * Deleted entities are first only recorded; clean detaches their components later, which has to
 * happen before their ids are handed out again.
 */
#include "quenda/component_manager.hpp"

#include "quenda/component_type.hpp"
#include "quenda/entity.hpp"

namespace Quenda {

ComponentManager::~ComponentManager() { clearAll(); }

void ComponentManager::deleted(Entity* entity) {
    if (_deleted.add(entity)) _deletionOrder.push_back(entity);
}

void ComponentManager::addComponent(Entity* entity, const ComponentType& type,
                                    const engine::RefPtr<Component>& component) {
    // A deleted entity is losing its components, and its id may already belong to another entity.
    if (!entity || !component || entity->isDeleted()) return;
    ComponentBag* bag = getComponentsByType(type);
    Component* previous = bag->getObject(entity->getId());
    // Adding the component already in the slot must not detach it, as that would pool a component
    // still in use; only the bit and owner are refreshed.
    if (previous == component.get()) {
        entity->getComponentBits().set(type.getIndex());
        component->_owner = entity;
        return;
    }
    // A component replaced on the same entity goes back to its pool rather than dangling.
    if (previous && previous->getOwner() == entity) detach(entity, type.getIndex());
    bag->addObject(entity->getId(), component);
    entity->getComponentBits().set(type.getIndex());
    component->_owner = entity;
}

void ComponentManager::removeComponent(Entity* entity, const ComponentType& type) {
    if (entity->getComponentBits().check(type.getIndex())) detach(entity, type.getIndex());
}

void ComponentManager::detach(Entity* entity, unsigned typeIndex) {
    entity->getComponentBits().clear(typeIndex);
    ComponentBag* bag = _componentsByType.getObject(typeIndex);
    if (!bag) return;
    // Holds the component from the emptying of its slot until the pool has it.
    engine::RefPtr<Component> component(bag->getObject(entity->getId()));
    // The slot may hold another entity's component under the same id; that one stays, though this
    // entity's bit is already cleared.
    if (!component || component->getOwner() != entity) return;
    bag->removeObject(entity->getId());
    // The owner is a counted reference, so an idle component that kept it would keep the entity
    // alive.
    component->_owner = nullptr;
    giveComponentToPool(component.get());
}

Component* ComponentManager::getComponent(const Entity* entity, const ComponentType& type) const {
    ComponentBag* bag = _componentsByType.getObject(type.getIndex());
    if (!bag) return nullptr;
    Component* component = bag->getObject(entity->getId());
    return component && component->getOwner() == entity ? component : nullptr;
}

ComponentManager::ComponentBag* ComponentManager::getComponentsByType(const ComponentType& type) {
    if (!_componentsByType.getObject(type.getIndex()))
        _componentsByType.addObject(type.getIndex(), ComponentBag::create());
    return _componentsByType.getObject(type.getIndex());
}

void ComponentManager::getComponentsFor(const Entity* entity, Map<unsigned, Component>& out) const {
    const BitSet& bits = entity->getComponentBits();
    // With bits 0 and 3 set, i is 0, then 3, then negative, which ends the walk.
    for (int i = bits.nextSetBit(0); i >= 0; i = bits.nextSetBit(static_cast<unsigned>(i) + 1)) {
        ComponentBag* bag = _componentsByType.getObject(static_cast<unsigned>(i));
        Component* component = bag ? bag->getObject(entity->getId()) : nullptr;
        if (component && component->getOwner() == entity) out.setObject(component->getClass(), component);
    }
}

ComponentPool* ComponentManager::getPoolForType(const ComponentType& type) {
    ComponentPool* pool = _pools.getObject(type.getIndex());
    if (!pool) {
        _pools.addObject(type.getIndex(), ComponentPool::create());
        pool = _pools.getObject(type.getIndex());
    }
    return pool;
}

engine::RefPtr<Component> ComponentManager::takeComponentFromPool(const ComponentType& type) {
    engine::RefPtr<Component> component = getPoolForType(type)->takeOut();
    // Runs for a reused component only; a newly constructed one already starts active and without
    // an owner.
    if (component) component->onOutOfPool();
    return component;
}

void ComponentManager::giveComponentToPool(Component* component) {
    if (!component) return;
    ComponentPool* pool = getPoolForType(ComponentType::getTypeFor(component->getClass()));
    // The reset comes first, so the component is already clean when the pool can hand it out.
    component->onIntoPool();
    pool->giveBack(component);
}

void ComponentManager::removeComponentsOfEntity(Entity* entity) {
    const BitSet& bits = entity->getComponentBits();
    // Each detach clears bit i, which does not disturb the walk because the search resumes at i +
    // 1.
    for (int i = bits.nextSetBit(0); i >= 0; i = bits.nextSetBit(static_cast<unsigned>(i) + 1))
        detach(entity, static_cast<unsigned>(i));
}

void ComponentManager::clean() {
    // In deletion order, the order the ids return in: an entity made later takes the id and the
    // components of the same deleted entity, and memory keeps following id order.
    for (size_t i = 0; i < _deletionOrder.size(); ++i) removeComponentsOfEntity(_deletionOrder[i]);
    _deletionOrder.clear();
    _deleted.clear();
}

void ComponentManager::clearAll() {
    _deletionOrder.clear();
    _deleted.clear();
    for (size_t i = 0; i < _pools.getCapacity(); ++i)
        if (ComponentPool* pool = _pools.getObject(i)) pool->clear();
    for (size_t t = 0; t < _componentsByType.getCapacity(); ++t) {
        ComponentBag* bag = _componentsByType.getObject(t);
        if (!bag) continue;
        // Components held elsewhere may outlive the bags, so their owner is cleared to let go of
        // the entity. The bags are emptied but not dropped, since mappers keep references to them.
        for (size_t i = 0; i < bag->getCapacity(); ++i)
            if (Component* c = bag->getObject(i)) c->_owner = nullptr;
        bag->clearObjects();
    }
    _pools.clearObjects();
}

}  // namespace Quenda
