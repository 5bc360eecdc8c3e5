/*
 * Lookups and guarded body operations shared by tasks and conditions. The lookups go to the
 * entity's components or to the running level at each call and pass null or false on when a link
 * is missing, so callers need only test the result. The setters and castRay cut or refuse values
 * before Box2D sees them, and the two ray callbacks record only whether something was met.
 */
#include "behaviour/behaviour_support.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>

#include "behaviour/ai_component.hpp"
#include "data/data_enums.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"

namespace behaviour {

float clampData(float value) {
    // Tested first because std::clamp would let NaN through. Infinity reads as 0, whereas 2500 is
    // cut to 1000 and -2500 to -1000.
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(value, -DATA_LIMIT, DATA_LIMIT);
}

b2Vec2 clampData(const b2Vec2& value) { return b2Vec2(clampData(value.x), clampData(value.y)); }

b2Body* bodyOf(const Quenda::Entity& entity) {
    auto* physics = entity.getComponent<PhysicsComponent>();
    return physics ? physics->getBody() : nullptr;
}

RenderComponent* renderOf(const Quenda::Entity& entity) { return entity.getComponent<RenderComponent>(); }

engine::Node* nodeOf(const Quenda::Entity& entity) {
    RenderComponent* render = renderOf(entity);
    return render ? render->getNode() : nullptr;
}

AiComponent* aiOf(const Quenda::Entity& entity) { return entity.getComponent<AiComponent>(); }

bool isFrozen(const Quenda::Entity& entity) {
    AiComponent* ai = aiOf(entity);
    return ai && ai->isFrozen();
}

bool isFlipped(const Quenda::Entity& entity) {
    RenderComponent* render = renderOf(entity);
    return render && render->isFlippedX();
}

float sideOf(const Quenda::Entity& entity) { return isFlipped(entity) ? -1.0f : 1.0f; }

b2Fixture* monsterFixture(const b2Body* body) {
    if (!body) return nullptr;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
        if (getFixtureTag(f) == static_cast<int>(PhysicsTag::Monster)) return const_cast<b2Fixture*>(f);
    return nullptr;
}

GameDriver* levelDriver() {
    GameDriver* driver = GameDriver::peekInstance();
    // A driver that exists but is not yet prepared counts as no level.
    return driver && driver->isPrepared() ? driver : nullptr;
}

b2Body* heroBody() {
    GameDriver* driver = levelDriver();
    return driver ? driver->getHeroBody() : nullptr;
}

bool heroHas(const char* key) {
    GameDriver* driver = levelDriver();
    Quenda::Entity* hero = driver ? driver->getHero() : nullptr;
    auto* data = hero ? hero->getComponent<DataComponent>() : nullptr;
    return data && data->get(key).asBool();
}

void setVelocity(b2Body* body, const b2Vec2& velocity) {
    // Kinematic bodies pass here because a velocity moves them; applyImpulse takes only dynamic
    // ones, as impulses have no effect on the others.
    if (!body || body->GetType() == b2_staticBody) return;
    body->SetLinearVelocity(clampData(velocity));
}

void applyImpulse(b2Body* body, const b2Vec2& impulse) {
    if (!body || body->GetType() != b2_dynamicBody) return;
    body->ApplyLinearImpulseToCenter(clampData(impulse), true);
}

bool castRay(const b2Body* body, b2RayCastCallback& callback, const b2Vec2& from, const b2Vec2& to) {
    if (!body || !from.IsValid() || !to.IsValid()) return false;
    const float length = (to - from).LengthSquared();
    // Written as a negation so that NaN fails too. Finite end points can still give an infinite
    // square: a difference of 1e20 squares beyond the range of float.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    const b2World* world = body->GetWorld();
    // A world that has a wrapper is cast through it; a bare Box2D world is asked directly.
    if (PhysicsWorld* wrapper = PhysicsWorld::of(world)) {
        wrapper->rayCast(&callback, from, to);
    } else {
        world->RayCast(&callback, from, to);
    }
    return true;
}

float TagRay::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) {
    // To Box2D, -1 means ignore this fixture and go on, and 0 means end the cast.
    if (getFixtureTag(fixture) != _tag) return -1.0f;
    _found = true;
    return 0.0f;
}

float ObstacleRay::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) {
    if (fixture->IsSensor() || fixture->GetBody() == _caster) return -1.0f;
    const int tag = getFixtureTag(fixture);
    if (tag == static_cast<int>(PhysicsTag::CharacterBody) || tag == static_cast<int>(PhysicsTag::CharacterArm) ||
        tag == static_cast<int>(PhysicsTag::CharacterFoot))
        return -1.0f;
    // Box2D does not report fixtures in order of distance, so a hit says that something is in the
    // way, not that it is the nearest.
    _hit = true;
    return 0.0f;
}

}  // namespace behaviour
