#pragma once

#include <cstddef>

#include "engine/base/ref.hpp"
#include "quenda/bit_set.hpp"
#include "quenda/map.hpp"

namespace Quenda {

class Component;
class ComponentType;
class ComponentManager;
class EntityManager;
class World;

// An id with its component bits and system bits. Structural changes are queued with the world
// and applied at its next step; components attach and detach at once. Entity objects come from a
// slab of their own, so the members of a system sit next to each other.
class Entity : public engine::Ref {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* block) noexcept;

    unsigned getId() const { return _id; }
    const BitSet& getComponentBits() const { return _componentBits; }
    const BitSet& getSystemBits() const { return _systemBits; }
    BitSet& getComponentBits() { return _componentBits; }
    BitSet& getSystemBits() { return _systemBits; }
    World* getWorld() const { return _world.get(); }
    void reset();

    // Attaches at once; a deleted entity takes no new components.
    void addComponent(const engine::RefPtr<Component>& component);
    void addComponent(const engine::RefPtr<Component>& component, const ComponentType& type);
    void removeComponent(const ComponentType& type);
    void removeComponentByClass(unsigned classId);
    void removeComponent(const Component* component);

    // None when the entity has no component of that type.
    Component* getComponent(const ComponentType& type) const;
    Component* getComponentByClass(unsigned classId) const;
    template <typename T>
    T* getComponent() const {
        return static_cast<T*>(getComponentByClass(T::classId()));
    }
    void getComponents(Map<unsigned, Component>& out) const;

    void addToWorld();
    void changedInWorld();
    void enable();
    void disable();
    // Queues the deletion unless the entity is already deleted.
    void deleteFromWorld();

    bool isActive() const;
    bool isEnabled() const;
    bool isDeleted() const { return _deleted; }

private:
    friend class World;
    friend class EntityManager;
    Entity() = default;
    ComponentManager* componentManager() const;
    EntityManager* entityManager() const;

    unsigned _id = 0;
    bool _deleted = false;  // beside the id: one header word
    BitSet _componentBits;
    BitSet _systemBits;
    engine::RefPtr<World> _world;
};

}  // namespace Quenda
