#pragma once

#include <string>
#include <vector>

#include "behaviour/ai_task_protocol.hpp"

class AiConditionProtocol;

// Tasks that run other tasks: later, on a condition, in a row, or not at all for a while. The inner tasks
// apply their own gates.

// "Delayed": each run starts its own clock of "time" seconds on the entity's behaviour; when it runs out,
// "innerTask" runs. The behaviour holds the inner task until then; it is dropped with the behaviour.
class AiDelayedTask : public AiTaskProtocol {
public:
    AiDelayedTask(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    float _time;
    engine::RefPtr<AiTaskProtocol> _inner;
};

// "If": "then" when the condition holds, else "elsethen" if given. Inert when the condition or "then"
// could not be built.
class AiDoIf : public AiTaskProtocol {
public:
    AiDoIf(Quenda::Entity* entity, const DataMap& description);
    ~AiDoIf() override;

protected:
    void act(Quenda::Entity& entity) override;

private:
    engine::RefPtr<AiConditionProtocol> _condition;
    engine::RefPtr<AiTaskProtocol> _then, _else;
};

// "List": its tasks in order; entries that are not maps or name no task were skipped when built.
class AiTaskList : public AiTaskProtocol {
public:
    AiTaskList(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    std::vector<engine::RefPtr<AiTaskProtocol>> _tasks;
};

// "Lock": one more lock on the repeated task named "targetTask", or one less with "unlock". The target
// is looked up at each run, so a lock may be built before its target. Not while frozen.
class AiLockTask : public AiTaskProtocol {
public:
    AiLockTask(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    std::string _target;
    bool _unlock;
};
