/*
 * Keeps time for a behaviour's tasks and runs them as they come due, or at once for events. A task
 * may delete the entity or replace the protocol, so the methods that run tasks hold a reference to
 * this object. The once and repeated loops each ask isBound() after a run and leave early if it
 * says no. init() must come first, since it finds the component isBound() relies on.
 */
#include "behaviour/ai_protocol.hpp"

#include "behaviour/ai_component.hpp"
#include "behaviour/ai_task_protocol.hpp"
#include "quenda/entity.hpp"

AiProtocol::AiProtocol(Quenda::Entity* entity) : _entity(entity) {}

AiProtocol::~AiProtocol() = default;

void AiProtocol::init() {
    Quenda::Entity* entity = getEntity();
    _component = engine::WeakRef<AiComponent>(entity ? entity->getComponent<AiComponent>() : nullptr);
}

Quenda::Entity* AiProtocol::getEntity() const {
    Quenda::Entity* entity = _entity.get();
    // A world that has ended leaves its entities without one.
    return entity && !entity->isDeleted() && entity->getWorld() ? entity : nullptr;
}

// The owner is compared too, because a pooled component may by now serve another entity.
bool AiProtocol::isBound() const {
    Quenda::Entity* entity = getEntity();
    AiComponent* component = _component.get();
    return entity && component && component->getOwner() == entity && component->getProtocol() == this;
}

void AiProtocol::update(float dt) {
    runOnceTasks(dt);
    runRepeatedTasks(dt);
}

void AiProtocol::runOnceTasks(float dt) {
    engine::RefPtr<AiProtocol> self(this);  // a task may make the component let go of it
    // Indexed, with the size read on each pass, because a task may add tasks and make the vector
    // reallocate.
    for (size_t i = 0; i < _once.size(); ++i) {
        AiTaskProtocol& task = *_once[i];
        // Negative elapsed time marks a task as done; it stays in the list, so the indexes hold.
        if (task.getElapsed() < 0) continue;
        task.setElapsed(task.getElapsed() + dt);
        if (task.getElapsed() < task.getDelay()) continue;
        // Marked before the run, so a nested update cannot run it again.
        task.setElapsed(-1);
        engine::RefPtr<AiTaskProtocol> held(&task);
        task.run();
        if (!isBound()) return;
    }
}

void AiProtocol::runRepeatedTasks(float dt) {
    engine::RefPtr<AiProtocol> self(this);
    for (size_t i = 0; i < _repeated.size(); ++i) {
        AiTaskProtocol& task = *_repeated[i];
        task.setElapsed(task.getElapsed() + dt);
        // A locked task keeps counting and runs at the first update after its unlock.
        if (task.getElapsed() < task.getDelay() || task.getLockCount() >= 1) continue;
        // Time beyond the delay is dropped: with a delay of 1 and steps of 0.4, the task runs
        // every 1.2.
        task.setElapsed(0);
        engine::RefPtr<AiTaskProtocol> held(&task);
        task.run();
        if (!isBound()) return;
    }
}

void AiProtocol::addOnceTask(const engine::RefPtr<AiTaskProtocol>& task) {
    if (task) _once.push_back(task);
}

void AiProtocol::addRepeatedTask(const engine::RefPtr<AiTaskProtocol>& task, const std::string& name) {
    if (!task) return;
    _repeated.push_back(task);
    // When a name is used twice, both tasks keep running but the lookup finds the later one.
    if (!name.empty()) _named[name] = task;
}

AiTaskProtocol* AiProtocol::getNamedTask(const std::string& name) const {
    auto it = _named.find(name);
    return it == _named.end() ? nullptr : it->second.get();
}

void AiProtocol::runEvent(const engine::RefPtr<AiTaskProtocol>& task) {
    if (!task) return;
    engine::RefPtr<AiProtocol> self(this);
    engine::RefPtr<AiTaskProtocol> held(task);
    held->run();
}

void AiProtocol::addDelayedRun(float seconds, const engine::RefPtr<AiTaskProtocol>& task) {
    if (task) _delayed.push_back({seconds, task});
}

void AiProtocol::advanceDelayedRuns(float dt) {
    if (_delayed.empty()) return;
    engine::RefPtr<AiProtocol> self(this);
    // Runs added by a run that comes due now start counting at the next call.
    const size_t count = _delayed.size();
    size_t kept = 0;
    // Waiting runs slide down over finished ones. With 0.1, 0.5 and 0.05 left and a dt of 0.2, the
    // second moves to slot 0 with 0.3 left, and kept ends at 1.
    for (size_t i = 0; i < count; ++i) {
        _delayed[i].left -= dt;
        if (_delayed[i].left > 0) {
            if (kept != i) _delayed[kept] = std::move(_delayed[i]);
            ++kept;
            continue;
        }
        // Moved out first, because the run may append to _delayed and invalidate references into
        // it. A run that comes due while unbound is dropped.
        engine::RefPtr<AiTaskProtocol> task = std::move(_delayed[i].task);
        if (isBound()) task->run();
    }
    // Keep what came in meanwhile, behind the runs that are still waiting.
    for (size_t i = count; i < _delayed.size(); ++i) _delayed[kept++] = std::move(_delayed[i]);
    _delayed.resize(kept);
}
