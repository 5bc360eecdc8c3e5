/*
 * Runs a boss ship through three phases: it sinks until its descent time is up, fights, and leaves
 * once its hit points fall to a threshold. init reads the tuning and starts the descent; update
 * then advances the phase, which never goes back. While fighting, the ship wanders in a fixed
 * cycle and fires two kinds of shot on separate timers. Both kinds are made and placed by launch,
 * but the second may be fired later from a timer, so launchSecond has to check the state of the
 * ship again.
 */
#include "behaviour/coded/babaship.hpp"

#include <box2d/b2_body.h>

#include "behaviour/behaviour_support.hpp"
#include "behaviour/coded/coded_support.hpp"
#include "data/data_error.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/scene/node.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/autodie/auto_die_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/timing/custom_timing.hpp"
#include "game/timing/timing_component.hpp"
#include "quenda/entity.hpp"

namespace {

// A delay that is absent means "never" quietly; one that is written must be usable.
float delay(const Quenda::Entity& entity, const char* key) {
    return coded::hasTuning(entity, key) ? coded::period(entity, key, 0, 0) : 0.0f;
}

}  // namespace

void AiBabaship::init() {
    // Comes first because it binds the AI component, which isBound needs in every update.
    AiProtocol::init();
    Quenda::Entity* entity = getEntity();
    if (!entity) return;
    // Without tuning this is 0 and the first update ends the descent. At the speed of -2 set
    // below, a value of 3 lowers the ship by about 6 units.
    _descendingTime = behaviour::clampData(coded::tuning(*entity, "babaship.descendingTime", 0));
    _delayR1 = delay(*entity, "babaship.delayR1");
    _delayR2 = delay(*entity, "babaship.delayR2");
    _impulseR2 = coded::tuningPair(*entity, "babaship.impulseR2", b2Vec2(2, 5));
    _r1 = coded::tuningString(*entity, "babaship.r1");
    _r2 = coded::tuningString(*entity, "babaship.r2");
    behaviour::setVelocity(behaviour::bodyOf(*entity), b2Vec2(0, -2));
    if (engine::Node* node = behaviour::nodeOf(*entity)) {
        node->setRotation(-5);
        node->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::RotateTo::create(0.5f, -5), engine::RotateTo::create(0.5f, 5))));
    }
}

// Does not call the base update, so once and repeated tasks do not run for this class.
void AiBabaship::update(float dt) {
    Quenda::Entity* entity = getEntity();
    if (!entity || !isBound()) return;
    switch (_phase) {
        case Phase::Descent:
            _descent += dt;
            if (_descent < _descendingTime) return;
            behaviour::setVelocity(behaviour::bodyOf(*entity), b2Vec2(0, 0));
            _phase = Phase::Fight;
            return;
        case Phase::Fight: fight(*entity, dt); return;
        case Phase::Leaving: return;
    }
}

// Leaving is tested first, so no shot starts in the frame that finds the hit points low. A ship
// without a MonsterComponent does not leave by this route.
void AiBabaship::fight(Quenda::Entity& entity, float dt) {
    auto* monster = entity.getComponent<MonsterComponent>();
    if (monster && monster->getHp() <= LEAVING_HP) {
        leave(entity);
        return;
    }
    _wanderTimer += dt;
    if (_wanderTimer >= 1) {
        // Subtracting keeps the remainder, so the rhythm does not drift: 1.02 leaves 0.02.
        _wanderTimer -= 1;
        wander(entity);
    }
    engine::RefPtr<Quenda::Entity> held(&entity);
    // A delay of 0 switches the attack off and its timer stands still. At most one shot of this
    // kind starts per frame, even after a long one.
    if (_delayR1 > 0 && (_r1Timer += dt) >= _delayR1) {
        _r1Timer -= _delayR1;
        launchFirst(entity);
    }
    if (_phase == Phase::Fight && _delayR2 > 0 && (_r2Timer += dt) >= _delayR2) {
        _r2Timer -= _delayR2;
        startSecond(entity);
    }
}

void AiBabaship::leave(Quenda::Entity& entity) {
    // Set before the driver is told, so whatever comes back to the ship from there already finds
    // it leaving.
    _phase = Phase::Leaving;
    if (GameDriver* driver = behaviour::levelDriver()) driver->onBossGone();
    behaviour::setVelocity(behaviour::bodyOf(entity), b2Vec2(0, 5));
    // An AutoDieComponent already on the entity stays, with its own time.
    if (entity.isDeleted() || entity.getComponent<AutoDieComponent>()) return;
    entity.addComponent(AutoDieComponent::create(LEAVING_SECONDS, false));
    // The timing system takes the new component in only once the entity is marked changed.
    entity.changedInWorld();
}

void AiBabaship::wander(Quenda::Entity& entity) {
    _wanderStep = (_wanderStep + 1) % 4;
    // Steps 1, 2, 3 and 0 go right and down, up, left and down, up. At a second each, 2 - 2 and -1
    // + 1 - 1 + 1 both cancel out, so the ship keeps to one area.
    const b2Vec2 velocity = _wanderStep == 1 ? b2Vec2(2, -1) : _wanderStep == 3 ? b2Vec2(-2, -1) : b2Vec2(0, 1);
    behaviour::setVelocity(behaviour::bodyOf(entity), velocity);
}

// Gives null when no shot can be made. heroLeft is written only once the shot exists, so callers
// may use it only after testing the result.
engine::RefPtr<Quenda::Entity> AiBabaship::launch(Quenda::Entity& entity, const std::string& prototype,
                                                  bool& heroLeft) {
    b2Body* body = behaviour::bodyOf(entity);
    engine::Node* node = behaviour::nodeOf(entity);
    GameDriver* driver = behaviour::levelDriver();
    b2Body* hero = behaviour::heroBody();
    // All that the placement needs is checked before the shot is created, so a missing part leaves
    // no unplaced entity behind.
    if (!body || !node || !node->getParent() || !driver || !hero) return nullptr;
    if (prototype.empty()) {
        // One report per ship, whichever of the two names is empty; otherwise it would repeat at
        // every attack.
        if (!_reportedEmpty) reportDataError("data", "babaship.r1/r2", "no projectile prototype named");
        _reportedEmpty = true;
        return nullptr;
    }
    engine::RefPtr<Quenda::Entity> shot = EntityFactory::createFromPrototype(prototype);
    if (!shot) return nullptr;
    heroLeft = hero->GetPosition().x < body->GetPosition().x;
    if (RenderComponent* render = behaviour::renderOf(entity)) render->flipX(heroLeft);
    if (engine::Node* shotNode = behaviour::nodeOf(*shot)) {
        // Holds the node while it has no parent, as the removal may drop the last other reference.
        engine::RefPtr<engine::Node> keep(shotNode);
        if (shotNode->getParent()) shotNode->removeFromParentAndCleanup(false);
        node->getParent()->addChild(keep, node->getLocalZOrder() + 1);
        shotNode->setScale(0.5f);
        shotNode->runAction(engine::ScaleTo::create(0.15f, 1.0f));
    }
    // With the ship at x 10 and the hero at x 4, the shot starts at 10 - TOWARDS_HERO, on the
    // hero's side.
    driver->adjustPosition(shot.get(), body->GetPosition() + b2Vec2(heroLeft ? -TOWARDS_HERO : TOWARDS_HERO, 0));
    return shot;
}

void AiBabaship::launchFirst(Quenda::Entity& entity) {
    bool heroLeft = false;
    engine::RefPtr<Quenda::Entity> shot = launch(entity, _r1, heroLeft);
    if (!shot) return;
    auto* autoDie = shot->getComponent<AutoDieComponent>();
    engine::Node* node = behaviour::nodeOf(*shot);
    // A life of 3 gives a wait of 2.5 before the shrinking; for a life of 0.3 the wait is 0, not
    // negative.
    if (autoDie && node) {
        // Shrinks away over the last half second of its life.
        node->runAction(engine::Sequence::create(engine::DelayTime::create(std::max(0.0f, autoDie->getTime() - 0.5f)),
                                                 engine::ScaleTo::create(0.5f, 0.2f)));
    }
    SoundDriver::getInstance()->playSound(SoundDriver::BABAR1);
}

void AiBabaship::startSecond(Quenda::Entity& entity) {
    if (auto* animation = entity.getComponent<AnimationComponent>()) {
        animation->resetAnimation();
        animation->enqueueAnimation("attack", true);
        animation->enqueueAnimation("normal");
        animation->resetAnimation();
    }
    // The wait comes from the delay of the first attack: 4 gives 2 seconds, while 1 gives 0.5 and
    // launches at once, as does a first attack that is switched off.
    const float wait = _delayR1 * 0.5f;
    if (wait <= 0.5f) {
        launchSecond();
        return;
    }
    TimingComponent* timing = TimingComponent::obtain(&entity);
    if (!timing) return;
    // The timer may fire after the protocol is gone; a weak reference lets the callback notice
    // that without keeping the ship's protocol alive.
    engine::WeakRef<AiBabaship> self(this);
    timing->createProtocol<CustomTiming>(wait, [self] {
        if (AiBabaship* ship = self.get()) ship->launchSecond();
    });
}

void AiBabaship::launchSecond() {
    Quenda::Entity* entity = getEntity();
    // A launch still pending when the boss leaves or dies is dropped.
    if (!entity || !isBound() || _phase != Phase::Fight) return;
    bool heroLeft = false;
    engine::RefPtr<Quenda::Entity> shot = launch(*entity, _r2, heroLeft);
    if (!shot) return;
    if (RenderComponent* render = behaviour::renderOf(*shot)) render->flipX();
    // The sign of x follows the hero's side: an impulse of (2, 5) is applied as it is when the
    // hero is on the left and as (-2, 5) otherwise.
    behaviour::applyImpulse(behaviour::bodyOf(*shot), b2Vec2(heroLeft ? _impulseR2.x : -_impulseR2.x, _impulseR2.y));
    SoundDriver::getInstance()->playSound(SoundDriver::BABAR2);
}
