/*
 * Applies what a pickup or a shop item gives the hero, along with its score, display, sound and
 * progress events. Touching a pickup and using an item are separate entries, but a power pickup
 * with a matching shop item crosses over by asking the driver to use that item. Catching consumes
 * the pickup whatever its effect did, while using reports failure so that the caller can keep the
 * item.
 */
#include "game/encounters/pickup_rules.hpp"

#include <box2d/b2_body.h>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/sound_driver.hpp"
#include "game/bullets/bullet_driver.hpp"
#include "game/components/pickup/pickup_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/encounters/encounter_rules.hpp"
#include "game/encounters/hero_powers.hpp"
#include "game/factory/component_utils.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/level/map_layer.hpp"
#include "game/powers/power_state.hpp"
#include "hud/hud_driver.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/pickup_property.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"

namespace {
PlayerManager* player() { return PlayerManager::getInstance(); }

int points(const char* name) { return DataIndexManager::getInstance().getScores(name); }

// The pickup's place on the screen, where its flight to the display starts.
engine::Vec2 screenPositionOf(GameDriver& d, Quenda::Entity* pickup) {
    // Without a map layer the level position is returned unconverted.
    engine::Vec2 at = EncounterRules::positionOf(pickup);
    if (MapLayer* layer = d.getMapLayer()) at = layer->convertToWorldSpace(at);
    return at;
}

// A Power pickup of a named power class uses the shop item of that power.
void usePowerItem(GameDriver& d, PickupClass itemClass) {
    PickupProperty* item = PickupManager::getInstance()->getPickupByClass(itemClass);
    if (!item) {
        const std::string* name = DataIndexManager::getInstance().getClassName(itemClass);
        reportDataError(PickupProperty::FILE_NAME, "class",
                        "no shop item of class " + (name ? *name : std::string("?")) + " for a power pickup");
        return;
    }
    d.usePickup(item);
}

void catchPower(GameDriver& d, const PickupComponent& p) {
    engine::RefPtr<PowerStateData> power = PowerStateData::create(p.getPower());
    // With a matching shop item, that item's fixed strength and duration apply and the pickup's
    // own numbers go unused. The early return also skips the score below, which belongs to states
    // granted directly.
    if (std::optional<PickupClass> item = PickupRules::shopItemFor(power->powerClass)) {
        usePowerItem(d, *item);
        return;
    }
    // No score for a harmful state, nor when the hero has no power component to take it.
    if (HeroPowers::addState(d, *power) && !power->negative) EncounterRules::addScore(points("power"));
}

// Built after the step: a bullet is thrown by the hero, anything else goes again.
void reveal(GameDriver& d, const std::string& prototype) {
    engine::WeakRef<GameDriver> weak(&d);
    // The prototype name is captured by value because the pickup it came from is removed before
    // this runs.
    d.defer([weak, prototype] {
        GameDriver* driver = weak.get();
        if (!driver || !driver->isPrepared() || prototype.empty()) return;
        engine::RefPtr<Quenda::Entity> item = EntityFactory::createFromPrototype(prototype);
        if (!item) return;
        // A bullet that could not be thrown falls through and is removed like any other item.
        if (ComponentUtils::get(item.get(), "bullet") && BulletDriver::throwBullet(*driver, item.get())) return;
        driver->removeEntity(item.get());
    });
}

// The total is raised before the display is refreshed, so the display reads the new number. The
// pickup must still exist here, since its position starts the flying effect.
void catchCounted(GameDriver& d, Quenda::Entity* e, const PickupComponent& p) {
    HudDriver* hud = HudDriver::getInstance();
    if (p.getPickupClass() == PickupClass::Coin) {
        player()->addCoins(p.getValue());
        hud->updateCoins();
        EncounterRules::addScore(points("coin"));
        player()->notifyPickupCollected(PickupClass::Coin);
        hud->showCoinFx(screenPositionOf(d, e));
    } else {
        player()->addShurikens(p.getValue());
        hud->updateShurikens();
        EncounterRules::addScore(points("shuriken"));
        player()->notifyPickupCollected(PickupClass::Shuriken);
        hud->showShurikenFx(screenPositionOf(d, e));
    }
    SoundDriver::getInstance()->playSound(SoundDriver::COIN);
}

// The launch result is ignored: a caught bomb is spent even if it could not be launched, unlike
// one used from the shop.
void launch(GameDriver& d, PickupClass c) {
    if (c == PickupClass::Ice) BulletDriver::launchIceBomb(d);
    if (c == PickupClass::Gold) BulletDriver::launchGoldBomb(d);
    if (c == PickupClass::Vacuum) BulletDriver::launchVacuumBomb(d);
}

// False for a class that does nothing.
bool catchByClass(GameDriver& d, Quenda::Entity* e, const PickupComponent& p) {
    const PickupClass c = p.getPickupClass();
    switch (c) {
        case PickupClass::Coin:
        // Returns at once because catchCounted plays its own sound; the classes that break share
        // the POWER sound below.
        case PickupClass::Shuriken: catchCounted(d, e, p); return true;
        case PickupClass::Power: catchPower(d, p); break;
        case PickupClass::Hidden: reveal(d, p.getItemName()); break;
        case PickupClass::Life:
            // One life per pickup; the pickup's value is not read.
            player()->addLives(1);
            HudDriver::getInstance()->updateLives();
            break;
        case PickupClass::Ice:
        case PickupClass::Gold:
        case PickupClass::Vacuum:
            player()->notifyPickupCollected(c);
            launch(d, c);
            break;
        case PickupClass::Spinach:
            player()->notifyPickupCollected(c);
            HeroPowers::spinach(d, float(p.getValue()));
            break;
        case PickupClass::Hollow:
            player()->notifyPickupCollected(c);
            HeroPowers::hollow(d, float(p.getValue()));
            break;
        case PickupClass::Egg:
            player()->notifyPickupCollected(c);
            player()->addEggs(1);
            HudDriver::getInstance()->updateEggs(screenPositionOf(d, e));
            break;
        // No effect and no sound, yet the caller still removes the pickup, as it does not look at
        // this result.
        default: return false;
    }
    SoundDriver::getInstance()->playSound(SoundDriver::POWER);
    return true;
}

// Locked controls stop a bomb; the item is kept.
bool launchUsed(GameDriver& d, PickupClass c) {
    if (c == PickupClass::Ice) return BulletDriver::launchIceBomb(d);
    if (c == PickupClass::Gold) return BulletDriver::launchGoldBomb(d);
    return BulletDriver::launchVacuumBomb(d);
}
}  // namespace

void PickupRules::onCatchGold(GameDriver& driver, Quenda::Entity* pickup, b2Body* body) {
    (void)body;
    PickupComponent* p = pickup && !pickup->isDeleted() ? pickup->getComponent<PickupComponent>() : nullptr;
    if (!p) return;
    // The effect may delete the pickup; this reference keeps the object valid for the isDeleted
    // check after it.
    engine::RefPtr<Quenda::Entity> held(pickup);
    catchByClass(driver, pickup, *p);
    // If the effect already deleted it, there is neither a leftover nor a second removal.
    if (pickup->isDeleted()) return;
    driver.leaveLeftover(pickup);
    // Deleted at once, so a second contact in the same step finds nothing to catch.
    driver.removeEntity(pickup);
}

// Every effect runs before the event, so a class that returns false early leaves no trace in the
// progress counts. Of the classes handled, only the three timed powers add score.
bool PickupRules::usePickup(GameDriver& d, const PickupProperty* item) {
    if (!item) return false;
    const PickupClass c = item->getType();
    switch (c) {
        case PickupClass::Flash:
        case PickupClass::Hancock:
        case PickupClass::Magneto:
            if (c == PickupClass::Flash) HeroPowers::flash(d);
            if (c == PickupClass::Hancock) HeroPowers::hancock(d);
            if (c == PickupClass::Magneto) HeroPowers::magneto(d);
            EncounterRules::addScore(points("power"));
            break;
        case PickupClass::Ice:
        case PickupClass::Gold:
        case PickupClass::Vacuum:
            // Leaves before the event, so a bomb that did not launch does not count as used.
            if (!launchUsed(d, c)) return false;
            break;
        // Shop items last a fixed 5 s, while caught spinach and hollow pickups take their seconds
        // from the pickup's value.
        case PickupClass::Spinach: HeroPowers::spinach(d, 5); break;
        case PickupClass::Hollow: HeroPowers::hollow(d, 5); break;
        default: return false;
    }
    PickupUsedEvent event;
    event.pickupClass = c;
    // Records how the hero was moving at the moment of use.
    event.walking = d.getDirection() != MoveDirection::NONE;
    event.jumping = d.isJumping();
    player()->notifyPickupUsed(event);
    return true;
}

// The items returned here are handled in usePickup by direct calls to HeroPowers, so a power
// pickup cannot lead back into another pickup. None gives no item, and catchPower then adds the
// state itself.
std::optional<PickupClass> PickupRules::shopItemFor(PowerClass powerClass) {
    switch (powerClass) {
        case PowerClass::Speed: return PickupClass::Flash;
        case PowerClass::JumpForce: return PickupClass::Hancock;
        case PowerClass::Magnet: return PickupClass::Magneto;
        case PowerClass::None: break;
    }
    return std::nullopt;
}
