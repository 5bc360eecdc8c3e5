/*
 * Builds behaviour tasks from their descriptions and runs them. createFromData reads the class
 * name and build makes the matching object; a task that holds others comes back through
 * createFromData, which is why the depth is counted. Later, run checks the entity anew, keeps it
 * alive and hands it to the act of the subclass. A failed build gives null, so callers must be
 * ready for that.
 */
#include "behaviour/ai_task_protocol.hpp"

#include "behaviour/behaviour_support.hpp"
#include "behaviour/tasks/display_tasks.hpp"
#include "behaviour/tasks/entity_tasks.hpp"
#include "behaviour/tasks/flow_tasks.hpp"
#include "behaviour/tasks/motion_tasks.hpp"
#include "behaviour/tasks/sensing_tasks.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "lirana/object_factory.hpp"
#include "quenda/entity.hpp"

using Lirana::ObjectFactory;

namespace {

// A new task class needs a case here; without one its records build nothing.
engine::RefPtr<AiTaskProtocol> build(AiTaskClass taskClass, Quenda::Entity* entity, const DataMap& d) {
    switch (taskClass) {
        case AiTaskClass::Animate: return ObjectFactory::create<AiAnimate>(entity, d);
        case AiTaskClass::Flip: return ObjectFactory::create<AiFlip>(entity, d);
        case AiTaskClass::Move: return ObjectFactory::create<AiMove>(entity, d);
        case AiTaskClass::ModifyVelocity: return ObjectFactory::create<AiModifyVelocity>(entity, d);
        case AiTaskClass::AvoidObstacles: return ObjectFactory::create<AiAvoidObstacles>(entity, d);
        case AiTaskClass::StayInRange: return ObjectFactory::create<AiStayInRange>(entity, d);
        case AiTaskClass::Jump: return ObjectFactory::create<AiJump>(entity, d);
        case AiTaskClass::Shoot: return ObjectFactory::create<AiShoot>(entity, d);
        case AiTaskClass::Punch: return ObjectFactory::create<AiPunch>(entity, d);
        case AiTaskClass::PoisonCharacter: return ObjectFactory::create<AiPoisonCharacter>(entity, d);
        case AiTaskClass::FollowCharacter: return ObjectFactory::create<AiFollowCharacter>(entity, d);
        case AiTaskClass::UpdateAngle: return ObjectFactory::create<AiUpdateAngle>(entity, d);
        case AiTaskClass::RemoveSelf: return ObjectFactory::create<AiRemoveSelf>(entity, d);
        case AiTaskClass::ReplaceSelf: return ObjectFactory::create<AiReplaceSelf>(entity, d);
        case AiTaskClass::PlaySound: return ObjectFactory::create<AiPlaySound>(entity, d);
        case AiTaskClass::Command: return ObjectFactory::create<AiCommand>(entity, d);
        case AiTaskClass::Delayed: return ObjectFactory::create<AiDelayedTask>(entity, d);
        case AiTaskClass::If: return ObjectFactory::create<AiDoIf>(entity, d);
        case AiTaskClass::List: return ObjectFactory::create<AiTaskList>(entity, d);
        case AiTaskClass::Lock: return ObjectFactory::create<AiLockTask>(entity, d);
        case AiTaskClass::None: return nullptr;
    }
    return nullptr;
}

}  // namespace

engine::RefPtr<AiTaskProtocol> AiTaskProtocol::createFromData(Quenda::Entity* entity, const DataMap& description) {
    if (!entity || behaviour::BuildDepth<AiTaskProtocol>::full()) return nullptr;
    const DataValue* name = Lirana::ValueMapUtils::find("task", description);
    if (!name || !name->isString()) return nullptr;
    // Counts this level until build has returned, so tasks made inside the constructor see the
    // raised depth. 32 tasks can nest; a 33rd finds the depth at 32 and gets null.
    behaviour::BuildDepth<AiTaskProtocol> depth;
    return build(DataIndexManager::getInstance().getClass<AiTaskClass>(name->asString()), entity, description);
}

AiTaskProtocol::AiTaskProtocol(Quenda::Entity* entity, const DataMap& description)
    : _entity(entity), _delay(Lirana::ValueMapUtils::tryGetFloat("delay", description, 0.0f)) {}

// An entity that belongs to no world counts as gone too. The pointer comes without a reference, so
// a caller whose work may remove the entity must take its own, as run does.
Quenda::Entity* AiTaskProtocol::getEntity() const {
    Quenda::Entity* entity = _entity.get();
    return entity && !entity->isDeleted() && entity->getWorld() ? entity : nullptr;
}

void AiTaskProtocol::run() {
    Quenda::Entity* entity = getEntity();
    if (!entity) return;
    // act may remove or replace the entity; this reference keeps the object alive until act
    // returns.
    engine::RefPtr<Quenda::Entity> held(entity);
    act(*entity);
}
