#include "game/encounters/encounter_rules.hpp"

#include "behaviour/ai_component.hpp"
#include "behaviour/ai_events.hpp"
#include "data/data_index_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/fx/particle_system.hpp"
#include "game/components/button/button_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/pickup/pickup_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_units.hpp"
#include "hud/hud_driver.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"

namespace {

template <typename T>
T* liveComponent(Quenda::Entity* entity) {
    return entity && !entity->isDeleted() ? entity->getComponent<T>() : nullptr;
}

// Where the entity is, in map-layer pixels: its body's place, else its node's.
engine::Vec2 positionOf(Quenda::Entity* entity) {
    if (auto* physics = entity->getComponent<PhysicsComponent>())
        if (b2Body* body = physics->getBody()) return metersToPixels(body->GetPosition());
    if (auto* render = entity->getComponent<RenderComponent>())
        if (engine::Node* node = render->getNode()) return node->getPosition();
    return engine::Vec2(0, 0);
}

void addScore(int points) {
    PlayerManager::getInstance()->addScore(points);
    HudDriver::getInstance()->updateScore();
}

void killByStomp(GameDriver& driver, Quenda::Entity* monster, const MonsterComponent& m) {
    addScore(m.getScores("stomp"));
    EncounterRules::addEffect(driver, EncounterRules::DYING_EFFECT, positionOf(monster));
    MonsterKilledEvent event;
    event.monsterName = m.getName();
    event.walking = driver.getDirection() != MoveDirection::NONE;
    event.jumping = driver.isJumping();
    event.stomping = true;
    event.pickupClass = driver.isHeroInvisible() ? PickupClass::Hollow : PickupClass::None;
    PlayerManager::getInstance()->notifyMonsterKilled(event);
    driver.removeEntity(monster, true);
}

void catchCoin(const PickupComponent& pickup) {
    PlayerManager* player = PlayerManager::getInstance();
    player->addCoins(pickup.getValue());
    HudDriver::getInstance()->updateCoins();
    addScore(DataIndexManager::getInstance().getScores("coin"));
    player->notifyPickupCollected(PickupClass::Coin);
    SoundDriver::getInstance()->playSound(SoundDriver::COIN);
}

}  // namespace

int EncounterRules::onStompingMonster(GameDriver& driver, Quenda::Entity* monster) {
    if (driver.getState() != GameDriver::STATE_NORMAL) return -1;
    if (!monster || monster->isDeleted()) return -1;
    SoundDriver::getInstance()->playSound(SoundDriver::STOMP);
    MonsterComponent* m = monster->getComponent<MonsterComponent>();
    if (!m) return -1;
    // A monster that takes the stomp and lives answers it with its behaviour, after the physics step.
    if (!m->isStompable()) {
        queueAiEvent(driver, monster, AiEvent::Stomped);
        return -1;
    }
    if (m->takeHit() > 0) {
        queueAiEvent(driver, monster, AiEvent::Stomped);
        return 0;
    }
    killByStomp(driver, monster, *m);
    return 1;
}

void EncounterRules::onTouchingMonster(GameDriver& driver, Quenda::Entity* monster) {
    if (driver.getState() != GameDriver::STATE_NORMAL) return;
    MonsterComponent* m = liveComponent<MonsterComponent>(monster);
    if (!m) return;
    // A frozen or switched-off monster touches nobody.
    AiComponent* ai = monster->getComponent<AiComponent>();
    if ((ai && (!ai->isActive() || ai->isFrozen())) || driver.isHeroInvisible()) return;
    if (m->hasDeadlyArms()) driver.beTouched();
    queueAiEvent(driver, monster, AiEvent::Touched);
}

void EncounterRules::onCatchGold(GameDriver& driver, Quenda::Entity* pickup, b2Body* body) {
    (void)body;  // the coin's flight to the display starts from it, once the display has one
    PickupComponent* p = liveComponent<PickupComponent>(pickup);
    // The other classes stay where they are until their effects exist.
    if (!p || p->getPickupClass() != PickupClass::Coin) return;
    catchCoin(*p);
    // Deleted at once, so a second contact in the same step finds nothing to catch.
    driver.removeEntity(pickup);
}

void EncounterRules::onPressingButton(GameDriver& driver, Quenda::Entity* button) {
    ButtonComponent* b = liveComponent<ButtonComponent>(button);
    // A switched-off button does nothing until something switches it on.
    if (!b || !b->isActive()) return;
    if (b->getButtonClass() == ButtonClass::EndGame && !b->isDone()) {
        b->setDone(true);
        SoundDriver::getInstance()->playSound(SoundDriver::DOORBUTTON);
        driver.onDepart();
    }
}

void EncounterRules::onReleasingButton(GameDriver& driver, Quenda::Entity* button) {
    (void)driver;
    (void)button;
}

void EncounterRules::addEffect(GameDriver& driver, const std::string& name, const engine::Vec2& position) {
    MapLayer* layer = driver.getMapLayer();
    if (!layer) return;
    const DataMap& description = DataIndexManager::getInstance().getParticleData(name);
    if (description.empty()) return;
    engine::RefPtr<engine::ParticleSystem> fx = engine::ParticleSystem::createWithDictionary(description);
    if (!fx) return;
    fx->setPosition(position);
    fx->setAutoRemoveOnFinish(true);
    layer->addChild(fx, EFFECT_Z_ORDER);
}
