#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/ref.hpp"
#include "quenda/component_manager.hpp"

namespace Quenda {
class Entity;
}

// Finds an entity's component by kind name through the component storage of each kind.
class ComponentUtils {
public:
    static ComponentUtils* getInstance();
    // Called when the level's world is cleaned.
    static void freeInstance();

    // The entity's component of that kind; none for an unknown kind or a missing component.
    static Quenda::Component* get(const Quenda::Entity* entity, const std::string& kindName);
    template <typename T>
    static T* get(const Quenda::Entity* entity, const std::string& kindName) {
        return static_cast<T*>(get(entity, kindName));
    }

private:
    Quenda::Component* find(const Quenda::Entity* entity, const std::string& kindName);
    void rebuild(Quenda::ComponentManager* manager);

    engine::WeakRef<Quenda::ComponentManager> _manager;
    unsigned _generation = 0;
    std::unordered_map<std::string, engine::RefPtr<Quenda::ComponentManager::ComponentBag>> _storage;
};
