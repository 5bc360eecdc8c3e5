#include "game/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

namespace {
PhysicsWorld* currentWorld = nullptr;
std::vector<PhysicsWorld*>& liveWorlds() {
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}
}  // namespace

engine::RefPtr<PhysicsWorld> PhysicsWorld::create() { return engine::RefPtr<PhysicsWorld>(new PhysicsWorld()); }

PhysicsWorld::PhysicsWorld() : _world(std::make_unique<b2World>(b2Vec2(0.0f, -10.0f))) {
    _world->SetAllowSleeping(true);
    _world->SetContinuousPhysics(true);
    liveWorlds().push_back(this);
}

PhysicsWorld::~PhysicsWorld() {
    // Dropping the queue may release the last hold on a component, whose clean-up must then leave this
    // world alone rather than take a new reference to it.
    _closing = true;
    if (currentWorld == this) currentWorld = nullptr;
    auto& worlds = liveWorlds();
    worlds.erase(std::remove(worlds.begin(), worlds.end(), this), worlds.end());
    // Queued work may refer to bodies of this world; drop it before the world goes.
    _deferred.clear();
}

void PhysicsWorld::step(float seconds) {
    if (isLocked() || !(seconds > 0.0f) || !std::isfinite(seconds)) return;
    _world->Step(seconds, VELOCITY_ITERATIONS, POSITION_ITERATIONS);
}

void PhysicsWorld::defer(std::function<void()> action) {
    if (action) _deferred.push_back(std::move(action));
}

void PhysicsWorld::whenUnlocked(std::function<void()> action) {
    if (!action) return;
    if (isLocked()) {
        defer(std::move(action));
    } else {
        action();
    }
}

void PhysicsWorld::runDeferredActions() {
    if (isLocked()) return;
    std::vector<std::function<void()>> batch;
    batch.swap(_deferred);
    engine::RefPtr<PhysicsWorld> keepAlive(this);
    for (auto& action : batch) action();
}

void PhysicsWorld::rayCast(b2RayCastCallback* callback, const b2Vec2& from, const b2Vec2& to) {
    if (!callback || !from.IsValid() || !to.IsValid()) return;
    if (!((to - from).LengthSquared() > 0.0f)) return;
    _world->RayCast(callback, from, to);
}

PhysicsWorld* PhysicsWorld::getCurrent() { return currentWorld; }

void PhysicsWorld::makeCurrent() { currentWorld = this; }

PhysicsWorld* PhysicsWorld::of(const b2World* world) {
    for (PhysicsWorld* w : liveWorlds())
        if (w->_world.get() == world) return w;
    return nullptr;
}
