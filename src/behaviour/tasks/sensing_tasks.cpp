/*
 * Drives three behaviours from what surrounds the body: walking with turns at gaps and obstacles,
 * punching along a ray, and touching a hero who is near. The constructors read the settings once
 * from the data; act() then leaves early when the entity is frozen or a body or driver it needs is
 * missing. The way the entity faces decides where the rays and the sight check point. Walking ends
 * in a new velocity and perhaps a flipped image, while the other two end in a call to the level's
 * GameDriver.
 */
#include "behaviour/tasks/sensing_tasks.hpp"

#include <box2d/b2_body.h>

#include <algorithm>

#include "behaviour/behaviour_support.hpp"
#include "data/data_enums.hpp"
#include "data/value_map_utils.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "quenda/entity.hpp"

using behaviour::clampData;
using Lirana::ValueMapUtils;

namespace {

// Numbers that place a ray or set a speed or force go through here, so they are cut before they
// reach the physics. The distance of AiPoisonCharacter is not, as it is only compared.
float number(const char* key, const DataMap& d, float def) {
    return clampData(ValueMapUtils::tryGetFloat(key, d, def));
}

constexpr int HERO_BODY = static_cast<int>(PhysicsTag::CharacterBody);

}  // namespace

AiAvoidObstacles::AiAvoidObstacles(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d),
      _width(number("width", d, 1)),
      _height(number("height", d, 1)),
      _speed(number("speed", d, 1)),
      _footSensing(ValueMapUtils::tryGetBool("footSensing", d, true)),
      _faceSensing(ValueMapUtils::tryGetBool("faceSensing", d, true)),
      _footDistance(number("footSensingDistance", d, 1)),
      _footDepth(number("footSensingDepth", d, 1)),
      _faceDistance(number("faceSensingDistance", d, 1)),
      _faceRays(std::clamp(ValueMapUtils::tryGetInt("faceSensingRays", d, 1), 0, MAX_FACE_RAYS)) {}

void AiAvoidObstacles::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity)) return;
    b2Body* body = behaviour::bodyOf(entity);
    if (!body || !body->IsEnabled() || !behaviour::monsterFixture(body)) return;
    const float side = behaviour::sideOf(entity);
    // The vertical speed is kept, so a fall or a jump goes on while the task steers sideways.
    b2Vec2 velocity(side * _speed, body->GetLinearVelocity().y);
    // The face rays are cast only when the foot ray has not already asked for a turn.
    const bool turn = (_footSensing && !groundAhead(*body, side)) || (_faceSensing && obstacleAhead(*body, side));
    if (turn) {
        velocity.x = -velocity.x;
        // The image has to turn together with the velocity, because the next run takes its side
        // from the entity again.
        if (RenderComponent* render = behaviour::renderOf(entity)) render->flipX();
    }
    behaviour::setVelocity(body, velocity);
}

bool AiAvoidObstacles::groundAhead(const b2Body& body, float side) const {
    const b2Vec2 c = body.GetWorldCenter();
    // With distance, depth, width and height all 1, the ray stands 1.5 ahead of the centre and
    // reaches 1.5 below it.
    const float x = c.x + side * (_footDistance + _width / 2);
    behaviour::TagRay ray(static_cast<int>(PhysicsTag::Ground));
    if (!behaviour::castRay(&body, ray, b2Vec2(x, c.y), b2Vec2(x, c.y - (_footDepth + _height / 2)))) return true;
    return ray.found();
}

bool AiAvoidObstacles::obstacleAhead(const b2Body& body, float side) const {
    const b2Vec2 c = body.GetWorldCenter();
    const float x = c.x + side * (_faceDistance + _width / 2);
    for (int i = 1; i <= _faceRays; ++i) {
        behaviour::ObstacleRay ray(&body);
        // Spreads the ray ends evenly over the height, without the two edges. For 3 rays and a
        // height of 2 they lie at -0.5, 0 and 0.5 from the centre; a single ray goes straight
        // ahead. With 0 rays the loop is skipped and nothing is ever in the way.
        const float y = c.y + static_cast<float>(i) * _height / static_cast<float>(_faceRays + 1) - _height / 2;
        if (behaviour::castRay(&body, ray, c, b2Vec2(x, y)) && ray.hit()) return true;
    }
    return false;
}

AiPunch::AiPunch(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d), _x(number("x", d, 1)), _y(number("y", d, 0)), _force(number("force", d, 5)) {}

void AiPunch::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity) || behaviour::heroHas("shield")) return;
    b2Body* body = behaviour::bodyOf(entity);
    GameDriver* driver = behaviour::levelDriver();
    if (!driver || !behaviour::heroBody() || !behaviour::monsterFixture(body)) return;
    const b2Vec2 c = body->GetWorldCenter();
    const bool flipped = behaviour::isFlipped(entity);
    behaviour::TagRay ray(HERO_BODY);
    // The ray is level: "y" lifts both ends, and "x" is mirrored when the entity is flipped.
    const b2Vec2 from(c.x, c.y + _y), to(c.x + (flipped ? -_x : _x), c.y + _y);
    if (!behaviour::castRay(body, ray, from, to) || !ray.found()) return;
    driver->bePunched(_force, flipped ? MoveDirection::LEFT : MoveDirection::RIGHT, &entity);
}

AiPoisonCharacter::AiPoisonCharacter(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d),
      _distance(ValueMapUtils::tryGetFloat("distance", d, 1)),
      _ifSee(ValueMapUtils::tryGetBool("ifSee", d, true)) {}

void AiPoisonCharacter::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity)) return;
    b2Body* body = behaviour::bodyOf(entity);
    b2Body* hero = behaviour::heroBody();
    GameDriver* driver = behaviour::levelDriver();
    if (!body || !hero || !driver) return;
    const b2Vec2 h = hero->GetPosition(), e = body->GetPosition();
    // Written as a negated test so that a distance that is not a number also ends the task. A hero
    // exactly at the distance is still touched.
    if (!((h - e).Length() <= _distance)) return;
    // Both comparisons are strict, so a hero at the very same x counts as unseen on either side.
    if (_ifSee && !(behaviour::isFlipped(entity) ? h.x < e.x : h.x > e.x)) return;
    if (behaviour::heroHas("shield")) return;
    driver->beTouched();
}
