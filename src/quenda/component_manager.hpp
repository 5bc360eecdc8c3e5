#pragma once

#include <vector>

#include "quenda/bag.hpp"
#include "quenda/component.hpp"
#include "quenda/manager.hpp"
#include "quenda/map.hpp"
#include "quenda/set.hpp"

namespace Quenda {

class ComponentType;

// Stores components by type index, then entity id; owns the per-type pools.
class ComponentManager : public Manager {
    QUENDA_CLASS_NAME(ComponentManager)
public:
    using ComponentBag = Bag<Component>;

    static engine::RefPtr<ComponentManager> create() { return engine::makeRef<ComponentManager>(); }
    ~ComponentManager() override;

    void initialize() override {}
    // The components stay attached until `clean` in the same step.
    void deleted(Entity* entity) override;

    // Ignored for a deleted entity.
    void addComponent(Entity* entity, const ComponentType& type, const engine::RefPtr<Component>& component);
    void removeComponent(Entity* entity, const ComponentType& type);
    // None unless the stored component is owned by this entity (a reused id reads as empty).
    Component* getComponent(const Entity* entity, const ComponentType& type) const;
    // Creates the bag on first use; it lives as long as the manager (mappers keep a reference).
    ComponentBag* getComponentsByType(const ComponentType& type);
    void getComponentsFor(const Entity* entity, Map<unsigned, Component>& out) const;

    ComponentPool* getPoolForType(const ComponentType& type);
    engine::RefPtr<Component> takeComponentFromPool(const ComponentType& type);
    void giveComponentToPool(Component* component);

    void removeComponentsOfEntity(Entity* entity);
    // Detaches the components of every entity deleted this step.
    void clean();
    // Drops every component and pool (the world is ending).
    void clearAll();

private:
    void detach(Entity* entity, unsigned typeIndex);

    Bag<ComponentBag> _componentsByType;
    Set<Entity> _deleted;
    std::vector<Entity*> _deletionOrder;  // the same entities, held by _deleted
    Bag<ComponentPool> _pools;
};

}  // namespace Quenda
