/*
 * Keeps a drift speed that is finite and within limits whichever way it arrives. init() goes
 * through setVelocity(), which bounds both axes, so values from code need no check of their own.
 * readSpeed() bounds the record's values earlier in order to report them under their key.
 */
#include "game/components/move/move_component.hpp"

#include <algorithm>
#include <cmath>

#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

// The finite test has to come first, because std::clamp would let NaN through. It also means that
// 1500 becomes 1000 but infinity becomes 0.
float checkedSpeed(float v) {
    return std::isfinite(v) ? std::clamp(v, -MoveComponent::MAX_SPEED, MoveComponent::MAX_SPEED) : 0;
}

float readSpeed(const char* key, const DataMap& record) {
    const float v = ValueMapUtils::tryGetFloat(key, record, 0);
    if (!std::isfinite(v) || std::fabs(v) > MoveComponent::MAX_SPEED)
        reportDataError("prototype move", key, "not a usable speed; clamped");
    return checkedSpeed(v);
}

}  // namespace

engine::RefPtr<MoveComponent> MoveComponent::create(float vx, float vy) { return createPooled<MoveComponent>(vx, vy); }

bool MoveComponent::init(float vx, float vy) {
    setVelocity(vx, vy);
    return true;
}

void MoveComponent::setVelocity(float vx, float vy) {
    _vx = checkedSpeed(vx);
    _vy = checkedSpeed(vy);
}

engine::RefPtr<Quenda::Component> MoveComponent::inflate(const DataMap& record, const DataMap*) {
    return create(readSpeed("vx", record), readSpeed("vy", record));
}

void MoveComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId(), &MoveComponent::inflate); }
