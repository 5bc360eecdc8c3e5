/*
 * Holds the settings and the state of a platform with two bounds, and checks numbers as they come
 * in. inflate() decides only the orientation and the size; init() zeroes the speeds, pauses, first
 * delay and bounds, which then wait for their setters. countFirstDelay() is the step that works
 * with time: it is fed the elapsed time and tells whether the first wait is over.
 */
#include "game/components/mover/mover_component.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "game/physics/physics_units.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

const std::string LABEL = "prototype mover";
// No level is wider; a larger platform could only come from a typing slip.
constexpr float MAX_SIZE = 1000.0f;

float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// One side of the platform in metres: the record's value, or the map object's pixels when negative.
float readSide(const char* key, const DataMap& record, const DataMap* instance) {
    float side = ValueMapUtils::tryGetFloat(key, record, 1);
    // A missing object or key falls back to PTM_RATIO pixels, which is 1 m after the division; an
    // object three times PTM_RATIO wide gives 3. A negative size on the object itself is caught by
    // the next check.
    if (side < 0) side = (instance ? ValueMapUtils::tryGetFloat(key, *instance, PTM_RATIO) : PTM_RATIO) / PTM_RATIO;
    if (!std::isfinite(side) || side < 0 || side > MAX_SIZE) {
        reportDataError(LABEL, key, "not a usable size; 1 is used");
        return 1;
    }
    return side;
}

}  // namespace

engine::RefPtr<MoverComponent> MoverComponent::create(Orientation orientation, const engine::Size& size) {
    return createPooled<MoverComponent>(orientation, size);
}

bool MoverComponent::init(Orientation orientation, const engine::Size& size) {
    _orientation = orientation;
    _size = size;
    _forwardSpeed = _backwardSpeed = 0;
    _pauseAtMax = _pauseAtMin = 0;
    _firstDelay = 0;
    _minBound = _maxBound = 0;
    _timer = -1;
    _phase = Phase::Moving;
    return true;
}

engine::RefPtr<Quenda::Component> MoverComponent::inflate(const DataMap& record, const DataMap* instance) {
    const bool vertical = ValueMapUtils::tryGetBool("vertical", record, false);
    const engine::Size size(readSide("width", record, instance), readSide("height", record, instance));
    return create(vertical ? Orientation::Vertical : Orientation::Horizontal, size);
}

void MoverComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId(), &MoverComponent::inflate); }

// A negative speed becomes 0 and does not reverse the platform.
void MoverComponent::setForwardSpeed(float speed) { _forwardSpeed = std::clamp(finiteOr(speed, 0), 0.0f, MAX_SPEED); }

void MoverComponent::setBackwardSpeed(float speed) { _backwardSpeed = std::clamp(finiteOr(speed, 0), 0.0f, MAX_SPEED); }

// Unlike the speeds, a pause has no limits here: a negative one is kept as given.
void MoverComponent::setPauseAtMax(float seconds) { _pauseAtMax = finiteOr(seconds, 0); }

void MoverComponent::setPauseAtMin(float seconds) { _pauseAtMin = finiteOr(seconds, 0); }

void MoverComponent::setFirstDelay(float seconds) { _firstDelay = finiteOr(seconds, 0); }

void MoverComponent::setBounds(float minBound, float maxBound) {
    minBound = finiteOr(minBound, 0);
    // Uses the minimum already cleaned above, so an unusable maximum shrinks the range to one
    // point: (4, NaN) gives 4 and 4. Swapped bounds are then put in order: (5, 2) is stored as 2
    // and 5.
    maxBound = finiteOr(maxBound, minBound);
    _minBound = std::min(minBound, maxBound);
    _maxBound = std::max(minBound, maxBound);
}

// A delay of zero or less is over at once. The call whose dt carries the timer to the delay still
// answers false; the next one zeroes the timer, sets the delay to -1 so that later calls return on
// the first line, and answers true.
bool MoverComponent::countFirstDelay(float dt) {
    if (!(_firstDelay > 0)) return true;
    if (_timer < _firstDelay) {
        _timer += dt;
        return false;
    }
    _timer = 0;
    _firstDelay = -1;
    return true;
}
