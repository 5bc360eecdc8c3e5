/*
 * Answers yes-or-no questions about an entity's flips, about chance, and about pairs of other
 * conditions. Options are read from the data map once, in the constructors, and test works from
 * the stored values. The pair conditions build their two sides through the condition factory, so a
 * side may itself be a pair, and they evaluate them with check on each test.
 */
#include "behaviour/conditions/logic_conditions.hpp"

#include "behaviour/behaviour_support.hpp"
#include "data/value_map_utils.hpp"
#include "engine/base/random.hpp"
#include "game/components/render/render_component.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

// A side of "And" or "Or": {"condition": name, "parameters": map}; none when it cannot be built.
engine::RefPtr<AiConditionProtocol> side(Quenda::Entity* entity, const DataMap& p, const char* key) {
    const DataValue* v = ValueMapUtils::find(key, p);
    if (!v || !v->isMap()) return nullptr;
    const DataMap& record = v->asValueMap();
    const DataValue* name = ValueMapUtils::find("condition", record);
    const DataValue* parameters = ValueMapUtils::find("parameters", record);
    if (!name || !name->isString()) return nullptr;
    // The side is built for the same entity as its owner; "parameters" that are missing or not a
    // map become an empty map, so the condition falls back to its defaults.
    return AiConditionProtocol::createFromName(
        name->asString(), entity, parameters && parameters->isMap() ? parameters->asValueMap() : DataMap());
}

// A missing side counts as false, so "And" can then never hold, while "Or" depends on the other
// side alone.
bool holds(const engine::RefPtr<AiConditionProtocol>& condition) { return condition && condition->check(); }

}  // namespace

IfFlipped::IfFlipped(Quenda::Entity* entity, const DataMap& p)
    : AiConditionProtocol(entity),
      _checkX(ValueMapUtils::tryGetBool("checkX", p, true)),
      _checkY(ValueMapUtils::tryGetBool("checkY", p, false)) {}

bool IfFlipped::test(Quenda::Entity& entity) {
    RenderComponent* render = behaviour::renderOf(entity);
    if (!_checkX || !render || !render->isFlippedX()) return false;
    return !_checkY || render->isFlippedY();
}

IfProbable::IfProbable(Quenda::Entity* entity, const DataMap& p)
    : AiConditionProtocol(entity), _probability(ValueMapUtils::tryGetInt("probability", p, 0)) {}

// The draw has 100 possible values: a probability of 29 holds for 0 to 29, 99 or more always
// holds, and a negative one never does.
bool IfProbable::test(Quenda::Entity&) { return engine::Random::getInstance().nextInt(0, 99) <= _probability; }

IfAnd::IfAnd(Quenda::Entity* entity, const DataMap& p)
    : AiConditionProtocol(entity), _first(side(entity, p, "first")), _second(side(entity, p, "second")) {}

IfAnd::~IfAnd() = default;

bool IfAnd::test(Quenda::Entity&) { return holds(_first) && holds(_second); }

IfOr::IfOr(Quenda::Entity* entity, const DataMap& p)
    : AiConditionProtocol(entity), _first(side(entity, p, "first")), _second(side(entity, p, "second")) {}

IfOr::~IfOr() = default;

bool IfOr::test(Quenda::Entity&) { return holds(_first) || holds(_second); }
