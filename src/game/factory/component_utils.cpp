/*
 * Answers which component of a given kind an entity has, using a map from kind name to component
 * bag. The map belongs to one component manager and one registry generation, and find() rebuilds
 * it when either differs. The shared instance is made on demand and dropped by freeInstance(),
 * after which the next lookup starts with an empty map.
 */
#include "game/factory/component_utils.hpp"

#include <memory>

#include "game/factory/component_registry.hpp"
#include "quenda/component_type.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"

namespace {
std::unique_ptr<ComponentUtils> g_instance;
}

ComponentUtils* ComponentUtils::getInstance() {
    if (!g_instance) g_instance = std::make_unique<ComponentUtils>();
    return g_instance.get();
}

void ComponentUtils::freeInstance() { g_instance.reset(); }

Quenda::Component* ComponentUtils::get(const Quenda::Entity* entity, const std::string& kindName) {
    // The null check sits here because find() dereferences the entity at once.
    return entity ? getInstance()->find(entity, kindName) : nullptr;
}

void ComponentUtils::rebuild(Quenda::ComponentManager* manager) {
    _storage.clear();
    _manager = manager;
    _generation = ComponentRegistry::generation();
    if (!manager) return;
    for (const auto& kind : ComponentRegistry::kinds()) {
        // A kind without a registered class gets no bag, so find() answers null for it just as for
        // an unknown name.
        if (kind.classId == 0) continue;
        _storage[kind.name] = manager->getComponentsByType(Quenda::ComponentType::getTypeFor(kind.classId));
    }
}

Quenda::Component* ComponentUtils::find(const Quenda::Entity* entity, const std::string& kindName) {
    Quenda::World* world = entity->getWorld();
    Quenda::ComponentManager* manager = world ? world->getComponentManager() : nullptr;
    if (!manager) return nullptr;
    // Storage of an ended world, or kinds registered since, would answer wrongly.
    if (_manager.get() != manager || _generation != ComponentRegistry::generation()) rebuild(manager);
    auto it = _storage.find(kindName);
    if (it == _storage.end()) return nullptr;
    Quenda::Component* component = it->second->getObject(entity->getId());
    // A stale entity whose id was reused does not own what sits in its slot.
    return component && component->getOwner() == entity ? component : nullptr;
}
