#pragma once

#include "quenda/component_manager.hpp"
#include "quenda/component_type.hpp"
#include "quenda/entity.hpp"
#include "quenda/member_cursor.hpp"
#include "quenda/world.hpp"

namespace Quenda {

// Direct access to one component type for a world: type index, then entity id. A mapper bound to
// no world reads the shared empty bag, so a lookup never tests for a missing bag.
template <typename T>
class ComponentMapper {
public:
    ComponentMapper() : _components(ComponentManager::ComponentBag::empty()) {}
    explicit ComponentMapper(World* world)
        : _type(&ComponentType::getTypeFor(T::classId())),
          _components(world->getComponentManager()->getComponentsByType(*_type)) {}

    // None when the entity has no such component, including a stale entity whose id was reused.
    T* get(const Entity* entity) const {
        Component* c = _components->getObject(MemberCursor::idOf(entity));
        return c && c->getOwner() == entity ? static_cast<T*>(c) : nullptr;
    }
    bool has(const Entity* entity) const { return get(entity) != nullptr; }
    const ComponentType* getType() const { return _type; }

private:
    const ComponentType* _type = nullptr;
    engine::RefPtr<ComponentManager::ComponentBag> _components;
};

}  // namespace Quenda
