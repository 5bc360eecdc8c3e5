/*
 * Keeps timed modifiers in a map by id, next to one slot per power class with a count and a cached
 * result. Adding or removing a state marks its slot dirty, and the next getAccumulatedValue works
 * the result out again. Expiry in advance goes through removeState, so map, counts and cache stay
 * in step.
 */
#include "game/powers/power_component.hpp"

#include <cmath>
#include <vector>

#include "game/factory/component_registry.hpp"
#include "quenda/entity.hpp"

engine::RefPtr<PowerComponent> PowerComponent::create() { return createPooled<PowerComponent>(); }

bool PowerComponent::init() {
    clear();
    return true;
}

void PowerComponent::onIntoPool() { clear(); }

void PowerComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId()); }

void PowerComponent::clear() {
    _states.clear();
    // Fresh slots start dirty, so a reused component cannot answer a value cached in its earlier
    // life.
    _classes.fill(ClassSlot{});
}

PowerComponent::ClassSlot& PowerComponent::slot(PowerClass c) {
    const auto i = static_cast<size_t>(c);
    // A class outside the enumeration counts as None.
    return _classes[i < CLASS_COUNT ? i : 0];
}

const PowerComponent::ClassSlot& PowerComponent::slot(PowerClass c) const {
    const auto i = static_cast<size_t>(c);
    return _classes[i < CLASS_COUNT ? i : 0];
}

PowerState* PowerComponent::addState(PowerClass powerClass, float value, bool additive, bool negative, float duration,
                                     bool merge) {
    if (merge) {
        for (auto& [id, state] : _states) {
            if (state->powerClass == powerClass && state->additive == additive &&
                std::fabs(state->value - value) < MERGE_EPSILON) {
                // Elapsed time stays: duration 5 with 3 elapsed, merged with 5 more, has 7 left.
                // The value is unchanged, so the cache stays valid.
                state->duration += duration;
                return state.get();
            }
        }
    }
    auto state = engine::makeRef<PowerState>(powerClass, value, additive, negative, duration);
    PowerState* raw = state.get();
    _states[raw->getId()] = std::move(state);
    ClassSlot& s = slot(powerClass);
    s.dirty = true;
    ++s.count;
    return raw;
}

PowerState* PowerComponent::addState(const PowerStateData& d, bool merge) {
    return addState(d.powerClass, d.value, d.additive, d.negative, d.duration, merge);
}

void PowerComponent::removeState(PowerState* state) {
    if (!state) return;
    auto it = _states.find(state->getId());
    // The id alone is not enough; it must be the very same object.
    if (it == _states.end() || it->second.get() != state) return;
    // Read the class before the erase, which may release the state.
    ClassSlot& s = slot(state->powerClass);
    s.dirty = true;
    if (s.count > 0) --s.count;
    _states.erase(it);
}

float PowerComponent::getAccumulatedValue(PowerClass powerClass, float base) {
    ClassSlot& s = slot(powerClass);
    if (!s.dirty) return s.cached;
    // Base 10 with a multiplier of 1.5 and an addition of 2 gives 17.
    float x = base;
    // Multipliers first, so additions are never scaled.
    for (const auto& [id, state] : _states)
        if (state->powerClass == powerClass && !state->additive) x *= state->value;
    for (const auto& [id, state] : _states)
        if (state->powerClass == powerClass && state->additive) x += state->value;
    s.cached = x;
    s.dirty = false;
    return x;
}

void PowerComponent::advance(float dt) {
    std::vector<PowerState*> expired;
    for (auto& [id, state] : _states) {
        state->elapsed += dt;
        if (state->duration <= state->elapsed) expired.push_back(state.get());
    }
    // Removal waits until the loop is over, because erasing the current map entry would invalidate
    // its iterator.
    for (PowerState* state : expired) removeState(state);
}
