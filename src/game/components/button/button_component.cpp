/*
 * Holds what a button is set up to do, read from its prototype record and the instance's
 * overrides; the pressing itself is done by whoever reads it. Since init resets the fields,
 * inflate creates the component first and fills it afterwards.
 */
#include "game/components/button/button_component.hpp"

#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/override_key.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

engine::RefPtr<ButtonComponent> ButtonComponent::create(ButtonClass buttonClass) {
    return createPooled<ButtonComponent>(buttonClass);
}

bool ButtonComponent::init(ButtonClass buttonClass) {
    _class = buttonClass;
    _target.clear();
    _value = DataValue::Null;
    _normalImage.clear();
    _pressedImage.clear();
    _persistent = _done = false;
    return true;
}

// Lets go of the value, which may be a whole map, while the component lies idle; the strings wait
// for init.
void ButtonComponent::onIntoPool() { _value = DataValue::Null; }

engine::RefPtr<Quenda::Component> ButtonComponent::inflate(const DataMap& record, const DataMap* instance) {
    // Instance keys use underscores where the record uses hyphens: "img-normal" in the record is
    // overridden by "button_img_normal".
    auto key = [](const char* field) { return overrideKey({KIND, field}); };
    const std::string className = ValueMapUtils::tryGetString("class", record, key("class"), instance, "");
    engine::RefPtr<ButtonComponent> c = create(DataIndexManager::getInstance().getClass<ButtonClass>(className));
    if (!c) return nullptr;
    c->_target = ValueMapUtils::tryGetString("target", record, key("target"), instance, "");
    c->_value = DataIndexManager::getValueOrMap("value", record, key("value"), instance, DataValue::Null);
    c->_normalImage = ValueMapUtils::tryGetString("img-normal", record, key("img_normal"), instance, "");
    c->_pressedImage = ValueMapUtils::tryGetString("img-pressed", record, key("img_pressed"), instance, "");
    c->_persistent = ValueMapUtils::tryGetBool("persistent", record, key("persistent"), instance, false);
    return c;
}

void ButtonComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId(), &ButtonComponent::inflate); }
