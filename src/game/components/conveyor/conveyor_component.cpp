#include "game/components/conveyor/conveyor_component.hpp"

#include <cmath>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/override_key.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {
// Far beyond any level's speeds; a larger one would throw the hero out of the world in a frame.
constexpr float MAX_SPEED = 100.0f;
}  // namespace

engine::RefPtr<ConveyorComponent> ConveyorComponent::create(float speed, std::set<PhysicsTag> tags) {
    return createPooled<ConveyorComponent>(speed, std::move(tags));
}

bool ConveyorComponent::init(float speed, std::set<PhysicsTag> tags) {
    _speed = speed;
    _tags = std::move(tags);
    return true;
}

engine::RefPtr<Quenda::Component> ConveyorComponent::inflate(const DataMap& record, const DataMap* instance) {
    auto key = [](const char* field) { return overrideKey({KIND, field}); };
    float velocity = ValueMapUtils::tryGetFloat("velocity", record, key("velocity"), instance, 0);
    // The speed ends up in the hero body's velocity, which Box2D must never see as NaN.
    if (!std::isfinite(velocity) || std::fabs(velocity) > MAX_SPEED) {
        reportDataError("prototype conveyor", "velocity", "not a usable speed; 0 is used");
        velocity = 0;
    }
    std::set<PhysicsTag> tags;
    DataIndexManager::getInstance().readEnumValueSet<PhysicsTag>(
        ValueMapUtils::tryGetString("tags", record, key("tags"), instance, ""), tags);
    // Unknown names read as None, which no fixture carries.
    tags.erase(PhysicsTag::None);
    return create(velocity, std::move(tags));
}

void ConveyorComponent::registerKind() {
    ComponentRegistry::registerKind(KIND, classId(), &ConveyorComponent::inflate);
}
