#pragma once

#include <box2d/b2_world.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/base/ref.hpp"

// The level's Box2D world with its fixed settings, and the queue of work that must wait while the world
// is locked (inside a step or a contact callback): Box2D aborts on bodies created, destroyed, enabled or
// moved then.
class PhysicsWorld : public engine::Ref {
public:
    static constexpr int VELOCITY_ITERATIONS = 8;
    static constexpr int POSITION_ITERATIONS = 3;

    // Gravity (0, -10), sleeping allowed, continuous collision on.
    static engine::RefPtr<PhysicsWorld> create();
    ~PhysicsWorld() override;

    b2World& getWorld() { return *_world; }
    bool isLocked() const { return _world->IsLocked(); }
    // True while the world is being destroyed: its bodies are going with it and nothing may hold it again.
    bool isClosing() const { return _closing; }

    void step(float seconds);

    // Queues work for runDeferredActions; the game driver runs them before each step.
    void defer(std::function<void()> action);
    // Runs now when the world is unlocked, else queues it.
    void whenUnlocked(std::function<void()> action);
    // Runs what was queued so far; work queued meanwhile waits for the next call.
    void runDeferredActions();
    size_t getDeferredCount() const { return _deferred.size(); }

    // A ray cast that skips rays Box2D rejects (zero length, not finite).
    void rayCast(b2RayCastCallback* callback, const b2Vec2& from, const b2Vec2& to);

    // The world that data-driven components build in (set by the game driver).
    static PhysicsWorld* getCurrent();
    void makeCurrent();
    // The wrapper of a Box2D world, or null when it has none.
    static PhysicsWorld* of(const b2World* world);

private:
    PhysicsWorld();

    std::unique_ptr<b2World> _world;
    std::vector<std::function<void()>> _deferred;
    bool _closing = false;
};
