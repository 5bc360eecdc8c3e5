/*
 * Turns a bullet class into the behaviour that runs its contacts. The factory picks the type; the
 * shurikens' beginContact arranges the base class's hit, bounce and explode, while bombs skip
 * those and go to BulletRules. A behaviour from the factory has no component bound until its init
 * is called.
 */
#include "game/bullets/bullet_protocols.hpp"

#include "game/bullets/bullet_rules.hpp"
#include "game/bullets/chasing_bullet.hpp"
#include "game/driver/game_driver.hpp"
#include "quenda/entity.hpp"

namespace {
// Contacts an upward or downward shuriken survives; a bouncing one survives one more.
constexpr int UPWARD_SURVIVES = 2;
constexpr int BOUNCING_SURVIVES = 3;
}  // namespace

void StraightBullet::beginContact(b2Contact*, b2Fixture*, b2Fixture* other) {
    if (hasExploded()) return;
    hit(other);
    // Follows hit because explode hands the bullet's entity over for removal.
    explode();
}

void UpwardBullet::beginContact(b2Contact*, b2Fixture*, b2Fixture* other) { bounceHitCount(other, UPWARD_SURVIVES); }

void BouncingBullet::beginContact(b2Contact*, b2Fixture*, b2Fixture* other) {
    bounceHitCount(other, BOUNCING_SURVIVES);
}

void IceBullet::start(bool facingLeft) { (void)facingLeft; }

void IceBullet::beginContact(b2Contact*, b2Fixture*, b2Fixture*) {
    // A bomb landing on two fixtures at once explodes once: the rule answers false the second time.
    Quenda::Entity* bomb = getEntity();
    if (!bomb || !GameDriver::hasInstance()) return;
    BulletRules::onEntityExploding(*GameDriver::getInstance(), bomb);
}

engine::RefPtr<BulletProtocol> BulletProtocolFactory::create(BulletClass bulletClass, Quenda::Entity* entity) {
    if (!entity) return nullptr;
    switch (bulletClass) {
        case BulletClass::Straight: return engine::makeRef<StraightBullet>(bulletClass, entity);
        case BulletClass::Upward: return engine::makeRef<UpwardBullet>(bulletClass, entity);
        // Same contacts as Upward; the class value passed on is what selects its own impulse.
        case BulletClass::Downward: return engine::makeRef<DownwardBullet>(bulletClass, entity);
        case BulletClass::Bouncing: return engine::makeRef<BouncingBullet>(bulletClass, entity);
        case BulletClass::Chasing: return engine::makeRef<ChasingBullet>(bulletClass, entity);
        // One type serves the three bombs: explodeBomb later picks the effect from the stored
        // class.
        case BulletClass::Ice:
        case BulletClass::Gold:
        case BulletClass::Vacuum: return engine::makeRef<IceBullet>(bulletClass, entity);
        default: return nullptr;
    }
}
