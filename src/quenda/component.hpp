#pragma once

#include "engine/base/ref.hpp"
#include "quenda/class_name.hpp"
#include "quenda/pool.hpp"

namespace Quenda {

class Entity;
class Component;
using ComponentPool = Pool<Component>;

// Base of all components: the owning entity, an active flag and the pool of its type.
class Component : public engine::Ref, public IClassName {
public:
    ~Component() override;

    // Called when the component manager gives the component back to its pool; classes reset here.
    virtual void onIntoPool() {}
    // Called when taken from the pool: active again and unattached.
    virtual void onOutOfPool();

    Entity* getOwner() const { return _owner.get(); }
    bool isActive() const { return _active; }
    void setActive(bool active) { _active = active; }
    ComponentPool* getPool() const { return _pool.get(); }

    // The pooled creation every component's `create` follows: reuse an idle component of T
    // from the world's pool, else construct one; then run `init(args...)`; none on failure.
    template <typename T, typename... Args>
    static engine::RefPtr<T> createPooled(Args&&... args);

protected:
    Component() = default;

private:
    friend class ComponentManager;
    static engine::RefPtr<Component> takeFromPool(unsigned classId);
    static void recordPool(Component* component, unsigned classId);
    static void giveBack(Component* component);

    engine::RefPtr<Entity> _owner;
    engine::RefPtr<ComponentPool> _pool;
    bool _active = true;
};

template <typename T, typename... Args>
engine::RefPtr<T> Component::createPooled(Args&&... args) {
    engine::RefPtr<T> component;
    if (engine::RefPtr<Component> pooled = takeFromPool(T::classId())) {
        component = engine::RefPtr<T>(static_cast<T*>(pooled.get()));
    } else {
        component = engine::RefPtr<T>(new T());
        recordPool(component.get(), T::classId());
    }
    if (!component->init(std::forward<Args>(args)...)) {
        giveBack(component.get());
        return nullptr;
    }
    return component;
}

}  // namespace Quenda
