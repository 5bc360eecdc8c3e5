#pragma once

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "quenda/component.hpp"

// A spot the hero passes: what it does (its class), whether only the first time, its class-specific
// parameters, and for class Execute the command record it runs.
class CheckPointComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(CheckPointComponent)
public:
    static constexpr const char* KIND = "checkpoint";

    // Class None becomes Revive; once, not activated.
    static engine::RefPtr<CheckPointComponent> create(CheckPointClass checkPointClass = CheckPointClass::Revive);
    bool init(CheckPointClass checkPointClass);
    void onIntoPool() override;

    // From the prototype's "checkpoint" record; "checkpoint_"-prefixed instance keys win.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    static void registerKind();

    CheckPointClass getCheckPointClass() const { return _class; }
    int getDirection() const { return _direction; }
    // Fires only the first time.
    bool isOnce() const { return _once; }
    const DataValue& getData() const { return _data; }
    // Class Execute: the command record to run; empty otherwise.
    const DataMap& getCommand() const { return _command; }

    bool isActivated() const { return _activated; }
    void setActivated(bool activated) { _activated = activated; }

private:
    friend class Quenda::Component;
    CheckPointComponent() = default;

    CheckPointClass _class = CheckPointClass::Revive;
    int _direction = 0;
    bool _once = true;
    DataValue _data;
    DataMap _command;
    bool _activated = false;
};
