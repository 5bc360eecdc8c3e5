/*
 * Casts a ring of rays around each magnet's body, gathers the bodies they meet and sets their
 * velocity. process() empties _found and sets _own and _mask before the casts, because
 * ReportFixture() reads them while a ray runs and appends to the list; pull() goes through the
 * list after the last ray. The gathered pointers are not counted references, so they serve only
 * within that one process() call.
 */
#include "game/components/magnet/magnet_system.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>

#include "game/components/magnet/magnet_component.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"

MagnetSystem::MagnetSystem()
    : EntityProcessingSystem(
          Quenda::Aspect::getAspectForAll({MagnetComponent::classId(), PhysicsComponent::classId(), 0})) {}

void MagnetSystem::initialize() {
    _magnet = Quenda::ComponentMapper<MagnetComponent>(getWorld());
    _physics = Quenda::ComponentMapper<PhysicsComponent>(getWorld());
}

void MagnetSystem::process(Quenda::Entity* entity) {
    MagnetComponent* magnet = _magnet.get(entity);
    PhysicsComponent* physics = _physics.get(entity);
    if (!magnet || !physics || !magnet->isActive() || !physics->isActive()) return;
    // The reach may come from code (the hero's power) as well as data.
    const float distance = std::min(magnet->getDistance(), MAX_DISTANCE);
    // The negated test also stops a NaN distance, which std::min passes through and a plain "less
    // than" would let by.
    if (!(distance >= MIN_DISTANCE)) return;
    b2Body* body = physics->getBody();
    PhysicsWorld* world = body ? PhysicsWorld::of(body->GetWorld()) : nullptr;
    if (!world) return;

    const b2Vec2 at = body->GetPosition();
    _found.clear();
    _own = body;
    _mask = magnet->getMask();
    for (int i = 0; i < RAYS; ++i) {
        // Steps of pi/6, or 30 degrees, close the circle in 12 rays: ray 0 points to -x, ray 3 to
        // +y. The 6 is half of RAYS, so the two must change together.
        const float angle = float(i) * b2_pi / 6;
        world->rayCast(this, at, at + b2Vec2(-std::cos(angle) * distance, std::sin(angle) * distance));
    }
    _own = nullptr;
    const float force = magnet->getForce();
    pull(at, distance, std::isfinite(force) ? std::clamp(force, -MAX_FORCE, MAX_FORCE) : 0.0f);
}

float MagnetSystem::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) {
    b2Body* body = fixture->GetBody();
    // The magnet's own body would be sent nowhere and stop.
    if (body != _own && (fixture->GetFilterData().categoryBits & _mask) != 0 &&
        std::find(_found.begin(), _found.end(), body) == _found.end())
        _found.push_back(body);
    return 1;  // the whole ray: every body along it counts
}

void MagnetSystem::pull(const b2Vec2& at, float distance, float force) {
    for (b2Body* body : _found) {
        if (body->GetType() != b2_dynamicBody) continue;
        b2Vec2 d = at - body->GetPosition();
        // A ray can touch the near edge of a large body whose position is still out of reach; such
        // a body is left alone.
        if (d.Length() > distance) continue;
        if (d.Length() >= b2_epsilon) d *= 1.0f / d.Length();
        // This replaces the body's velocity instead of adding to it: with a force of 5 and a body
        // 2 m to the right, d becomes (-1, 0) and the velocity (-5, 0).
        body->SetLinearVelocity(force * d);
    }
}
