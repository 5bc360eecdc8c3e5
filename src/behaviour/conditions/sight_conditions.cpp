/*
 * Tells an entity where the hero stands relative to it, by casting a ray or by comparing the two
 * body positions. The hero's body is looked up anew at each test, so nothing about the hero is
 * kept between tests. The position tests share one helper that fails when a body is missing, and
 * they measure the distance along x only.
 */
#include "behaviour/conditions/sight_conditions.hpp"

#include <box2d/b2_body.h>

#include <cmath>

#include "behaviour/behaviour_support.hpp"
#include "data/data_enums.hpp"
#include "data/value_map_utils.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

// The positions of the entity's body and of the hero's; false when either is missing.
bool positions(const Quenda::Entity& entity, b2Vec2& own, b2Vec2& hero) {
    const b2Body* body = behaviour::bodyOf(entity);
    const b2Body* heroBody = behaviour::heroBody();
    if (!body || !heroBody) return false;
    own = body->GetPosition();
    hero = heroBody->GetPosition();
    return true;
}

}  // namespace

IfSeeCharacter::IfSeeCharacter(Quenda::Entity* entity, const DataMap& p)
    : AiConditionProtocol(entity), _distance(behaviour::clampData(ValueMapUtils::tryGetFloat("distance", p, 10))) {}

bool IfSeeCharacter::test(Quenda::Entity& entity) {
    const b2Body* body = behaviour::bodyOf(entity);
    if (!body || !behaviour::heroBody() || behaviour::heroHas("invisible")) return false;
    const b2Vec2 c = body->GetWorldCenter();
    behaviour::TagRay ray(static_cast<int>(PhysicsTag::CharacterBody));
    // The ray is level: it keeps the centre's y and runs to the side the entity faces.
    const b2Vec2 end(c.x + behaviour::sideOf(entity) * _distance, c.y);
    return behaviour::castRay(body, ray, c, end) && ray.found();
}

IfCharacterBehind::IfCharacterBehind(Quenda::Entity* entity, const DataMap& p)
    : AiConditionProtocol(entity), _distance(ValueMapUtils::tryGetInt("distance", p, 0)) {}

bool IfCharacterBehind::test(Quenda::Entity& entity) {
    b2Vec2 own, hero;
    if (!positions(entity, own, hero) || behaviour::heroHas("invisible")) return false;
    // Negating the <= makes a NaN position return false here as well, which a plain > would let
    // through.
    if (!(std::fabs(own.x - hero.x) <= static_cast<float>(_distance))) return false;
    // An unflipped entity has its back towards smaller x. With own.x 5, hero.x 3 and a distance of
    // 2, the hero is behind it, but not once it is flipped. At equal x the result is false either
    // way.
    return behaviour::isFlipped(entity) ? hero.x > own.x : hero.x < own.x;
}

IfCharacterInFront::IfCharacterInFront(Quenda::Entity* entity, const DataMap& p)
    : AiConditionProtocol(entity), _distance(ValueMapUtils::tryGetInt("distance", p, 0)) {}

bool IfCharacterInFront::test(Quenda::Entity& entity) {
    b2Vec2 own, hero;
    return positions(entity, own, hero) && std::fabs(own.x - hero.x) <= static_cast<float>(_distance);
}

IfCharacterUpon::IfCharacterUpon(Quenda::Entity* entity, const DataMap& p)
    : AiConditionProtocol(entity), _upon(ValueMapUtils::tryGetBool("upon", p, false)) {}

bool IfCharacterUpon::test(Quenda::Entity& entity) {
    b2Vec2 own, hero;
    if (!positions(entity, own, hero)) return false;
    // Both comparisons are strict, so a hero exactly 1 to the side, or at the same height, is not
    // upon the entity. With "upon" false the condition then holds.
    const bool upon = own.y < hero.y && std::fabs(hero.x - own.x) < 1.0f;
    return upon == _upon;
}
