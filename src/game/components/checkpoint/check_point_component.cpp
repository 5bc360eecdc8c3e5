/*
 * Holds a checkpoint's settings and whether it has been activated; acting on them is left to its
 * readers. The class is settled in init, and inflate then fills in the rest, reading a command
 * only for class Execute.
 */
#include "game/components/checkpoint/check_point_component.hpp"

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/override_key.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

engine::RefPtr<CheckPointComponent> CheckPointComponent::create(CheckPointClass checkPointClass) {
    return createPooled<CheckPointComponent>(checkPointClass);
}

bool CheckPointComponent::init(CheckPointClass checkPointClass) {
    _class = checkPointClass == CheckPointClass::None ? CheckPointClass::Revive : checkPointClass;
    _direction = 0;
    _once = true;
    _data = DataValue::Null;
    _command.clear();
    // Cleared here so that a pooled component does not carry over an earlier activation.
    _activated = false;
    return true;
}

// Frees the two fields that can hold whole maps; the plain ones are reset by init.
void CheckPointComponent::onIntoPool() {
    _data = DataValue::Null;
    _command.clear();
}

engine::RefPtr<Quenda::Component> CheckPointComponent::inflate(const DataMap& record, const DataMap* instance) {
    auto key = [](const char* field) { return overrideKey({KIND, field}); };
    const std::string className = ValueMapUtils::tryGetString("class", record, key("class"), instance, "");
    engine::RefPtr<CheckPointComponent> c =
        create(DataIndexManager::getInstance().getClass<CheckPointClass>(className));
    if (!c) return nullptr;
    c->_direction = ValueMapUtils::tryGetInt("direction", record, key("direction"), instance, 0);
    c->_once = ValueMapUtils::tryGetBool("once", record, key("once"), instance, true);
    c->_data = DataIndexManager::getValueOrMap("data", record, key("data"), instance, DataValue::Null);
    // Tests the stored class, after init has turned None into Revive. Other classes leave here
    // with the command still empty.
    if (c->_class != CheckPointClass::Execute) return c;
    const DataValue command =
        DataIndexManager::getValueOrMap("command", record, key("command"), instance, DataValue::Null);
    if (command.isMap()) {
        c->_command = command.asValueMap();
    } else {
        // The component is still returned, so readers of an Execute checkpoint must expect an
        // empty command.
        reportDataError("prototype checkpoint", "command", "an Execute checkpoint without a command record");
    }
    return c;
}

void CheckPointComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &CheckPointComponent::inflate);
}
