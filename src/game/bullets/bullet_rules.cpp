/*
 * Carries out what shurikens, bombs and mines do to monsters, the hero and each other. Contacts
 * enter through onBulletContact, and the bullet's protocol decides which hit or explosion follows.
 * A bomb or mine has its position read first, is retired, and then affects what a radial search
 * finds, except the vacuum bomb, which spawns an entity instead. Since this can run inside the
 * physics step, coins, vacuums and bullet explosions are built in work passed to driver.defer,
 * which keeps a weak driver reference and checks it when run.
 */
#include "game/bullets/bullet_rules.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "behaviour/ai_component.hpp"
#include "behaviour/ai_events.hpp"
#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/sound_driver.hpp"
#include "data/value_map_utils.hpp"
#include "engine/base/random.hpp"
#include "game/bullets/bullet_component.hpp"
#include "game/bullets/bullet_protocol.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/hazard/hazard_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/encounters/encounter_rules.hpp"
#include "game/encounters/entity_search.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/factory/level_context.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_units.hpp"
#include "game/physics/physics_world.hpp"
#include "game/timing/explosion_timing.hpp"
#include "game/timing/frozen_timing.hpp"
#include "game/timing/timing_component.hpp"
#include "hud/hud_driver.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {

// Bombs spare the big ones.
constexpr int BOMB_MAX_HP = 9;
constexpr int MINE_RAYS = 36;
constexpr float MINE_RADIUS = 3.0f;
// The blast reaches mines one after another: one 2 m away gets a 0.2 s fuse, one at the 3 m edge
// 0.3 s.
constexpr float FUSE_PER_METRE = 0.1f;
constexpr int MAX_GOLD = 100;

b2Body* bodyOf(Quenda::Entity* e) {
    PhysicsComponent* physics = e ? e->getComponent<PhysicsComponent>() : nullptr;
    return physics ? physics->getBody() : nullptr;
}

// Metres in every case: the body first, then the render node converted from pixels, then the
// origin. The entity must not be null, as the fallback reads it unchecked.
b2Vec2 positionOf(Quenda::Entity* e) {
    if (b2Body* body = bodyOf(e)) return body->GetPosition();
    RenderComponent* render = e->getComponent<RenderComponent>();
    engine::Node* node = render ? render->getNode() : nullptr;
    return node ? pixelsToMeters(node->getPosition()) : b2Vec2(0, 0);
}

bool flag(Quenda::Entity* e, const char* key) {
    DataComponent* data = e ? e->getComponent<DataComponent>() : nullptr;
    const DataValue& v = data ? data->get(key) : DataValue::Null;
    return v.asBool();
}

// Two sources count, the data key of FrozenTiming and the AI component, so a monster without an AI
// component can still be frozen.
bool isFrozen(Quenda::Entity* monster) {
    AiComponent* ai = monster->getComponent<AiComponent>();
    return flag(monster, FrozenTiming::DATA_KEY) || (ai && ai->isFrozen());
}

bool prototypeExists(const std::string& name) {
    // A current level has the final word; the global index is asked only when there is no level.
    if (LevelContext* level = LevelContext::getCurrent()) return level->findPrototype(name) != nullptr;
    return DataIndexManager::getInstance().findPrototype(name) != nullptr;
}

void effect(GameDriver& driver, const std::string& name, const b2Vec2& at) {
    EncounterRules::addEffect(driver, name, metersToPixels(at));
}

// The retire every rule shares: the body stops reaching rules now, the entity goes once.
void retire(GameDriver& driver, Quenda::Entity* e, bool dying = false) {
    // Without its link the body yields no entity to BulletProtocol::hit, so further contacts in
    // the same step can't hit it again.
    if (b2Body* body = bodyOf(e)) BodyUserData::none().applyTo(body);
    driver.removeEntity(e, dying);
}

void putOnLayer(GameDriver& driver, Quenda::Entity* e, const b2Vec2& at) {
    RenderComponent* render = driver.getData().getRender(e);
    engine::Node* node = render ? render->getNode() : nullptr;
    if (node && !node->getParent() && driver.getMapLayer())
        driver.getMapLayer()->addChild(engine::RefPtr<engine::Node>(node), node->getLocalZOrder());
    if (bodyOf(e)) {
        driver.adjustPosition(e, at);
    } else if (node) {
        // Added to the node's own position, not put in its place, so an offset the node already
        // has is kept.
        node->setPosition(node->getPosition() + metersToPixels(at));
    }
}

// Bomb settings: a value that is missing, of the wrong type or not finite takes the default.
struct BombData {
    // Borrowed from the bomb's data component and null without one; deferred work gets copies of
    // the values, not this struct.
    const DataMap* map;
    float number(const char* key, float def) const {
        const float v = map ? ValueMapUtils::tryGetFloat(key, *map, def) : def;
        return std::isfinite(v) ? v : def;
    }
    std::string text(const char* key, const char* def) const {
        return map ? ValueMapUtils::tryGetString(key, *map, def) : def;
    }
};

// Movement is read from the driver at the moment of the kill; a frozen victim is credited to the
// Ice pickup.
void reportKill(GameDriver& driver, Quenda::Entity* monster, const MonsterComponent& m, bool frozen) {
    MonsterKilledEvent event;
    event.monsterName = m.getName();
    event.walking = driver.getDirection() != MoveDirection::NONE;
    event.jumping = driver.isJumping();
    event.shooting = true;
    event.pickupClass = frozen ? PickupClass::Ice : PickupClass::None;
    (void)monster;
    PlayerManager::getInstance()->notifyMonsterKilled(event);
}

void scatterGold(GameDriver& driver, const std::string& prototype, int amount, const b2Vec2& at) {
    engine::WeakRef<GameDriver> self(&driver);
    // The job may run after the level has ended: a dead weak reference or an unprepared driver
    // stops it, and the loop asks again before each coin.
    driver.defer([self, prototype, amount, at] {
        GameDriver* d = self.get();
        for (int i = 0; d && d->isPrepared() && i < amount; ++i) {
            engine::RefPtr<Quenda::Entity> coin = EntityFactory::createFromPrototype(prototype);
            if (!coin) return;
            putOnLayer(*d, coin.get(), at);
            // Drawn in order: the seed gives the same shower every run.
            const float r1 = engine::random01(), r2 = engine::random01();
            if (b2Body* body = bodyOf(coin.get())) {
                body->SetLinearDamping(1);
                // Sideways -1 to 1, vertically -0.5 to 0.5: draws of 0.75 and 0.25 give (0.5,
                // -0.25).
                body->ApplyLinearImpulse(b2Vec2(2 * r1 - 1, r2 - 0.5f), body->GetWorldCenter(), true);
            }
        }
    });
}

void explodeIce(GameDriver& driver, const BombData& data, const b2Vec2& at) {
    const float seconds = std::max(0.0f, data.number("ice.duration", 5));
    BulletRules::enumerateEntities(driver, {PhysicsTag::Monster}, at, int(data.number("ice.rays", 360)),
                                   data.number("ice.radius", 6), [seconds](Quenda::Entity* monster, float) {
                                       // Maximum hit points decide, not those left: a monster with
                                       // a maximum of 10 is spared even with 1 left.
                                       MonsterComponent* m = monster->getComponent<MonsterComponent>();
                                       if (m && m->getMaxHp() <= BOMB_MAX_HP)
                                           BulletRules::freezeMonster(monster, seconds);
                                   });
}

void explodeGold(GameDriver& driver, const BombData& data, const b2Vec2& at) {
    std::string prototype = data.text("gold.prototype", "gold");
    const float rawAmount = data.number("gold.amount", 5);
    // number has already replaced a non-finite amount, so the clamp sees a real number: 250 gives
    // 100, -3 gives 0 and 7.9 is cut to 7.
    const int amount = int(std::clamp(rawAmount, 0.0f, float(MAX_GOLD)));
    if (!prototypeExists(prototype)) {
        reportDataError("bomb data", "gold.prototype", "names no prototype: " + prototype);
        // An empty name means no coins; the monsters in range are still removed.
        prototype.clear();
    }
    BulletRules::enumerateEntities(
        driver, {PhysicsTag::Monster}, at, int(data.number("gold.rays", 360)), data.number("gold.radius", 6),
        [&driver, prototype, amount](Quenda::Entity* monster, float) {
            MonsterComponent* m = monster->getComponent<MonsterComponent>();
            if (!m || m->getMaxHp() > BOMB_MAX_HP || monster->isDeleted()) return;
            // Read before retire, because the coins are placed later, when the monster may be
            // gone.
            const b2Vec2 where = positionOf(monster);
            effect(driver, isFrozen(monster) ? "fxicyexplosion" : EncounterRules::DYING_EFFECT, where);
            // Unlike a shuriken kill, this adds no scores, sends no kill event and leaves dying at
            // false.
            retire(driver, monster);
            if (!prototype.empty() && amount > 0) scatterGold(driver, prototype, amount, where);
        });
}

void explodeVacuum(GameDriver& driver, const b2Vec2& at) {
    if (!prototypeExists("vacuum")) {
        // By now explodeBomb has retired the bomb and shown its effect; only the pull is missing.
        reportDataError("Data/index.edt", "prototypes.vacuum", "no such prototype; the vacuum bomb pulls nothing");
        return;
    }
    engine::WeakRef<GameDriver> self(&driver);
    driver.defer([self, at] {
        GameDriver* d = self.get();
        engine::RefPtr<Quenda::Entity> vacuum =
            d && d->isPrepared() ? EntityFactory::createFromPrototype("vacuum") : nullptr;
        if (vacuum) putOnLayer(*d, vacuum.get(), at);
    });
}

}  // namespace

void BulletRules::onBulletContact(GameDriver& driver, Quenda::Entity* bullet, b2Fixture* own, b2Fixture* other,
                                  bool begin) {
    (void)driver;
    BulletComponent* c = bullet && !bullet->isDeleted() ? bullet->getComponent<BulletComponent>() : nullptr;
    engine::RefPtr<BulletProtocol> protocol(c ? c->getProtocol() : nullptr);  // it may be stopped inside
    if (!protocol || !own || !other) return;
    if (begin) {
        protocol->beginContact(nullptr, own, other);
    } else {
        protocol->endContact(nullptr, own, other);
    }
}

bool BulletRules::onBulletHitMonster(GameDriver& driver, BulletComponent* bullet, Quenda::Entity* monster) {
    // Plays for each call, even when the monster turns out not to be shootable.
    SoundDriver::getInstance()->playSound(SoundDriver::STOMP);
    MonsterComponent* m = monster && !monster->isDeleted() ? monster->getComponent<MonsterComponent>() : nullptr;
    if (!m || !m->isShootable()) return false;
    // takeHit gives the hit points left, so a survivor only shows its health and queues the Shot
    // event for its AI; past this block the monster is dead.
    if (m->takeHit() > 0) {
        EncounterRules::showHealth(monster);
        queueAiEvent(driver, monster, AiEvent::Shot);
        return false;
    }
    PlayerManager::getInstance()->addScores(m->getScores(bullet && bullet->isSpecial() ? "special" : "normal"));
    HudDriver::getInstance()->updateScore();
    // Read while the monster is still whole: the effect, the kill event and the retire below
    // follow from it in that order.
    const bool frozen = isFrozen(monster);
    effect(driver, frozen ? "fxicyexplosion" : EncounterRules::DYING_EFFECT, positionOf(monster));
    reportKill(driver, monster, *m, frozen);
    retire(driver, monster, true);
    return true;
}

void BulletRules::createBulletExploding(GameDriver& driver, const b2Vec2& at) {
    // A position of NaN or infinity would otherwise be passed on as the new entity's place.
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    engine::WeakRef<GameDriver> self(&driver);
    driver.defer([self, at] {
        GameDriver* d = self.get();
        engine::RefPtr<Quenda::Entity> e = d && d->isPrepared() && d->getMapLayer()
                                               ? EntityFactory::createFromPrototype(EXPLOSION_PROTOTYPE)
                                               : nullptr;
        if (e) putOnLayer(*d, e.get(), at);
    });
}

bool BulletRules::explodeBomb(GameDriver& driver, Quenda::Entity* bomb) {
    BulletComponent* c = bomb && !bomb->isDeleted() ? bomb->getComponent<BulletComponent>() : nullptr;
    BulletProtocol* protocol = c ? c->getProtocol() : nullptr;
    if (!protocol) return false;
    const BulletClass kind = protocol->getBulletClass();
    if (kind != BulletClass::Ice && kind != BulletClass::Gold && kind != BulletClass::Vacuum) return false;
    DataComponent* dataComponent = bomb->getComponent<DataComponent>();
    const BombData data{dataComponent ? &dataComponent->getData() : nullptr};
    // Taken before retire, after which the bomb's body can no longer be relied on.
    const b2Vec2 at = positionOf(bomb);
    // Retired first: a bomb touching two fixtures in one step explodes once.
    retire(driver, bomb);
    switch (kind) {
        case BulletClass::Ice:
            effect(driver, data.text("ice.fx", "fxicyexplosion"), at);
            explodeIce(driver, data, at);
            break;
        case BulletClass::Gold:
            effect(driver, data.text("gold.fx", "fxgoldexplosion"), at);
            explodeGold(driver, data, at);
            break;
        default:
            effect(driver, data.text("vacuum.fx", "fxvacuumexplosion"), at);
            explodeVacuum(driver, at);
            break;
    }
    return true;
}

bool BulletRules::explodeMine(GameDriver& driver, Quenda::Entity* mine) {
    HazardComponent* h = mine && !mine->isDeleted() ? mine->getComponent<HazardComponent>() : nullptr;
    if (!h || h->getHazardClass() != HazardClass::Mine) return false;
    const b2Vec2 at = positionOf(mine);
    effect(driver, "fxmineexplosion", at);
    b2Body* hero = driver.getHeroBody();
    // Exactly 3 m still counts, and a giant hero is spared.
    if (hero && (hero->GetPosition() - at).Length() <= MINE_RADIUS && !driver.isHeroGiant())
        driver.onBlownUp(mine, true);
    // Retired before the search, so the mine's own body carries no link when the neighbours are
    // visited.
    retire(driver, mine);
    // Neighbours get a fuse rather than an immediate blast, so a row of mines goes off in sequence
    // instead of one explosion nesting in another.
    enumerateEntities(driver, {PhysicsTag::Hazard}, at, MINE_RAYS, MINE_RADIUS,
                      [&driver](Quenda::Entity* e, float d) { armMine(driver, e, d * FUSE_PER_METRE); });
    SoundDriver::getInstance()->playSound(SoundDriver::EXPLOSION);
    return true;
}

bool BulletRules::onEntityExploding(GameDriver& driver, Quenda::Entity* entity) {
    // The mine rule is tried only when the bomb rule declines; both answer false for other hazards
    // and for deleted entities.
    return explodeBomb(driver, entity) || explodeMine(driver, entity);
}

void BulletRules::enumerateEntities(GameDriver& driver, std::initializer_list<PhysicsTag> tags, const b2Vec2& centre,
                                    int rays, float radius, const Visit& visit) {
    EntitySearch::enumerate(driver, tags, centre, rays, radius, visit);
}

void BulletRules::freezeMonster(Quenda::Entity* monster, float seconds) {
    // A monster already frozen gets more time on the same effect instead of a second one.
    if (TimingComponent* timing = TimingComponent::obtain(monster)) timing->addOrExtend<FrozenTiming>(seconds);
}

void BulletRules::armMine(GameDriver& driver, Quenda::Entity* mine, float seconds) {
    (void)driver;
    HazardComponent* h = mine && !mine->isDeleted() ? mine->getComponent<HazardComponent>() : nullptr;
    if (!h || h->getHazardClass() != HazardClass::Mine) return;
    TimingComponent* timing = TimingComponent::obtain(mine);
    // The first fuse wins: a mine ticking for 0.3 s keeps it when a nearer blast would give 0.1 s.
    if (timing && !timing->getProtocol<ExplosionTiming>()) timing->createProtocol<ExplosionTiming>(seconds);
}
