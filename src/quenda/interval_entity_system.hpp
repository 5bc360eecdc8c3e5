#pragma once

#include "quenda/entity_system.hpp"

namespace Quenda {

// Runs when the accumulated world delta reaches its interval (seconds).
class IntervalEntitySystem : public EntitySystem {
public:
    IntervalEntitySystem(const Aspect& aspect, float interval) : EntitySystem(aspect), _interval(interval) {}

    bool checkProcessing() override;
    float getInterval() const { return _interval; }

private:
    float _interval;
    float _accumulator = 0;
};

}  // namespace Quenda
