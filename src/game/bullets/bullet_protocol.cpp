/*
 * Gives a bullet its launch push and the reactions that concrete bullets combine in their contact
 * handlers. init binds the entity's bullet component, start applies the class's impulse from the
 * data index, and subclasses build beginContact from hit, bounce and explode. Entity and component
 * are held weakly, so a lookup can come back empty once they are gone. The exploded flag, the hit
 * count and the last entity hit carry over from one contact to the next.
 */
#include "game/bullets/bullet_protocol.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <set>
#include <string>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "game/bullets/bullet_component.hpp"
#include "game/bullets/bullet_rules.hpp"
#include "game/driver/game_driver.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "quenda/entity.hpp"

namespace {

GameDriver* levelDriver() {
    GameDriver* driver = GameDriver::hasInstance() ? GameDriver::getInstance() : nullptr;
    return driver && driver->isPrepared() ? driver : nullptr;
}

// A class without an impulse is a content fault: said once a level, not at every throw.
std::set<BulletClass>& reportedClasses() {
    static std::set<BulletClass> reported;
    return reported;
}

void reportMissingImpulse(BulletClass c) {
    // insert answers false for a class already in the set, so canStart and applyStartImpulse share
    // one report per class until forgetReportedErrors empties it.
    if (!reportedClasses().insert(c).second) return;
    const std::string* name = DataIndexManager::getInstance().getClassName(c);
    reportDataError("Data/index.edt", "bullets." + (name ? *name : std::string("?")) + ".start",
                    "no start impulse for a thrown bullet class; it is not thrown");
}

}  // namespace

void BulletProtocol::forgetReportedErrors() { reportedClasses().clear(); }

BulletProtocol::BulletProtocol(BulletClass bulletClass, Quenda::Entity* entity)
    : _class(bulletClass), _entity(entity) {}

BulletProtocol::~BulletProtocol() = default;

void BulletProtocol::init() {
    Quenda::Entity* e = getEntity();
    _component = engine::WeakRef<BulletComponent>(e ? e->getComponent<BulletComponent>() : nullptr);
}

void BulletProtocol::start(bool facingLeft) { applyStartImpulse(facingLeft); }

void BulletProtocol::stop() {}

void BulletProtocol::preSolve(b2Contact*, b2Fixture*, b2Fixture*) {}

// BulletRules::onBulletContact hands over a null contact, so an override must work from the two
// fixtures alone.
void BulletProtocol::beginContact(b2Contact*, b2Fixture*, b2Fixture*) {}

void BulletProtocol::endContact(b2Contact*, b2Fixture*, b2Fixture*) {}

Quenda::Entity* BulletProtocol::getEntity() const {
    Quenda::Entity* e = _entity.get();
    return e && !e->isDeleted() ? e : nullptr;
}

BulletComponent* BulletProtocol::getComponent() const { return _component.get(); }

b2Body* BulletProtocol::getBody() const {
    Quenda::Entity* e = getEntity();
    PhysicsComponent* physics = e ? e->getComponent<PhysicsComponent>() : nullptr;
    return physics ? physics->getBody() : nullptr;
}

bool BulletProtocol::applyStartImpulse(bool facingLeft) {
    const BulletInitVelocity* v = DataIndexManager::getInstance().findBulletInitVelocity(_class);
    if (!v) {
        reportMissingImpulse(_class);
        return false;
    }
    b2Body* body = getBody();
    // A missing or non-dynamic body still gives true: false is kept for a class with no impulse in
    // the index.
    if (!body || body->GetType() != b2_dynamicBody) return true;
    const engine::Vec2& impulse = facingLeft ? v->withFlag : v->withoutFlag;
    body->SetAwake(true);
    body->ApplyLinearImpulse(b2Vec2(impulse.x, impulse.y), body->GetWorldCenter(), true);
    return true;
}

bool BulletProtocol::canStart() const {
    // Bombs pass before the lookup because IceBullet::start applies no impulse, so having none in
    // the index is no fault.
    if (_class == BulletClass::Ice || _class == BulletClass::Gold || _class == BulletClass::Vacuum) return true;
    if (DataIndexManager::getInstance().findBulletInitVelocity(_class)) return true;
    reportMissingImpulse(_class);
    return false;
}

void BulletProtocol::hit(b2Fixture* other) {
    GameDriver* driver = levelDriver();
    Quenda::Entity* e = BodyUserData::of(other->GetBody()).getEntity();
    // A retired entity has had its body link cleared, so it shows up here as none. The _lastHit
    // test stops a monster met twice in a row from losing a hit point each time.
    if (!driver || !e || e->isDeleted() || e == _lastHit.get()) return;
    const int tag = getFixtureTag(other);
    if (tag == static_cast<int>(PhysicsTag::Monster)) {
        // A kill retires the monster (its link cleared with it).
        driver->onBulletHitMonster(getComponent(), e);
        _lastHit = engine::RefPtr<Quenda::Entity>(e);
    } else if (tag == static_cast<int>(PhysicsTag::Hazard)) {
        // Only a mine goes; a blade or a fire hit by a shuriken stays as it was, still hurting.
        BulletRules::onEntityExploding(*driver, e);
        _lastHit = engine::RefPtr<Quenda::Entity>(e);
    }
}

void BulletProtocol::bounce() {
    b2Body* body = getBody();
    if (!body || body->GetType() == b2_staticBody) return;
    b2Vec2 v = body->GetLinearVelocity();
    v.y = -v.y;
    body->SetLinearVelocity(v);
}

void BulletProtocol::explode() {
    if (_exploded) return;
    // Set before the driver and entity are checked, so the bullet counts as spent even when
    // nothing can be shown or removed.
    _exploded = true;
    GameDriver* driver = levelDriver();
    Quenda::Entity* e = getEntity();
    if (!driver || !e) return;
    if (b2Body* body = getBody()) BulletRules::createBulletExploding(*driver, body->GetPosition());
    driver->removeEntity(e);
}

void BulletProtocol::bounceHitCount(b2Fixture* other, int lastSurvived) {
    if (_exploded) return;
    bounce();
    hit(other);
    // With lastSurvived 2, counts 1 and 2 pass and 3 > 2 explodes. A contact counts even when hit
    // ignored the entity, so walls use up bounces too.
    if (++_hits > lastSurvived) explode();
}
