/*
 * Builds tasks that decide when, whether or in what order other tasks run. The constructors create
 * the inner tasks recursively from nested maps, for the same entity, and a part that cannot be
 * built is left null or out of the list. At run time inner tasks are started with run rather than
 * act, so their own gates apply. Delays and locks go through the entity's behaviour, found anew on
 * each run.
 */
#include "behaviour/tasks/flow_tasks.hpp"

#include "behaviour/ai_component.hpp"
#include "behaviour/ai_condition_protocol.hpp"
#include "behaviour/ai_protocol.hpp"
#include "behaviour/behaviour_support.hpp"
#include "data/value_map_utils.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

engine::RefPtr<AiTaskProtocol> inner(Quenda::Entity* entity, const DataMap& d, const char* key) {
    const DataValue* v = ValueMapUtils::find(key, d);
    return v && v->isMap() ? AiTaskProtocol::createFromData(entity, v->asValueMap()) : nullptr;
}

// Null when the entity has no AI component or that component has no behaviour, so callers must
// check the result.
AiProtocol* behaviourOf(const Quenda::Entity& entity) {
    AiComponent* ai = behaviour::aiOf(entity);
    return ai ? ai->getProtocol() : nullptr;
}

}  // namespace

AiDelayedTask::AiDelayedTask(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d),
      _time(ValueMapUtils::tryGetFloat("time", d, 1)),
      _inner(inner(entity, d, "innerTask")) {}

void AiDelayedTask::act(Quenda::Entity& entity) {
    AiProtocol* protocol = behaviourOf(entity);
    // Repeated runs add separate delayed runs that share the one inner task object, so any state
    // inside that task is shared between them.
    if (_inner && protocol) protocol->addDelayedRun(_time, _inner);
}

AiDoIf::AiDoIf(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d), _then(inner(entity, d, "then")), _else(inner(entity, d, "elsethen")) {
    const DataValue* name = ValueMapUtils::find("condition", d);
    const DataValue* parameters = ValueMapUtils::find("parameters", d);
    if (name && name->isString()) {
        _condition = AiConditionProtocol::createFromName(
            name->asString(), entity, parameters && parameters->isMap() ? parameters->asValueMap() : DataMap());
    }
}

AiDoIf::~AiDoIf() = default;

void AiDoIf::act(Quenda::Entity&) {
    // Without "then" nothing happens at all: the condition is not checked and "elsethen" does not
    // run either.
    if (!_condition || !_then) return;
    if (_condition->check()) {
        _then->run();
    } else if (_else) {
        _else->run();
    }
}

AiTaskList::AiTaskList(Quenda::Entity* entity, const DataMap& d) : AiTaskProtocol(entity, d) {
    const DataValue* list = ValueMapUtils::find("list", d);
    if (!list || !list->isVector()) return;
    for (const DataValue& element : list->asValueVector()) {
        if (!element.isMap()) continue;
        // A null result is left out here, which is why act can call run on the elements without a
        // check.
        if (auto task = AiTaskProtocol::createFromData(entity, element.asValueMap())) _tasks.push_back(task);
    }
}

void AiTaskList::act(Quenda::Entity&) {
    // Each task checks the entity again: an earlier one may have removed it.
    for (const auto& task : _tasks) task->run();
}

AiLockTask::AiLockTask(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d),
      _target(ValueMapUtils::tryGetString("targetTask", d, "")),
      _unlock(ValueMapUtils::tryGetBool("unlock", d, false)) {}

void AiLockTask::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity)) return;
    AiProtocol* protocol = behaviourOf(entity);
    AiTaskProtocol* target = protocol ? protocol->getNamedTask(_target) : nullptr;
    // An unknown name is ignored, and since the lookup is repeated, a later run can still find the
    // target.
    if (!target) return;
    // Locks add up: after two locking runs, one unlocking run still leaves the target locked once.
    if (_unlock) {
        target->unlock();
    } else {
        target->lock();
    }
}
