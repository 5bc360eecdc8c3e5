/*
 * Forwards an entity's requests to its world. Component calls go to the component manager, while
 * adding, changing, enabling, disabling and deleting go to the world itself. Without a world,
 * changes do nothing and component lookups give null. The component and class id variants resolve
 * a ComponentType first, whose index selects the storage.
 */
#include "quenda/entity.hpp"

#include <new>

#include "quenda/component.hpp"
#include "quenda/component_manager.hpp"
#include "quenda/component_type.hpp"
#include "quenda/entity_manager.hpp"
#include "quenda/slab.hpp"
#include "quenda/world.hpp"

namespace Quenda {

void* Entity::operator new(std::size_t size) {
    if (size != sizeof(Entity)) throw std::bad_alloc();  // a slab block fits exactly one Entity
    return Slab::of<Entity>().allocate();
}

void Entity::operator delete(void* block) noexcept { Slab::deallocate(block); }

// Clears the bits only and detaches nothing; the entity manager sets the id, deleted flag and
// world when it hands the object out.
void Entity::reset() {
    _componentBits.clearAll();
    _systemBits.clearAll();
}

ComponentManager* Entity::componentManager() const { return _world ? _world->getComponentManager() : nullptr; }
EntityManager* Entity::entityManager() const { return _world ? _world->getEntityManager() : nullptr; }

void Entity::addComponent(const engine::RefPtr<Component>& component) {
    if (component) addComponent(component, ComponentType::getTypeFor(component->getClass()));
}

void Entity::addComponent(const engine::RefPtr<Component>& component, const ComponentType& type) {
    if (auto* cm = componentManager(); cm && component) cm->addComponent(this, type, component);
}

void Entity::removeComponent(const ComponentType& type) {
    if (auto* cm = componentManager()) cm->removeComponent(this, type);
}

void Entity::removeComponentByClass(unsigned classId) { removeComponent(ComponentType::getTypeFor(classId)); }

void Entity::removeComponent(const Component* component) {
    // Removal goes by class, so without the owner check another entity's component would remove
    // this entity's own component of that class.
    if (component && component->getOwner() == this) removeComponentByClass(component->getClass());
}

Component* Entity::getComponent(const ComponentType& type) const {
    auto* cm = componentManager();
    return cm ? cm->getComponent(this, type) : nullptr;
}

Component* Entity::getComponentByClass(unsigned classId) const {
    return getComponent(ComponentType::getTypeFor(classId));
}

void Entity::getComponents(Map<unsigned, Component>& out) const {
    if (auto* cm = componentManager()) cm->getComponentsFor(this, out);
}

void Entity::addToWorld() {
    if (_world) _world->addEntity(this);
}
void Entity::changedInWorld() {
    if (_world) _world->changedEntity(this);
}
void Entity::enable() {
    if (_world) _world->enable(this);
}
void Entity::disable() {
    if (_world) _world->disable(this);
}
void Entity::deleteFromWorld() {
    if (_world) _world->deleteEntity(this);
}

bool Entity::isActive() const {
    auto* em = entityManager();
    return em && em->isActive(this);
}

bool Entity::isEnabled() const {
    auto* em = entityManager();
    // An entity without a manager counts as enabled, although isActive answers false for it.
    return !em || em->isEnabled(this);
}

}  // namespace Quenda
