#pragma once

#include <string>

#include "data/data_enums.hpp"
#include "engine/base/geometry.hpp"

class b2Body;
class GameDriver;

namespace Quenda {
class Entity;
}

// What the hero's meetings with monsters mean: stomps, touches, the grinder, and the kills they make.
// Called from the driver's contact rules, inside a physics step: nothing here changes a body directly
// (removal goes through the driver, which defers body work; behaviour events are queued).
class EncounterRules {
public:
    static constexpr const char* DYING_EFFECT = "mobdying";
    static constexpr const char* FROZEN_DYING_EFFECT = "fxicyexplosion";
    // Above every entity of the map layer, whose z-orders stay in single figures.
    static constexpr int EFFECT_Z_ORDER = 50;
    // Bombs and grinders take only monsters up to this many hit points.
    static constexpr int MAX_SMALL_HP = 9;

    // -1: not stomped (not in normal play, not stompable); 0: hurt; 1: killed and removed.
    static int onStompingMonster(GameDriver& driver, Quenda::Entity* monster);
    // A monster's arms reached the hero: deadly arms touch it unless it is shielded or invisible.
    static void onTouchingMonster(GameDriver& driver, Quenda::Entity* monster);
    // A small monster in a vacuum's grinder dies; true when it was taken.
    static bool onMonsterInGrinder(GameDriver& driver, Quenda::Entity* monster);

    // True when the monster carries the ice block of a frozen effect.
    static bool isFrozen(Quenda::Entity* monster);
    // Shows the monster's hit points on its health bar, making the bar when it has none.
    static void showHealth(Quenda::Entity* monster);
    // The dying effect at the monster ("fxicyexplosion" when frozen).
    static void addDyingEffect(GameDriver& driver, Quenda::Entity* monster);
    // Reports the kill (the hero's walking and jumping flags, the given way and class) and removes it.
    static void reportKill(GameDriver& driver, Quenda::Entity* monster, bool stomping, bool shooting,
                           PickupClass pickupClass);

    // Points added and the score shown again.
    static void addScore(int points);
    // Where the entity is, in map-layer pixels: its body's place, else its node's.
    static engine::Vec2 positionOf(Quenda::Entity* entity);
    // A particle effect of the data index at a position (pixels) on the map layer, removed when it is
    // done; nothing without a map layer or such an effect.
    static void addEffect(GameDriver& driver, const std::string& name, const engine::Vec2& position);
};
