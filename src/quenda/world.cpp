#include "quenda/world.hpp"

#include <utility>

#include "engine/core/director.hpp"
#include "engine/core/scheduler.hpp"

namespace Quenda {

namespace {
engine::RefPtr<World> g_instance;
}  // namespace

World* World::getInstance() {
    if (!g_instance) g_instance = engine::makeRef<World>();
    return g_instance.get();
}

bool World::hasInstance() { return static_cast<bool>(g_instance); }

void World::cleanInstance() {
    if (!g_instance) return;
    engine::RefPtr<World> world = std::move(g_instance);
    world->clear();
}

World::World() : _componentManager(ComponentManager::create()), _entityManager(EntityManager::create()) {
    setManager(_componentManager);
    setManager(_entityManager);
}

World::~World() { clear(); }

void World::clear() {
    stop();
    for (auto* list : {&_added, &_changed, &_deleted, &_enabled, &_disabled, &_dispatching}) list->clear();
    for (const auto& system : _systems) system->_actives.clear();
    _systemsByClass.clear();
    _systems.clear();
    if (_componentManager) _componentManager->clearAll();
    if (_entityManager) _entityManager->clearAll();
    _managersByClass.clear();
    _managers.clear();
    _componentManager = nullptr;
    _entityManager = nullptr;
}

engine::RefPtr<Entity> World::createEntity() {
    if (!_entityManager) return nullptr;
    return _entityManager->createEntityInstance(this);
}

Entity* World::getEntity(unsigned id) const { return _entityManager ? _entityManager->getEntity(id) : nullptr; }

bool World::accepts(const Entity* entity) const {
    // An ended world queues nothing, so a late call cannot tie a held entity to it.
    return entity && _entityManager && entity->getWorld() == this;
}

void World::queue(Vector<Entity>& list, Entity* entity) {
    // A deleted entity never comes back: its id may already belong to another.
    if (accepts(entity) && !entity->isDeleted()) list.pushBack(entity);
}

void World::addEntity(Entity* entity) { queue(_added, entity); }
void World::changedEntity(Entity* entity) { queue(_changed, entity); }
void World::enable(Entity* entity) { queue(_enabled, entity); }
void World::disable(Entity* entity) { queue(_disabled, entity); }

void World::deleteEntity(Entity* entity) {
    if (!accepts(entity) || entity->isDeleted()) return;
    entity->_deleted = true;
    _deleted.pushBack(entity);
}

void World::setManager(const engine::RefPtr<Manager>& manager) {
    if (!manager) return;
    if (Manager* previous = _managersByClass.getObject(manager->getClass())) _managers.removeObject(previous);
    manager->setWorld(this);
    _managersByClass.setObject(manager->getClass(), manager);
    _managers.pushBack(manager);
}

void World::deleteManager(Manager* manager) {
    if (!manager || manager == _componentManager.get() || manager == _entityManager.get()) return;
    engine::RefPtr<Manager> keep(manager);
    if (_managersByClass.getObject(manager->getClass()) == manager) _managersByClass.removeObject(manager->getClass());
    _managers.removeObject(manager);
}

EntitySystem* World::addSystem(const engine::RefPtr<EntitySystem>& system, bool passive) {
    if (!system) return nullptr;
    if (EntitySystem* previous = _systemsByClass.getObject(system->getClass())) {
        engine::RefPtr<EntitySystem> keep(previous);
        _systems.removeObject(previous);
        if (previous != system.get()) releaseMembers(previous);
    }
    system->_world = this;
    system->setPassive(passive);
    system->_systemIndex = EntitySystem::SystemIndexManager::getIndexFor(system->getClass());
    _systemsByClass.setObject(system->getClass(), system);
    _systems.pushBack(system);
    return system.get();
}

void World::deleteSystem(EntitySystem* system) {
    if (!system) return;
    engine::RefPtr<EntitySystem> keep(system);
    if (_systemsByClass.getObject(system->getClass()) == system) _systemsByClass.removeObject(system->getClass());
    if (_systems.removeObject(system)) releaseMembers(system);
}

void World::releaseMembers(EntitySystem* system) {
    // A later system of the same class takes this one's index: the members' bits must not claim it.
    for (const auto& entity : system->_actives) entity->getSystemBits().clear(system->_systemIndex);
    system->_actives.clear();
}

void World::initialize() {
    if (_initialized) return;
    _initialized = true;
    for (const auto& manager : _managers) manager->initialize();
    for (const auto& system : _systems) system->initialize();
}

// Subscribed directly: a node outside the running scene would be subscribed paused.
void World::start() {
    if (_started) return;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(
        this, 0, false, [this](float dt) { update(dt); }, this);
    _started = true;
}

void World::stop() {
    if (!_started) return;
    if (engine::Director* director = engine::Director::peekInstance()) director->getScheduler()->unscheduleUpdate(this);
    _started = false;
}

void World::update(float delta) {
    _delta = delta;
    process();
}

namespace {

// Calls `notify` on each observer in order. One may leave the world (or make another leave) while
// it is told: it is kept alive until it returns, and the walk goes on with whoever comes next.
template <typename T, typename F>
void forEachObserver(const Vector<T>& observers, F&& notify) {
    for (size_t i = 0; i < observers.size();) {
        engine::RefPtr<T> current(observers.at(i));
        notify(current.get());
        if (i < observers.size() && observers.at(i) == current.get()) ++i;
    }
}

}  // namespace

void World::dispatch(Vector<Entity>& list, Notice notice) {
    if (list.empty()) return;
    // Swap out the list: entities queued on it while dispatching wait for the next step.
    _dispatching.swap(list);
    // Indexed, re-checked walks: a handler may end the world, which empties every list.
    for (size_t i = 0; i < _dispatching.size(); ++i) {
        const engine::RefPtr<Entity> held(_dispatching.at(i));
        Entity* e = held.get();
        auto tell = [notice, e](auto* observer) {
            switch (notice) {
                case Notice::ADDED: observer->added(e); break;
                case Notice::CHANGED: observer->changed(e); break;
                case Notice::ENABLED: observer->enabled(e); break;
                case Notice::DISABLED: observer->disabled(e); break;
                case Notice::DELETED: observer->deleted(e); break;
            }
        };
        forEachObserver(_systems, tell);
        forEachObserver(_managers, tell);
    }
    _dispatching.clear();
}

void World::process() {
    if (!_entityManager) return;
    engine::RefPtr<World> keep(this);
    const std::pair<Vector<Entity>*, Notice> lists[] = {{&_added, Notice::ADDED},
                                                        {&_changed, Notice::CHANGED},
                                                        {&_enabled, Notice::ENABLED},
                                                        {&_disabled, Notice::DISABLED},
                                                        {&_deleted, Notice::DELETED}};
    for (const auto& [list, notice] : lists) {
        dispatch(*list, notice);
        if (!_entityManager) return;  // ended by a handler
    }
    _componentManager->clean();
    // Ids return only now, so an entity created during the notifications cannot be handed an id
    // whose old components are still waiting for removal.
    _entityManager->releaseDeleted();
    forEachObserver(_systems, [](EntitySystem* system) {
        if (!system->isPassive()) system->process();
    });
}

}  // namespace Quenda
