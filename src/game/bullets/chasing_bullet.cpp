/*
 * Makes a shuriken seek a monster in flight. start gives the push and schedules update; update
 * searches along a fan of rays until it finds a monster, then only turns the bullet towards it.
 * One target is taken for the whole flight. BulletDriver is asked whether a monster already has a
 * bullet after it, so that two don't share a target, and it is told when a target is acquired and
 * when the bullet stops.
 */
#include "game/bullets/chasing_bullet.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <vector>

#include "engine/core/director.hpp"
#include "engine/core/scheduler.hpp"
#include "game/bullets/bullet_driver.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"

namespace {

constexpr float DEGREES = 3.14159265358979f / 180.0f;

struct Found {
    Quenda::Entity* entity;
    float distance;
};

// The nearest monster along one ray that is neither found already nor chased by another bullet.
class FreeMonsterOnRay : public b2RayCastCallback {
public:
    FreeMonsterOnRay(const std::vector<Found>& found, const BulletDriver& bullets) : _found(found), _bullets(bullets) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float fraction) override {
        if (getFixtureTag(fixture) != static_cast<int>(PhysicsTag::Monster)) return -1;  // passed through
        Quenda::Entity* e = BodyUserData::of(fixture->GetBody()).getEntity();
        // -1 tells Box2D to ignore the fixture and carry on, so a chased or already found monster
        // doesn't hide one behind it.
        if (!e || e->isDeleted() || _bullets.getBulletFor(e)) return -1;
        for (const Found& f : _found)
            if (f.entity == e) return -1;
        // Box2D reports in no order: clipping the ray here keeps the nearest one.
        entity = e;
        this->fraction = fraction;
        return fraction;
    }

    Quenda::Entity* entity = nullptr;
    float fraction = 1;

private:
    const std::vector<Found>& _found;
    const BulletDriver& _bullets;
};

b2Body* liveBody(Quenda::Entity* e) {
    if (!e || e->isDeleted()) return nullptr;
    PhysicsComponent* physics = e->getComponent<PhysicsComponent>();
    b2Body* body = physics && physics->isActive() ? physics->getBody() : nullptr;
    return body && body->IsEnabled() ? body : nullptr;
}

}  // namespace

// The scheduled lambda holds a bare this, so it must not outlive the object if stop was never
// called.
ChasingBullet::~ChasingBullet() {
    if (_updating)
        if (engine::Director* director = engine::Director::peekInstance())
            director->getScheduler()->unscheduleUpdate(this);
}

void ChasingBullet::start(bool facingLeft) {
    applyStartImpulse(facingLeft);
    // A second start gives another impulse but no second schedule.
    if (_updating || !getBody()) return;
    _updating = true;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(
        this, 0, false, [this](float dt) { update(dt); }, this);
}

void ChasingBullet::stop() {
    if (_updating) {
        _updating = false;
        if (engine::Director* director = engine::Director::peekInstance())
            director->getScheduler()->unscheduleUpdate(this);
    }
    _chased = nullptr;
    if (BulletDriver::hasInstance()) BulletDriver::getInstance()->onBulletRemoved(this);
}

void ChasingBullet::beginContact(b2Contact*, b2Fixture*, b2Fixture* other) {
    if (hasExploded()) return;
    hit(other);
    explode();
}

Quenda::Entity* ChasingBullet::getTarget() const {
    return BulletDriver::hasInstance() ? BulletDriver::getInstance()->getTargetOf(this) : nullptr;
}

void ChasingBullet::update(float dt) {
    (void)dt;
    b2Body* body = getBody();
    if (!body || hasExploded() || !BulletDriver::hasInstance()) return;
    BulletDriver* bullets = BulletDriver::getInstance();
    if (bullets->isPaused()) return;
    // _chased stays set until stop, so a lost target is never replaced by a new search.
    if (_chased) {
        // A target that died leaves the bullet flying on as it was.
        if (b2Body* target = liveBody(_chased.get())) steer(body, target);
        return;
    }
    if (Quenda::Entity* target = search(body->GetPosition())) {
        _chased = engine::RefPtr<Quenda::Entity>(target);
        bullets->onTargetAcquired(this, target);
        if (b2Body* targetBody = liveBody(target)) steer(body, targetBody);
    }
}

void ChasingBullet::steer(b2Body* body, b2Body* target) const {
    b2Vec2 d = target->GetPosition() - body->GetPosition();
    const float length = d.Length();
    if (length >= 1.1920929e-7f) d *= 1.0f / length;
    // Speed is kept and only the direction changes: at speed 5 with the target (6, 8) away, d
    // becomes (0.6, 0.8) and the velocity (3, 4).
    body->SetLinearVelocity(body->GetLinearVelocity().Length() * d);
}

Quenda::Entity* ChasingBullet::search(const b2Vec2& from) const {
    // The body must exist here; update has checked it.
    PhysicsWorld* world = PhysicsWorld::of(getBody()->GetWorld());
    if (!world) return nullptr;
    std::vector<Found> found;
    for (int i = 0; i < RAYS; ++i) {
        const float a = float(10 * i) * DEGREES;
        FreeMonsterOnRay ray(found, *BulletDriver::getInstance());
        // Ray 0 points left, (-REACH, 0), and ray 9 straight along +y, (0, REACH).
        world->rayCast(&ray, from, from + b2Vec2(-std::cos(a) * REACH, std::sin(a) * REACH));
        // Measured to where the ray meets the fixture: a fraction of 0.25 is a quarter of REACH.
        if (ray.entity) found.push_back({ray.entity, ray.fraction * REACH});
    }
    // The comparison is strict, so of two equal distances the earlier ray wins.
    const Found* nearest = nullptr;
    for (const Found& f : found)
        if (!nearest || f.distance < nearest->distance) nearest = &f;
    return nearest ? nearest->entity : nullptr;
}
