#pragma once

#include "data/data_value.hpp"
#include "engine/base/ref.hpp"

namespace Quenda {
class Entity;
}

// One step of a behaviour script, built from a task description ("task" names the class). Its entity is
// held weakly and checked at every run: a task never acts on an entity that is gone or deleted. Body,
// node and components are looked up when the task runs, never kept.
class AiTaskProtocol : public engine::Ref {
public:
    // None for a missing or unknown "task", or for one nested too deep to build.
    static engine::RefPtr<AiTaskProtocol> createFromData(Quenda::Entity* entity, const DataMap& description);

    // Does nothing once the entity is gone or deleted; otherwise the task acts as its gate allows.
    void run();

    // Seconds before the first run (once) or between runs (repeated); nested tasks never use it.
    float getDelay() const { return _delay; }
    // Time accumulated towards the next run; -1 marks a once task that has run.
    float getElapsed() const { return _elapsed; }
    void setElapsed(float elapsed) { _elapsed = elapsed; }
    // A repeated task runs only while its lock count is below 1.
    int getLockCount() const { return _lockCount; }
    void lock() { ++_lockCount; }
    // Never below 0.
    void unlock() {
        if (_lockCount > 0) --_lockCount;
    }

    Quenda::Entity* getEntity() const;

protected:
    AiTaskProtocol(Quenda::Entity* entity, const DataMap& description);
    // The work of one run, with the entity known to be live.
    virtual void act(Quenda::Entity& entity) = 0;

private:
    engine::WeakRef<Quenda::Entity> _entity;
    float _delay = 0;
    float _elapsed = 0;
    int _lockCount = 0;
};
