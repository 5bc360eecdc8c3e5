#pragma once

#include <map>
#include <string>
#include <vector>

#include "behaviour/ai_task_protocol.hpp"
#include "engine/base/ref.hpp"

class AiComponent;

namespace Quenda {
class Entity;
}

// Runs one entity's script: once tasks after their delay, repeated tasks at their period (unless locked),
// event tasks when the entity is shot, stomped, touched or caught, and the delayed runs of "Delayed" tasks.
// Holds its entity weakly: the entity's components hold the protocol, so a strong hold would be a cycle.
class AiProtocol : public engine::Ref {
public:
    explicit AiProtocol(Quenda::Entity* entity);
    ~AiProtocol() override;

    // Binds the entity's AI component.
    virtual void init();
    virtual void begin() {}
    virtual void end() {}
    // The base update: once tasks, then repeated tasks, in list order. It stops as soon as a task has
    // taken the entity away (removed, replaced) or the component has let go of this protocol.
    virtual void update(float dt);

    void addOnceTask(const engine::RefPtr<AiTaskProtocol>& task);
    // A non-empty name registers the task for "Lock"; a later task of the same name takes the name.
    void addRepeatedTask(const engine::RefPtr<AiTaskProtocol>& task, const std::string& name);
    void setOnShotTask(const engine::RefPtr<AiTaskProtocol>& task) { _onShot = task; }
    void setOnStompedTask(const engine::RefPtr<AiTaskProtocol>& task) { _onStomped = task; }
    void setOnTouchedTask(const engine::RefPtr<AiTaskProtocol>& task) { _onTouched = task; }
    void setOnCaughtTask(const engine::RefPtr<AiTaskProtocol>& task) { _onCaught = task; }

    // Run the event task at once, if there is one.
    void onShot() { runEvent(_onShot); }
    void onStomped() { runEvent(_onStomped); }
    void onTouched() { runEvent(_onTouched); }
    void onCaught() { runEvent(_onCaught); }

    // The repeated task registered under the name; none when there is none.
    AiTaskProtocol* getNamedTask(const std::string& name) const;
    const std::vector<engine::RefPtr<AiTaskProtocol>>& getOnceTasks() const { return _once; }
    const std::vector<engine::RefPtr<AiTaskProtocol>>& getRepeatedTasks() const { return _repeated; }

    // Runs the task once `seconds` of updates have passed; several runs overlap, each with its own clock.
    void addDelayedRun(float seconds, const engine::RefPtr<AiTaskProtocol>& task);
    size_t getDelayedRunCount() const { return _delayed.size(); }
    // Advances the delayed runs and runs those that are due; called every frame for every class.
    void advanceDelayedRuns(float dt);

    // None once the entity is gone or deleted.
    Quenda::Entity* getEntity() const;
    // The entity is live and its AI component still holds this protocol.
    bool isBound() const;

protected:
    void runOnceTasks(float dt);
    void runRepeatedTasks(float dt);

private:
    struct DelayedRun {
        float left;
        engine::RefPtr<AiTaskProtocol> task;
    };
    void runEvent(const engine::RefPtr<AiTaskProtocol>& task);

    engine::WeakRef<Quenda::Entity> _entity;
    engine::WeakRef<AiComponent> _component;
    std::vector<engine::RefPtr<AiTaskProtocol>> _once;
    std::vector<engine::RefPtr<AiTaskProtocol>> _repeated;
    std::map<std::string, engine::RefPtr<AiTaskProtocol>> _named;
    engine::RefPtr<AiTaskProtocol> _onShot, _onStomped, _onTouched, _onCaught;
    std::vector<DelayedRun> _delayed;
};
