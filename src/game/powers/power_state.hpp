#pragma once

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"

// A description of a power state: which value it changes, by how much, how, and for how long.
class PowerStateData : public engine::Ref {
public:
    PowerClass powerClass = PowerClass::None;
    float value = 0;
    bool additive = true;
    bool negative = false;
    float duration = 0;

    // From a record; the instance's "power_value" and "power_duration" win only when they are
    // floating-point numbers. Unknown class names read None; values that are not finite read 0.
    static engine::RefPtr<PowerStateData> create(const DataMap& record, const DataMap* instance = nullptr);
};

// A held power state: its description, how long it has run, and an identifier shared with no other
// live state (they are kept in identifier order).
class PowerState : public engine::Ref {
public:
    PowerState(PowerClass powerClass, float value, bool additive, bool negative, float duration);
    ~PowerState() override;
    PowerState(const PowerState&) = delete;
    PowerState& operator=(const PowerState&) = delete;

    unsigned getId() const { return _id; }

    PowerClass powerClass;
    float value;
    bool additive;
    bool negative;
    float duration;
    float elapsed = 0;

private:
    unsigned _id;
};
