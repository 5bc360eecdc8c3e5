/*
 * Holds a monster's hit points, kill scores and weaknesses, read from the prototype record with
 * the instance's overrides. inflate() starts from the defaults of init() and writes over them; bad
 * hit points or scoring are reported and replaced, and the monster is still built. The name comes
 * from the record alone, so a placed instance cannot change it.
 */
#include "game/components/monster/monster_component.hpp"

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/override_key.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {
const std::string LABEL = "prototype monster";
}

engine::RefPtr<MonsterComponent> MonsterComponent::create() { return createPooled<MonsterComponent>(); }

bool MonsterComponent::init() {
    _name.clear();
    _scoring.clear();
    _hp = _maxHp = DEFAULT_HP;
    _stompable = _shootable = _deadlyArms = true;
    return true;
}

void MonsterComponent::onIntoPool() { _scoring.clear(); }

// Also restores a hurt monster in full: one with 1 of 3 points left has 5 of 5 after setHp(5).
void MonsterComponent::setHp(int hp) { _hp = _maxHp = hp < 1 ? 1 : hp; }

// Once the points are used up, each further hit answers 0 again, so a caller that acts on 0 must
// expect to see it more than once. The maximum stays as it was.
int MonsterComponent::takeHit() {
    if (_hp > 0) --_hp;
    return _hp;
}

int MonsterComponent::getScores(const std::string& event) const { return ValueMapUtils::tryGetInt(event, _scoring, 0); }

engine::RefPtr<Quenda::Component> MonsterComponent::inflate(const DataMap& record, const DataMap* instance) {
    engine::RefPtr<MonsterComponent> c = create();
    if (!c) return nullptr;
    auto key = [](const char* field) { return overrideKey({KIND, field}); };
    c->_name = ValueMapUtils::tryGetString("name", record, "");
    c->_deadlyArms = ValueMapUtils::tryGetBool("deadlyArms", record, key("deadlyArms"), instance, true);
    c->_stompable = ValueMapUtils::tryGetBool("stompable", record, key("stompable"), instance, true);
    c->_shootable = ValueMapUtils::tryGetBool("shootable", record, key("shootable"), instance, true);
    const int hp = ValueMapUtils::tryGetInt("hp", record, key("hp"), instance, DEFAULT_HP);
    // A monster without a hit point would die of nothing and show a health bar of 0.
    if (hp < 1) reportDataError(LABEL, "hp", "below 1; 1 is used");
    c->setHp(hp);
    // A missing scoring stays Null, which is valid and leaves the map empty without a report; only
    // a value of some other kind is reported.
    DataValue scoring = DataIndexManager::getValueOrMap("scoring", record, key("scoring"), instance, DataValue::Null);
    if (scoring.isMap()) {
        c->_scoring = scoring.asValueMap();
    } else if (!scoring.isNull()) {
        reportDataError(LABEL, "scoring", "not an object; the monster gives no points");
    }
    return c;
}

void MonsterComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId(), &MonsterComponent::inflate); }
