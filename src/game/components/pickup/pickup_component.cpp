/*
 * Builds pickups from data records and resolves the prototypes they name. inflate reads the class
 * and value, takes a component from the pool through create, lets readClassPayload fill in what
 * that class needs, then settles the leftover. A reference that cannot be resolved is reported and
 * left empty, and the pickup is still built. Prototype names go through findPrototype.
 */
#include "game/components/pickup/pickup_component.hpp"

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/level_context.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

const std::string LABEL = "prototype pickup";

// The prototype record of that name from the level being built, else the data index.
const DataMap* findPrototype(const std::string& name) {
    // While a level is current its answer is final here, even a null one; the index is asked only
    // when there is no current level.
    if (LevelContext* level = LevelContext::getCurrent()) return level->findPrototype(name);
    return DataIndexManager::getInstance().findPrototype(name);
}

}  // namespace

engine::RefPtr<PickupComponent> PickupComponent::create(PickupClass pickupClass, int value) {
    return createPooled<PickupComponent>(pickupClass, value);
}

bool PickupComponent::init(PickupClass pickupClass, int value) {
    // cleanup does not touch the leftover, so a reused component needs it cleared separately
    // below.
    cleanup();
    _class = pickupClass;
    _value = value;
    _leftover.clear();
    return true;
}

void PickupComponent::onIntoPool() {
    cleanup();
    _leftover.clear();
}

// Class, value and leftover stay as they are: a pickup that has let go of its payload can still
// tell what to leave behind.
void PickupComponent::cleanup() {
    _power.clear();
    _itemName.clear();
    _item.clear();
}

engine::RefPtr<Quenda::Component> PickupComponent::inflate(const DataMap& record, const DataMap* instance) {
    const auto pickupClass =
        DataIndexManager::getInstance().getClass<PickupClass>(ValueMapUtils::tryGetString("class", record, ""));
    engine::RefPtr<PickupComponent> c = create(pickupClass, ValueMapUtils::tryGetInt("value", record, 0));
    if (!c) return nullptr;
    // Branches on _class, so it has to come after create has set it.
    c->readClassPayload(record, instance);
    c->_leftover = ValueMapUtils::tryGetString("leftover", record, "");
    // The record's leftover wins; the instance is asked only when the record gives none or an
    // empty one.
    if (c->_leftover.empty() && instance) c->_leftover = ValueMapUtils::tryGetString("leftover", *instance, "");
    if (!c->_leftover.empty() && !findPrototype(c->_leftover)) {
        reportDataError(LABEL, "leftover", "names no prototype: " + c->_leftover);
        c->_leftover.clear();
    }
    return c;
}

void PickupComponent::readClassPayload(const DataMap& record, const DataMap* instance) {
    if (_class == PickupClass::Power) {
        const DataValue* power = ValueMapUtils::find("power", record);
        if (power && power->isMap()) {
            _power = power->asValueMap();
        } else {
            reportDataError(LABEL, "power", "a power pickup without a power record");
        }
    } else if (_class == PickupClass::Hidden) {
        _itemName = ValueMapUtils::tryGetString("item", record, "item", instance, "");
        if (const DataMap* item = _itemName.empty() ? nullptr : findPrototype(_itemName)) {
            // A copy, so the pickup does not depend on the prototype's own map staying in place.
            _item = *item;
        } else {
            reportDataError(LABEL, "item", "a hidden pickup that names no prototype: " + _itemName);
            // Keeps the rule that a non-empty item name had a prototype behind it when it was
            // read.
            _itemName.clear();
        }
    }
}

void PickupComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId(), &PickupComponent::inflate); }
