/*
 * Walks a monster back and forth and makes it throw out a "woof" entity at intervals. Each update
 * feeds two independent timers, one for the patrol check and one for the bark. The patrol check
 * casts up to three rays through one shared callback object, whose flags gather the findings, and
 * then sets the walking speed from the facing side, reversed when the way is blocked or ends. The
 * bark builds its entity, pushes it, hangs it beside the dog's node and places it last.
 */
#include "behaviour/coded/robodog.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "behaviour/behaviour_support.hpp"
#include "data/data_enums.hpp"
#include "engine/base/random.hpp"
#include "engine/scene/node.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/body_user_data.hpp"
#include "quenda/entity.hpp"

namespace {

// One callback for the three rays: the foot ray wants ground, the face rays anything solid but the
// hero's body.
class PatrolRay : public b2RayCastCallback {
public:
    explicit PatrolRay(const b2Body* self) : _self(self) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override {
        if (fixture->IsSensor() || fixture->GetBody() == _self) return -1.0f;
        const int tag = getFixtureTag(fixture);
        // Ground is good news only to the foot ray; for the face rays it falls through and counts
        // as an obstacle. Returning 0 ends the cast, and since Box2D reports fixtures in no fixed
        // order, the first one accepted decides, not the nearest.
        if (foot && tag == static_cast<int>(PhysicsTag::Ground)) {
            noGround = false;
            return 0.0f;
        }
        if (tag == static_cast<int>(PhysicsTag::CharacterBody) || tag == static_cast<int>(PhysicsTag::CharacterArm) ||
            tag == static_cast<int>(PhysicsTag::CharacterFoot))
            return -1.0f;
        hit = true;
        return 0.0f;
    }
    bool foot = true;
    bool noGround = true;
    bool hit = false;

private:
    const b2Body* _self;
};

}  // namespace

void AiRobodog::begin() {
    Quenda::Entity* entity = getEntity();
    if (!entity) return;
    if (auto* animation = entity->getComponent<AnimationComponent>()) animation->changeAnimation("walk");
    behaviour::setVelocity(behaviour::bodyOf(*entity), b2Vec2(SPEED, 0));
}

void AiRobodog::update(float dt) {
    AiProtocol::update(dt);
    Quenda::Entity* entity = getEntity();
    if (!entity || !isBound()) return;
    _patrol += dt;
    _bark += dt;
    if (_patrol >= PATROL_SECONDS) {
        // Subtracting keeps the remainder, so the rhythm does not drift. At most one check runs
        // per update: after a step of 0.6 s, 0.35 s remains and the next update checks again.
        _patrol -= PATROL_SECONDS;
        patrol(*entity);
    }
    if (_bark >= BARK_SECONDS) {
        _bark -= BARK_SECONDS;
        bark(*entity);
    }
}

void AiRobodog::patrol(Quenda::Entity& entity) {
    b2Body* body = behaviour::bodyOf(entity);
    b2Fixture* fixture = behaviour::monsterFixture(body);
    if (!fixture) return;
    const float s = behaviour::sideOf(entity);
    // The vertical speed is carried over, so that a falling dog keeps falling.
    b2Vec2 velocity(SPEED * s, body->GetLinearVelocity().y);
    // From the shape, not the broad phase: a culled body's fixtures have no proxies.
    b2AABB box;
    fixture->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
    const b2Vec2 c = box.GetCenter();
    PatrolRay ray(body);
    // The foot ray starts 1 m ahead of the shape's centre and reaches 2 m down. A solid thing
    // other than ground met there sets the hit flag, which also spares the face rays.
    behaviour::castRay(body, ray, b2Vec2(c.x + s, c.y), b2Vec2(c.x + s, c.y - 2));
    ray.foot = false;
    if (!ray.hit) behaviour::castRay(body, ray, c, b2Vec2(c.x + s, c.y + 0.5f));
    if (!ray.hit) behaviour::castRay(body, ray, c, b2Vec2(c.x + s, c.y - 0.5f));
    // Speed and picture turn together; the facing side read at the next check must agree with the
    // way it walks.
    if (ray.hit || ray.noGround) {
        velocity.x = -velocity.x;
        if (RenderComponent* render = behaviour::renderOf(entity)) render->flipX();
    }
    behaviour::setVelocity(body, velocity);
}

void AiRobodog::bark(Quenda::Entity& entity) {
    b2Body* body = behaviour::bodyOf(entity);
    engine::Node* node = behaviour::nodeOf(entity);
    GameDriver* driver = behaviour::levelDriver();
    // Checked before building, so that no woof is made that could not be placed.
    if (!body || !node || !node->getParent() || !driver) return;
    engine::RefPtr<Quenda::Entity> woof = EntityFactory::createFromPrototype(WOOF);
    if (!woof) return;
    const float s = behaviour::sideOf(entity);
    b2Body* woofBody = behaviour::bodyOf(*woof);
    if (woofBody && woofBody->GetType() == b2_dynamicBody) {
        engine::Random& random = engine::Random::getInstance();
        // Drawn in separate statements, because C++ leaves the order of evaluating a call's
        // arguments open and the two draws could swap.
        const float r1 = random.nextFloat();
        const float r2 = random.nextFloat();
        behaviour::applyImpulse(woofBody, b2Vec2(s * 15 + r1, 5 * r2));
    }
    if (engine::Node* woofNode = behaviour::nodeOf(*woof)) {
        // Holds the node while it changes parents, as the old parent may own the last reference.
        engine::RefPtr<engine::Node> keep(woofNode);
        if (woofNode->getParent()) woofNode->removeFromParentAndCleanup(false);
        node->getParent()->addChild(keep, node->getLocalZOrder() + 1);
    }
    driver->adjustPosition(woof.get(), body->GetPosition() + b2Vec2(s, 0));
}
