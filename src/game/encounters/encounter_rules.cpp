/*
 * Turns the hero's meetings with monsters into score, damage, effects and removal. The stomp,
 * touch and grinder rules first make sure the entity is a monster not yet deleted. A kill shows
 * its effect and then goes through reportKill, which tells the player's progress and removes the
 * entity last, so whatever needs the monster must be read before that. A monster that survives a
 * stomp, or touches the hero, gets a queued behaviour event instead.
 */
#include "game/encounters/encounter_rules.hpp"

#include <box2d/b2_body.h>

#include "behaviour/ai_component.hpp"
#include "behaviour/ai_events.hpp"
#include "data/data_index_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/fx/particle_system.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/decor/decor_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_units.hpp"
#include "hud/hud_driver.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"

namespace {
// One null test at the caller covers three cases: no entity, an entity already deleted, and an
// entity without the component.
template <typename T>
T* liveComponent(Quenda::Entity* entity) {
    return entity && !entity->isDeleted() ? entity->getComponent<T>() : nullptr;
}

// The order decides when several apply: a frozen monster stomped by a giant hero counts as Ice,
// and a hero both giant and invisible counts as Spinach.
PickupClass stompClass(GameDriver& driver, Quenda::Entity* monster) {
    if (EncounterRules::isFrozen(monster)) return PickupClass::Ice;
    if (driver.isHeroGiant()) return PickupClass::Spinach;
    if (driver.isHeroInvisible()) return PickupClass::Hollow;
    return PickupClass::None;
}
}  // namespace

// The body comes first, converted from metres to pixels; the node is used only without one. With
// neither, the result is (0, 0), the same as for a null entity.
engine::Vec2 EncounterRules::positionOf(Quenda::Entity* entity) {
    if (!entity) return engine::Vec2(0, 0);
    if (auto* physics = entity->getComponent<PhysicsComponent>())
        if (b2Body* body = physics->getBody()) return metersToPixels(body->GetPosition());
    if (auto* render = entity->getComponent<RenderComponent>())
        if (engine::Node* node = render->getNode()) return node->getPosition();
    return engine::Vec2(0, 0);
}

// The total changes before the display is refreshed, so the new score is what gets shown.
void EncounterRules::addScore(int points) {
    PlayerManager::getInstance()->addScores(points);
    HudDriver::getInstance()->updateScore();
}

bool EncounterRules::isFrozen(Quenda::Entity* monster) {
    auto* decor = liveComponent<DecorComponent>(monster);
    return decor && decor->getDecor(FrozenDecor::TAG);
}

void EncounterRules::showHealth(Quenda::Entity* monster) {
    auto* m = liveComponent<MonsterComponent>(monster);
    DecorComponent* decor = m ? DecorComponent::obtain(monster) : nullptr;
    if (!decor) return;
    auto* bar = decor->getDecor<HealthDecor>();
    // The bar is made on first need, sized from the decor's container or with a default size when
    // there is none. The setHP below serves both a new and an existing bar.
    if (!bar) {
        engine::Node* container = decor->getContainer();
        const engine::Size size = container ? container->getContentSize() : engine::Size();
        auto made = engine::makeRef<HealthDecor>(size, m->getMaxHp(), m->getHp(), engine::Vec2(0, 0));
        decor->addDecor(made);
        bar = made.get();
    }
    bar->setHP(m->getHp());
}

// Call this before the monster is removed: isFrozen answers false for a deleted entity, so the icy
// effect would be lost.
void EncounterRules::addDyingEffect(GameDriver& driver, Quenda::Entity* monster) {
    addEffect(driver, isFrozen(monster) ? FROZEN_DYING_EFFECT : DYING_EFFECT, positionOf(monster));
}

// Does nothing for a monster already deleted, so a second report of the same one is not counted.
// The event is filled before the removal at the end, while the component can still be read.
void EncounterRules::reportKill(GameDriver& driver, Quenda::Entity* monster, bool stomping, bool shooting,
                                PickupClass pickupClass) {
    auto* m = liveComponent<MonsterComponent>(monster);
    if (!m) return;
    MonsterKilledEvent event;
    event.monsterName = m->getName();
    event.walking = driver.getDirection() != MoveDirection::NONE;
    event.jumping = driver.isJumping();
    event.stomping = stomping;
    event.shooting = shooting;
    event.pickupClass = pickupClass;
    PlayerManager::getInstance()->notifyMonsterKilled(event);
    driver.removeEntity(monster, true);
}

// Outside normal play nothing happens, not even the sound. If takeHit gives 1, the bar is shown,
// the event queued and 0 returned; if it gives 0, the score, effect and removal follow and 1 is
// returned.
int EncounterRules::onStompingMonster(GameDriver& driver, Quenda::Entity* monster) {
    if (driver.getState() != GameDriver::STATE_NORMAL) return -1;
    MonsterComponent* m = liveComponent<MonsterComponent>(monster);
    if (!m) return -1;
    SoundDriver::getInstance()->playSound(SoundDriver::STOMP);
    // A monster that takes the stomp and lives answers it with its behaviour, after the physics step.
    if (!m->isStompable()) {
        queueAiEvent(driver, monster, AiEvent::Stomped);
        return -1;
    }
    if (m->takeHit() > 0) {
        showHealth(monster);
        queueAiEvent(driver, monster, AiEvent::Stomped);
        return 0;
    }
    addScore(m->getScores("stomp"));
    addDyingEffect(driver, monster);
    // The class is worked out as an argument, before reportKill removes the monster, so the ice
    // block can still be seen.
    reportKill(driver, monster, true, false, stompClass(driver, monster));
    return 1;
}

void EncounterRules::onTouchingMonster(GameDriver& driver, Quenda::Entity* monster) {
    if (driver.getState() != GameDriver::STATE_NORMAL) return;
    MonsterComponent* m = liveComponent<MonsterComponent>(monster);
    if (!m) return;
    // A frozen or switched-off monster touches nobody.
    AiComponent* ai = monster->getComponent<AiComponent>();
    if (ai && (!ai->isActive() || ai->isFrozen())) return;
    // An invisible hero is neither hurt nor noticed. A shielded one is not hurt either, but the
    // monster still gets its Touched event below.
    if (driver.isHeroInvisible()) return;
    if (m->hasDeadlyArms() && !driver.isHeroShielded()) driver.beTouched();
    queueAiEvent(driver, monster, AiEvent::Touched);
}

// The limit is on the maximum, not on what is left: a monster with a maximum of 12 that is down to
// 3 is not taken. A kill here adds no score.
bool EncounterRules::onMonsterInGrinder(GameDriver& driver, Quenda::Entity* monster) {
    MonsterComponent* m = liveComponent<MonsterComponent>(monster);
    if (!m || m->getMaxHp() > MAX_SMALL_HP) return false;
    addEffect(driver, DYING_EFFECT, positionOf(monster));
    reportKill(driver, monster, false, false, PickupClass::Vacuum);
    return true;
}

void EncounterRules::addEffect(GameDriver& driver, const std::string& name, const engine::Vec2& position) {
    MapLayer* layer = driver.getMapLayer();
    if (!layer) return;
    const DataMap& description = DataIndexManager::getInstance().getParticleData(name);
    if (description.empty()) return;
    engine::RefPtr<engine::ParticleSystem> fx = engine::ParticleSystem::createWithDictionary(description);
    if (!fx) return;
    fx->setPosition(position);
    // Without this, finished effects would pile up on the map layer.
    fx->setAutoRemoveOnFinish(true);
    layer->addChild(fx, EFFECT_Z_ORDER);
}
