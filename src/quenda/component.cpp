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

engine::RefPtr<Component> Component::takeFromPool(unsigned classId) {
    return World::getInstance()->getComponentManager()->takeComponentFromPool(ComponentType::getTypeFor(classId));
}

void Component::recordPool(Component* component, unsigned classId) {
    component->_pool = World::getInstance()->getComponentManager()->getPoolForType(ComponentType::getTypeFor(classId));
}

void Component::giveBack(Component* component) {
    World::getInstance()->getComponentManager()->giveComponentToPool(component);
}

}  // namespace Quenda
