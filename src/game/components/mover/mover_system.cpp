#include "game/components/mover/mover_system.hpp"

#include <algorithm>

#include "game/components/mover/mover_component.hpp"
#include "game/physics/physics_component.hpp"

using Phase = MoverComponent::Phase;

namespace {

// At one end: arriving (or still moving outward, which would carry it away) stops it for the pause;
// once the pause is over it leaves at `leave`.
float atEnd(MoverComponent& mover, float v, float dt, float pause, float leave, bool outward) {
    if (mover.getPhase() == Phase::Moving || (mover.getPhase() == Phase::Leaving && outward)) {
        mover.setTimer(0);
        mover.setPhase(Phase::Pausing);
        return 0;
    }
    if (mover.getPhase() == Phase::Pausing) {
        mover.setTimer(mover.getTimer() + dt);
        if (mover.getTimer() < pause) return v;
        mover.setTimer(0);
        mover.setPhase(Phase::Leaving);
        return leave;
    }
    return v;
}

}  // namespace

MoverSystem::MoverSystem()
    : EntityProcessingSystem(
          Quenda::Aspect::getAspectForAll({MoverComponent::classId(), PhysicsComponent::classId(), 0})) {}

void MoverSystem::initialize() {
    _mover = Quenda::ComponentMapper<MoverComponent>(getWorld());
    _physics = Quenda::ComponentMapper<PhysicsComponent>(getWorld());
}

void MoverSystem::begin() { _delta = getWorld()->getDelta(); }

void MoverSystem::process(Quenda::Entity* entity) {
    MoverComponent* mover = _mover.get(entity);
    PhysicsComponent* physics = _physics.get(entity);
    if (!mover || !physics || !mover->countFirstDelay(_delta) || !physics->isActive()) return;
    b2Body* body = physics->getBody();
    if (!body || body->GetType() == b2_staticBody) return;

    const bool horizontal = mover->isHorizontal();
    const b2Vec2 position = body->GetPosition();
    b2Vec2 velocity = body->GetLinearVelocity();
    const float lower = (horizontal ? position.x : position.y) - mover->getExtent() / 2;
    float& along = horizontal ? velocity.x : velocity.y;
    if (!mover->isActive()) {
        // Switched off (a button): the platform stops where it is rather than drift on at its last speed.
        along = 0;
    } else {
        along = std::clamp(nextVelocity(*mover, lower, along, _delta), -MoverComponent::MAX_SPEED,
                           MoverComponent::MAX_SPEED);
    }
    // Box2D wakes a body given a non-zero velocity.
    body->SetLinearVelocity(velocity);
}

float MoverSystem::nextVelocity(MoverComponent& mover, float lower, float v, float dt) {
    const float upper = lower + mover.getExtent();
    const float minBound = mover.getMinBound(), maxBound = mover.getMaxBound();
    // A range no longer than the platform touches both ends: the direction of travel picks the end.
    const bool atMax = upper >= maxBound && (lower > minBound || v > 0);
    const bool atMin = !atMax && lower <= minBound;
    if (atMax) return atEnd(mover, v, dt, mover.getPauseAtMax(), -mover.getBackwardSpeed(), v > 0);
    if (atMin) return atEnd(mover, v, dt, mover.getPauseAtMin(), mover.getForwardSpeed(), v < 0);
    if (v == 0) return mover.getForwardSpeed();
    mover.setPhase(Phase::Moving);
    return v;
}
