/*
 * Keeps track of which bullet chases which target, and puts thrown bullets and bombs into the
 * level. A chase is stored twice, by bullet in _targets and by target in _bullets;
 * onTargetAcquired and onBulletRemoved change both maps together, and the getters filter out
 * deleted entities without erasing them. The throwing and launching functions are static and work
 * on the game driver they are given: they check, build or take the entity, place it, start its
 * behaviour and show it. They do not read this class's started and paused flags.
 */
#include "game/bullets/bullet_driver.hpp"

#include <box2d/b2_body.h>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "game/bullets/bullet_component.hpp"
#include "game/bullets/bullet_protocol.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/encounters/tutorial_hints.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/factory/level_context.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"

namespace {

constexpr float THROW_OFFSET = 0.6f;
// The x part is mirrored when the hero faces left, the y part is not: from a hero at (10, 2) the
// bomb appears at (15, 10) or (5, 10).
const b2Vec2 BOMB_OFFSET(5, 8);
const b2Vec2 BOMB_IMPULSE(0, -15);

bool prototypeExists(const std::string& name) {
    // While a level context exists its answer is final; the global index is asked only without
    // one.
    if (LevelContext* level = LevelContext::getCurrent()) return level->findPrototype(name) != nullptr;
    return DataIndexManager::getInstance().findPrototype(name) != nullptr;
}

// A held reference keeps the object in memory but does not stop it from being marked deleted, so
// both are checked.
bool live(const engine::RefPtr<Quenda::Entity>& e) { return e && !e->isDeleted(); }

void putOnMapLayer(GameDriver& driver, Quenda::Entity* entity) {
    RenderComponent* render = driver.getData().getRender(entity);
    engine::Node* node = render ? render->getNode() : nullptr;
    // A node that already has a parent stays where it is. The animation below is switched even
    // when there is no node to add.
    if (node && !node->getParent() && driver.getMapLayer())
        driver.getMapLayer()->addChild(engine::RefPtr<engine::Node>(node), node->getLocalZOrder());
    if (AnimationComponent* animation = driver.getData().getAnimation(entity)) animation->changeAnimation("normal");
}

BulletProtocol* protocolOf(Quenda::Entity* entity) {
    BulletComponent* bullet = entity ? entity->getComponent<BulletComponent>() : nullptr;
    return bullet ? bullet->getProtocol() : nullptr;
}

const char* bombPrototype(BulletClass c) {
    switch (c) {
        case BulletClass::Ice: return BulletDriver::ICE_BOMB;
        case BulletClass::Gold: return BulletDriver::GOLD_BOMB;
        case BulletClass::Vacuum: return BulletDriver::VACUUM_BOMB;
        default: return nullptr;
    }
}

}  // namespace

void BulletDriver::prepare() {
    _started = _paused = false;
    BulletProtocol::forgetReportedErrors();
    _targets.clear();
    _bullets.clear();
}

void BulletDriver::start() {
    _started = true;
    _paused = false;
}

void BulletDriver::pause() {
    // Ignored before start, so _paused is never true while _started is false.
    if (_started) _paused = true;
}

void BulletDriver::resume() { _paused = false; }

void BulletDriver::stop() {
    _started = false;
    _paused = false;
}

void BulletDriver::clean() {
    stop();
    // Moved out first: releasing an entity may stop a bullet, which comes back here.
    auto targets = std::move(_targets);
    auto bullets = std::move(_bullets);
    // A moved-from map need not be empty, so both are cleared. The locals release the entities at
    // the end of the function, and an onBulletRemoved arriving then finds nothing to do.
    _targets.clear();
    _bullets.clear();
}

Quenda::Entity* BulletDriver::getTargetOf(const BulletProtocol* bullet) const {
    auto it = bullet ? _targets.find(bullet->getEntity()) : _targets.end();
    return it != _targets.end() && live(it->second.target) ? it->second.target.get() : nullptr;
}

Quenda::Entity* BulletDriver::getBulletFor(const Quenda::Entity* target) const {
    auto it = target && !target->isDeleted() ? _bullets.find(target) : _bullets.end();
    return it != _bullets.end() && live(it->second) ? it->second.get() : nullptr;
}

void BulletDriver::onTargetAcquired(const BulletProtocol* bullet, Quenda::Entity* target) {
    Quenda::Entity* e = bullet ? bullet->getEntity() : nullptr;
    if (!e || !target) return;
    // Without this, a bullet moving from monster A to monster B would leave A's entry in _bullets,
    // and getBulletFor would still name it for A. It also keeps each behaviour to at most one
    // entry, which lets onBulletRemoved return at its first match.
    onBulletRemoved(bullet);
    _targets[e] = {bullet, engine::RefPtr<Quenda::Entity>(e), engine::RefPtr<Quenda::Entity>(target)};
    _bullets[target] = engine::RefPtr<Quenda::Entity>(e);
}

void BulletDriver::onBulletRemoved(const BulletProtocol* bullet) {
    if (!bullet) return;
    // Found by scanning: a deleted bullet no longer answers its entity.
    for (auto it = _targets.begin(); it != _targets.end(); ++it) {
        if (it->second.protocol != bullet) continue;
        // Moved out so that both entities stay referenced until the function returns, after both
        // maps have been updated.
        Chase chase = std::move(it->second);
        _targets.erase(it);
        auto b = _bullets.find(chase.target.get());
        // A second bullet recorded for the same target has overwritten this entry. If B1 and then
        // B2 took the same monster, removing B1 must leave B2's entry in place.
        if (b != _bullets.end() && b->second == chase.bullet) _bullets.erase(b);
        return;
    }
}

bool BulletDriver::throwBullet(GameDriver& driver, Quenda::Entity* bullet) {
    b2Body* hero = driver.getHeroBody();
    BulletProtocol* protocol = protocolOf(bullet);
    if (!hero || !protocol || !protocol->canStart()) {
        // A refused bullet is taken out of the game here, so the caller must not go on using it
        // after false.
        if (bullet) driver.removeEntity(bullet);
        return false;
    }
    const bool left = driver.heroFacesLeft();
    // The position is set before the behaviour starts: from a hero at (10, 2) the bullet leaves
    // from (10.6, 2), or from (9.4, 2) facing left.
    driver.adjustPosition(bullet, hero->GetPosition() + b2Vec2(left ? -THROW_OFFSET : THROW_OFFSET, 0));
    protocol->start(left);
    putOnMapLayer(driver, bullet);
    TutorialHints::onAttack(driver);
    return true;
}

bool BulletDriver::launchBomb(GameDriver& driver, BulletClass bombClass) {
    const char* prototype = bombPrototype(bombClass);
    b2Body* hero = driver.getHeroBody();
    if (!prototype || !hero || driver.areControlsLocked() || !driver.isStarted()) return false;
    if (!prototypeExists(prototype)) {
        reportDataError("Data/index.edt", std::string("prototypes.") + prototype, "no such prototype; no bomb");
        return false;
    }
    const bool left = driver.heroFacesLeft();
    const b2Vec2 at = hero->GetPosition() + b2Vec2(left ? -BOMB_OFFSET.x : BOMB_OFFSET.x, BOMB_OFFSET.y);
    engine::WeakRef<GameDriver> self(&driver);
    // The drop may run later, so position and direction are captured by value as they were at
    // launch. The driver is held weakly and checked again, since by then it may be gone or no
    // longer prepared.
    auto drop = [self, name = std::string(prototype), at, left] {
        GameDriver* d = self.get();
        engine::RefPtr<Quenda::Entity> bomb = d && d->isPrepared() ? EntityFactory::createFromPrototype(name) : nullptr;
        if (!bomb) return;
        d->adjustPosition(bomb.get(), at);
        if (BulletProtocol* protocol = protocolOf(bomb.get())) protocol->start(left);
        putOnMapLayer(*d, bomb.get());
        PhysicsComponent* physics = d->getData().getPhysics(bomb.get());
        // Applied at the centre of mass, so it adds downward speed without spin; the change is 15
        // divided by the mass, 5 m/s for a 3 kg body.
        if (b2Body* body = physics ? physics->getBody() : nullptr)
            body->ApplyLinearImpulse(BOMB_IMPULSE, body->GetWorldCenter(), true);
    };
    // A bomb picked up arrives inside a contact: its body is built after the step.
    if (driver.getPhysicsWorld() && driver.getPhysicsWorld()->isLocked()) {
        driver.defer(drop);
    } else {
        drop();
    }
    // True also covers a drop that is only queued, whose outcome is not known yet.
    return true;
}

bool BulletDriver::launchIceBomb(GameDriver& driver) { return launchBomb(driver, BulletClass::Ice); }

bool BulletDriver::launchGoldBomb(GameDriver& driver) { return launchBomb(driver, BulletClass::Gold); }

bool BulletDriver::launchVacuumBomb(GameDriver& driver) { return launchBomb(driver, BulletClass::Vacuum); }
