/*
 * Builds script conditions by name and guards each check against a vanished entity.
 * createFromName() maps the name to a class value, build() picks the type for it, and a depth
 * counter limits nesting. check() resolves the weak entity first, so test() gets a reference to
 * one that is live and in a world.
 */
#include "behaviour/ai_condition_protocol.hpp"

#include "behaviour/behaviour_support.hpp"
#include "behaviour/conditions/logic_conditions.hpp"
#include "behaviour/conditions/sight_conditions.hpp"
#include "data/data_index_manager.hpp"
#include "lirana/object_factory.hpp"
#include "quenda/entity.hpp"

using Lirana::ObjectFactory;

namespace {

engine::RefPtr<AiConditionProtocol> build(AiConditionClass c, Quenda::Entity* entity, const DataMap& p) {
    switch (c) {
        case AiConditionClass::SeeCharacter: return ObjectFactory::create<IfSeeCharacter>(entity, p);
        case AiConditionClass::CharacterBehind: return ObjectFactory::create<IfCharacterBehind>(entity, p);
        case AiConditionClass::CharacterInFront: return ObjectFactory::create<IfCharacterInFront>(entity, p);
        case AiConditionClass::CharacterUpon: return ObjectFactory::create<IfCharacterUpon>(entity, p);
        case AiConditionClass::Flipped: return ObjectFactory::create<IfFlipped>(entity, p);
        case AiConditionClass::Probable: return ObjectFactory::create<IfProbable>(entity, p);
        case AiConditionClass::And: return ObjectFactory::create<IfAnd>(entity, p);
        case AiConditionClass::Or: return ObjectFactory::create<IfOr>(entity, p);
        case AiConditionClass::None: return nullptr;
    }
    // Reached only by a value outside the listed cases. Since the switch has no default, a
    // compiler can warn when a new class value lacks a case.
    return nullptr;
}

}  // namespace

engine::RefPtr<AiConditionProtocol> AiConditionProtocol::createFromName(const std::string& name, Quenda::Entity* entity,
                                                                        const DataMap& parameters) {
    if (!entity || behaviour::BuildDepth<AiConditionProtocol>::full()) return nullptr;
    // Counts as one level until this function returns, so conditions created through it while
    // build() runs are one level deeper.
    behaviour::BuildDepth<AiConditionProtocol> depth;
    return build(DataIndexManager::getInstance().getClass<AiConditionClass>(name), entity, parameters);
}

AiConditionProtocol::AiConditionProtocol(Quenda::Entity* entity) : _entity(entity) {}

Quenda::Entity* AiConditionProtocol::getEntity() const {
    Quenda::Entity* entity = _entity.get();
    return entity && !entity->isDeleted() && entity->getWorld() ? entity : nullptr;
}

// False means either a failed test or a missing entity; callers cannot tell which.
bool AiConditionProtocol::check() {
    Quenda::Entity* entity = getEntity();
    return entity && test(*entity);
}
