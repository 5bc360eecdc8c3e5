#pragma once

#include <array>
#include <map>

#include "game/powers/power_state.hpp"
#include "quenda/component.hpp"

// The hero's numeric modifiers: power states that add to or multiply a base value for a while.
// The accumulated value of a class is cached until a state of that class comes or goes.
class PowerComponent : public Quenda::Component {
    QUENDA_CLASS_NAME(PowerComponent)
public:
    static constexpr const char* KIND = "power";
    // Values closer than this are the same power when merging.
    static constexpr float MERGE_EPSILON = 1.1920929e-7f;

    static engine::RefPtr<PowerComponent> create();
    bool init();
    void onIntoPool() override;
    // Made by the game driver for the hero; no prototype declares it.
    static void registerKind();

    // With `merge`, a held state of the same class, mode and value grows by `duration` instead.
    PowerState* addState(PowerClass powerClass, float value, bool additive, bool negative, float duration, bool merge);
    PowerState* addState(const PowerStateData& data, bool merge);
    // Ignores a state this component does not hold.
    void removeState(PowerState* state);
    // base × (product of multipliers) + (sum of additions); while clean the cached value is answered,
    // whatever `base` is.
    float getAccumulatedValue(PowerClass powerClass, float base);

    // One frame of the timing system: every state ages by dt; those whose time is up go.
    void advance(float dt);

    size_t getStateCount() const { return _states.size(); }
    int getClassCount(PowerClass powerClass) const { return slot(powerClass).count; }
    const std::map<unsigned, engine::RefPtr<PowerState>>& getStates() const { return _states; }

private:
    friend class Quenda::Component;
    PowerComponent() = default;

    struct ClassSlot {
        bool dirty = true;
        float cached = 0;
        int count = 0;
    };
    static constexpr size_t CLASS_COUNT = 4;
    ClassSlot& slot(PowerClass c);
    const ClassSlot& slot(PowerClass c) const;
    void clear();

    std::map<unsigned, engine::RefPtr<PowerState>> _states;
    std::array<ClassSlot, CLASS_COUNT> _classes{};
};
