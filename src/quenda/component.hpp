#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "engine/base/ref.hpp"
#include "quenda/class_name.hpp"
#include "quenda/pool.hpp"
#include "quenda/slab.hpp"

namespace Quenda {

class Entity;
class Component;
using ComponentPool = Pool<Component>;

// Base of all components: the owning entity and an active flag. Each class's components come
// from a slab of their own (so a system's members sit together); the pool of the class is
// reached through the world rather than kept in every component. It names its class like an
// IClassName but declares getClass itself: a second base would cost every component a second
// vtable pointer.
class Component : public engine::Ref {
public:
    ~Component() override;

    virtual unsigned getClass() const = 0;

    // Only createPooled makes components; deleting one gives its block back to its slab.
    static void* operator new(std::size_t) = delete;
    static void operator delete(void* block) noexcept { Slab::deallocate(block); }
    static void operator delete(void* block, std::align_val_t) noexcept { Slab::deallocate(block); }

    // Called when the component manager gives the component back to its pool; classes reset here.
    virtual void onIntoPool() {}
    // Called when taken from the pool: active again and unattached.
    virtual void onOutOfPool();

    Entity* getOwner() const { return _owner.get(); }
    bool isActive() const { return _active; }
    void setActive(bool active) { _active = active; }
    // The pool of this class in the owner's world, else in the current world; none without one.
    ComponentPool* getPool() const;

    // The pooled creation every component's `create` follows: reuse an idle component of T
    // from the world's pool, else construct one in T's slab; then run `init(args...)`; none on
    // failure.
    template <typename T, typename... Args>
    static engine::RefPtr<T> createPooled(Args&&... args);

protected:
    Component() = default;

private:
    friend class ComponentManager;
    static engine::RefPtr<Component> takeFromPool(unsigned classId);
    static void giveBack(Component* component);
    template <typename T>
    static T* construct();

    engine::RefPtr<Entity> _owner;
    bool _active = true;
};

template <typename T>
T* Component::construct() {
    void* block = Slab::of<T>().allocate();
    try {
        return ::new (block) T();
    } catch (...) {
        Slab::deallocate(block);
        throw;
    }
}

template <typename T, typename... Args>
engine::RefPtr<T> Component::createPooled(Args&&... args) {
    engine::RefPtr<T> component;
    if (engine::RefPtr<Component> pooled = takeFromPool(T::classId()))
        component = engine::RefPtr<T>(static_cast<T*>(pooled.get()));
    else
        component = engine::RefPtr<T>(construct<T>());
    if (!component->init(std::forward<Args>(args)...)) {
        giveBack(component.get());
        return nullptr;
    }
    return component;
}

}  // namespace Quenda
