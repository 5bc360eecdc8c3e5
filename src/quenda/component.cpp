/*
 * Connects components to the pool of their class through a world's component manager. Taking and
 * giving back use the current world, while getPool prefers the owner's world and falls back to the
 * current one, so an unattached component can still find its pool.
 */
#include "quenda/component.hpp"

#include "quenda/component_manager.hpp"
#include "quenda/component_type.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"

namespace Quenda {

Component::~Component() = default;

void Component::onOutOfPool() {
    _active = true;
    _owner = nullptr;
}

ComponentPool* Component::getPool() const {
    World* world = _owner ? _owner->getWorld() : nullptr;
    if (!world && World::hasInstance()) world = World::getInstance();
    ComponentManager* manager = world ? world->getComponentManager() : nullptr;
    return manager ? manager->getPoolForType(ComponentType::getTypeFor(getClass())) : nullptr;
}

engine::RefPtr<Component> Component::takeFromPool(unsigned classId) {
    return World::getInstance()->getComponentManager()->takeComponentFromPool(ComponentType::getTypeFor(classId));
}

void Component::giveBack(Component* component) {
    World::getInstance()->getComponentManager()->giveComponentToPool(component);
}

}  // namespace Quenda
