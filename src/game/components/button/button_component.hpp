#pragma once

#include <string>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// A button the hero presses by standing on it: what it does (its class), on which named entity,
// with which class-specific value, and the images of its two positions.
class ButtonComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(ButtonComponent)
public:
    static constexpr const char* KIND = "button";

    static engine::RefPtr<ButtonComponent> create(ButtonClass buttonClass = ButtonClass::Activate);
    bool init(ButtonClass buttonClass);
    void onIntoPool() override;

    // From the prototype's "button" record; "button_"-prefixed instance keys win.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    ButtonClass getButtonClass() const { return _class; }
    const std::string& getTarget() const { return _target; }
    const DataValue& getValue() const { return _value; }
    const std::string& getNormalImage() const { return _normalImage; }
    const std::string& getPressedImage() const { return _pressedImage; }
    // Stays pressed once released.
    bool isPersistent() const { return _persistent; }

    // One-shot classes act only while not done.
    bool isDone() const { return _done; }
    void setDone(bool done) { _done = done; }

private:
    friend class Quenda::Component;
    ButtonComponent() = default;

    ButtonClass _class = ButtonClass::Activate;
    std::string _target;
    DataValue _value;
    std::string _normalImage;
    std::string _pressedImage;
    bool _persistent = false;
    bool _done = false;
};
