/*
 * Gates a system on accumulated world time, passing at most once per check.
 */
#include "quenda/interval_entity_system.hpp"

#include "quenda/world.hpp"

namespace Quenda {

bool IntervalEntitySystem::checkProcessing() {
    _accumulator += getWorld() ? getWorld()->getDelta() : 0.0f;
    if (_accumulator >= _interval) {
        // The excess carries over: 0.6 against an interval of 0.5 leaves 0.1.
        _accumulator -= _interval;
        return true;
    }
    return false;
}

}  // namespace Quenda
