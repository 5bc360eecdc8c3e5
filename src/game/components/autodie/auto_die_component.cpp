/*
 * Counts the time an entity has left and has the driver remove it when that runs out. The count
 * moves only through countDown or advance, and stands still while the component is inactive.
 */
#include "game/components/autodie/auto_die_component.hpp"

#include <cmath>

#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/component_registry.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

engine::RefPtr<AutoDieComponent> AutoDieComponent::create(float time, bool fadeOut) {
    return createPooled<AutoDieComponent>(time, fadeOut);
}

bool AutoDieComponent::init(float time, bool fadeOut) {
    // Compared with NaN or infinity, the test in advance would never come true.
    _time = std::isfinite(time) ? time : 0;
    _fadeOut = fadeOut;
    _elapsed = 0;
    return true;
}

engine::RefPtr<Quenda::Component> AutoDieComponent::inflate(const DataMap& record, const DataMap*) {
    const float time = ValueMapUtils::tryGetFloat("time", record, 0);
    // An endless one would never go; a typing slip should not leave entities behind for ever.
    if (!std::isfinite(time)) reportDataError("prototype autodie", "time", "not a number of seconds; 0 is used");
    return create(time, ValueMapUtils::tryGetBool("fadeOut", record, false));
}

void AutoDieComponent::registerKind() { ComponentRegistry::registerKind(KIND, classId(), &AutoDieComponent::inflate); }

bool AutoDieComponent::advance(float dt) {
    if (!isActive()) return false;
    _elapsed += dt;
    // A time of 0.5 with steps of 0.2 is up at the third call, at 0.6.
    return _time <= _elapsed;
}

bool AutoDieComponent::countDown(GameDriver& driver, Quenda::Entity* entity, float dt) {
    // An entity already deleted is passed over, so it is not handed to the driver again.
    AutoDieComponent* autoDie = entity && !entity->isDeleted() ? entity->getComponent<AutoDieComponent>() : nullptr;
    if (!autoDie || !autoDie->advance(dt)) return false;
    driver.removeEntity(entity, autoDie->isFadeOut());
    return true;
}
