#pragma once

#include "engine/base/ref.hpp"
#include "quenda/component_manager.hpp"
#include "quenda/entity.hpp"
#include "quenda/entity_manager.hpp"
#include "quenda/entity_system.hpp"
#include "quenda/manager.hpp"
#include "quenda/map.hpp"
#include "quenda/vector.hpp"

namespace Quenda {

// The entity world: managers, systems and the queued structural changes applied at each step.
class World : public engine::Ref {
public:
    static World* getInstance();
    static bool hasInstance();
    // Ends the world: drops every entity, component, pool, manager and system.
    static void cleanInstance();

    World();
    ~World() override;

    engine::RefPtr<Entity> createEntity();
    Entity* getEntity(unsigned id) const;

    void addEntity(Entity* entity);
    void changedEntity(Entity* entity);
    void enable(Entity* entity);
    void disable(Entity* entity);
    // Marks the entity deleted and queues it; an entity already deleted is left alone.
    void deleteEntity(Entity* entity);

    void setManager(const engine::RefPtr<Manager>& manager);
    Manager* getManager(unsigned classId) const { return _managersByClass.getObject(classId); }
    template <typename T>
    T* getManager() const {
        return static_cast<T*>(getManager(T::classId()));
    }
    void deleteManager(Manager* manager);

    EntitySystem* addSystem(const engine::RefPtr<EntitySystem>& system, bool passive = false);
    EntitySystem* getSystem(unsigned classId) const { return _systemsByClass.getObject(classId); }
    template <typename T>
    T* getSystem() const {
        return static_cast<T*>(getSystem(T::classId()));
    }
    void deleteSystem(EntitySystem* system);

    void initialize();
    // Subscribe to / leave the engine's per-frame update; both idempotent.
    void start();
    void stop();
    bool isStarted() const { return _started; }

    void update(float delta);
    // One step: dispatch queued changes, clean components, run the systems.
    void process();
    float getDelta() const { return _delta; }
    void setDelta(float delta) { _delta = delta; }

    ComponentManager* getComponentManager() const { return _componentManager.get(); }
    EntityManager* getEntityManager() const { return _entityManager.get(); }
    const Vector<Manager>& getManagers() const { return _managers; }
    const Vector<EntitySystem>& getSystems() const { return _systems; }

private:
    enum class Notice { ADDED, CHANGED, ENABLED, DISABLED, DELETED };
    bool accepts(const Entity* entity) const;
    void queue(Vector<Entity>& list, Entity* entity);
    void dispatch(Vector<Entity>& list, Notice notice);
    void clear();
    void releaseMembers(EntitySystem* system);

    engine::RefPtr<ComponentManager> _componentManager;
    engine::RefPtr<EntityManager> _entityManager;
    Map<unsigned, Manager> _managersByClass;
    Vector<Manager> _managers;
    Map<unsigned, EntitySystem> _systemsByClass;
    Vector<EntitySystem> _systems;
    Vector<Entity> _added, _changed, _deleted, _enabled, _disabled;
    Vector<Entity> _dispatching;  // the list being dispatched; new entries queue behind it
    float _delta = 0;
    bool _started = false;
    bool _initialized = false;
};

}  // namespace Quenda
