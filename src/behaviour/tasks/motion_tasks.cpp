/*
 * Moves an entity by setting its Box2D body's velocity or giving it an impulse. Numbers are read
 * and clamped when a task is built, while the body, the hero and the node are looked up on each
 * run. Most tasks leave a frozen entity alone, but the patrol task stops it. The patrol task also
 * keeps state: its box is fixed around the place where it first runs.
 */
#include "behaviour/tasks/motion_tasks.hpp"

#include <box2d/b2_body.h>

#include <cmath>

#include "behaviour/behaviour_support.hpp"
#include "data/value_map_utils.hpp"
#include "engine/scene/node.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/render/render_component.hpp"
#include "quenda/entity.hpp"

using behaviour::clampData;
using Lirana::ValueMapUtils;

namespace {

constexpr float DEGREES = 57.29578f;
// Stands for "no limit" but is finite, so the body's position can still be added to it.
constexpr float FAR = 1e9f;

float number(const char* key, const DataMap& d, float def) {
    return clampData(ValueMapUtils::tryGetFloat(key, d, def));
}

// Also hands the body back through the reference, which may be null or disabled; use it only when
// the result is true.
bool movable(const Quenda::Entity& entity, b2Body*& body) {
    body = behaviour::bodyOf(entity);
    return body && body->IsEnabled() && !behaviour::isFrozen(entity);
}

// A bound of the patrol box: the instance's property when the entity has one, else the task's.
float bound(const Quenda::Entity* entity, const DataMap& d, const char* key, const char* instanceKey, float def) {
    const float own = ValueMapUtils::tryGetFloat(key, d, def);
    auto* data = entity ? entity->getComponent<DataComponent>() : nullptr;
    const float value = data ? ValueMapUtils::tryGetFloat(instanceKey, data->getInstanceProperties(), own) : own;
    // A value that is not finite falls back to the built-in default, not to the task's own number.
    return std::isfinite(value) ? value : def;
}

}  // namespace

AiMove::AiMove(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d), _velocity(number("vx", d, 0), number("vy", d, 0)) {}

void AiMove::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity)) return;
    behaviour::setVelocity(behaviour::bodyOf(entity), _velocity);
}

AiModifyVelocity::AiModifyVelocity(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d),
      _add(number("addX", d, 0), number("addY", d, 0)),
      _multiply(number("multiplyX", d, 1), number("multiplyY", d, 1)) {}

void AiModifyVelocity::act(Quenda::Entity& entity) {
    b2Body* body = nullptr;
    if (!movable(entity, body)) return;
    const b2Vec2& v = body->GetLinearVelocity();
    // Scales first, then adds: a speed of 4 with a multiplier of 0.5 and an addition of 1 becomes
    // 3. The defaults 1 and 0 leave an axis unchanged.
    behaviour::setVelocity(body, b2Vec2(v.x * _multiply.x + _add.x, v.y * _multiply.y + _add.y));
}

AiStayInRange::AiStayInRange(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d),
      _minX(bound(entity, d, "minX", "ai.range.minX", -FAR)),
      _minY(bound(entity, d, "minY", "ai.range.minY", -FAR)),
      _maxX(bound(entity, d, "maxX", "ai.range.maxX", FAR)),
      _maxY(bound(entity, d, "maxY", "ai.range.maxY", FAR)) {}

void AiStayInRange::act(Quenda::Entity& entity) {
    b2Body* body = behaviour::bodyOf(entity);
    if (!body) return;
    const b2Vec2 p = body->GetPosition();
    // The bounds are given relative to the starting point, which is known only once the task runs.
    // With minX -3 and a first position of x 10, the limit becomes 7. The flag stops later runs
    // from shifting the box again.
    if (!_relative) {
        _relative = true;
        _minX += p.x;
        _maxX += p.x;
        _minY += p.y;
        _maxY += p.y;
    }
    b2Vec2 v = body->GetLinearVelocity();
    // Turns only a body that is outside and still heading outwards. With a limit of 7, x 6.9 and a
    // speed of -2 it becomes 2; on the next run the body may still be outside but is left to
    // return. Testing the position alone would reverse it again and again.
    if ((v.x < 0 && p.x < _minX) || (v.x > 0 && p.x > _maxX)) {
        v.x = -v.x;
        if (RenderComponent* render = behaviour::renderOf(entity)) render->flipX();
    }
    if ((v.y < 0 && p.y < _minY) || (v.y > 0 && p.y > _maxY)) v.y = -v.y;
    if (behaviour::isFrozen(entity)) v.SetZero();
    behaviour::setVelocity(body, v);
}

AiJump::AiJump(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d), _impulse(number("impulse", d, 4)) {}

void AiJump::act(Quenda::Entity& entity) {
    b2Body* body = nullptr;
    if (!movable(entity, body)) return;
    // The impulse is purely vertical, and nothing here asks whether the body stands on ground, so
    // each run pushes again.
    behaviour::applyImpulse(body, b2Vec2(0, _impulse));
}

AiFollowCharacter::AiFollowCharacter(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d),
      _velocity(number("velocity", d, 1)),
      _rotating(ValueMapUtils::tryGetBool("rotatingImage", d, true)) {}

void AiFollowCharacter::act(Quenda::Entity& entity) {
    b2Body* body = nullptr;
    b2Body* hero = behaviour::heroBody();
    if (!hero || !movable(entity, body)) return;
    b2Vec2 u = hero->GetPosition() - body->GetPosition();
    const float length = u.Length();
    // Skipped when the two bodies practically coincide, to avoid dividing by zero; the velocity is
    // then almost zero.
    if (length >= b2_epsilon) u *= 1.0f / length;
    // For a hero 3 to the right and 4 up, the length is 5 and the direction (0.6, 0.8), so a
    // velocity of 2 gives (1.2, 1.6). A negative velocity moves away from the hero.
    const b2Vec2 v = _velocity * u;
    behaviour::setVelocity(body, v);
    engine::Node* node = behaviour::nodeOf(entity);
    // The angle is negated for the node: moving straight up, at 90 degrees, sets a rotation of
    // -90.
    if (_rotating && node) node->setRotation(-(std::atan2(v.y, v.x) * DEGREES));
}
