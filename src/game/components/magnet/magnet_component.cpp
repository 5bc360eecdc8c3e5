/*
 * Builds a magnet from its prototype record alone; the map object's properties are not read.
 * inflate() checks force and distance before create(), while init() and the setters store what
 * they are given, so code that uses the values has to bound them itself, as MagnetSystem does.
 */
#include "game/components/magnet/magnet_component.hpp"

#include <cmath>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

const std::string LABEL = "prototype magnet";
// Beyond these the magnet's rays and speeds would make no sense in a level (and could reach Box2D
// as infinities).
constexpr float MAX_FORCE = 1000.0f;
constexpr float MAX_DISTANCE = 1000.0f;

// A bad value becomes 0 and not the nearest limit: a force of 1500 reads 0, not 1000. NaN and the
// infinities take the same way out.
float checked(float value, float low, float high, const char* field) {
    if (std::isfinite(value) && value >= low && value <= high) return value;
    reportDataError(LABEL, field, "out of range; 0 is used");
    return 0;
}

}  // namespace

engine::RefPtr<MagnetComponent> MagnetComponent::create(float force, float distance, int mask) {
    return createPooled<MagnetComponent>(force, distance, mask);
}

bool MagnetComponent::init(float force, float distance, int mask) {
    _force = force;
    _distance = distance;
    _mask = mask;
    return true;
}

engine::RefPtr<Quenda::Component> MagnetComponent::inflate(const DataMap& record, const DataMap*) {
    // The range reaches below zero because a negative force has a meaning: MagnetSystem then sends
    // the bodies away from the magnet.
    const float force = checked(ValueMapUtils::tryGetFloat("force", record, 0), -MAX_FORCE, MAX_FORCE, "force");
    const float distance = checked(ValueMapUtils::tryGetFloat("distance", record, 0), 0, MAX_DISTANCE, "distance");
    const int mask = DataIndexManager::getInstance().parseEnumBitSet<PhysicsBit>(
        ValueMapUtils::tryGetString("maskBits", record, ""));
    return create(force, distance, mask);
}

void MagnetComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId(), &MagnetComponent::inflate); }
