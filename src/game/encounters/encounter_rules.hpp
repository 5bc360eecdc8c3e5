#pragma once

#include <string>

#include "engine/base/geometry.hpp"

class b2Body;
class GameDriver;

namespace Quenda {
class Entity;
}

// What the level's contacts mean for the player: stomping and touching monsters, catching coins,
// pressing buttons. Called from the driver's contact rules, inside a physics step: nothing here changes
// a body directly (removal goes through the driver, which defers body work).
class EncounterRules {
public:
    static constexpr const char* DYING_EFFECT = "mobdying";
    // Above every entity of the map layer, whose z-orders stay in single figures.
    static constexpr int EFFECT_Z_ORDER = 50;

    // -1: not stomped (not in normal play, not stompable); 0: hurt; 1: killed and removed.
    static int onStompingMonster(GameDriver& driver, Quenda::Entity* monster);
    // A monster's arms reached the hero: deadly arms touch it unless it is invisible.
    static void onTouchingMonster(GameDriver& driver, Quenda::Entity* monster);
    // A pickup the hero's body reached; coins are counted and taken away, once.
    static void onCatchGold(GameDriver& driver, Quenda::Entity* pickup, b2Body* body);
    // The end-game button sends the hero home, once.
    static void onPressingButton(GameDriver& driver, Quenda::Entity* button);
    static void onReleasingButton(GameDriver& driver, Quenda::Entity* button);

    // A particle effect of the data index at a position (pixels) on the map layer, removed when it is
    // done; nothing without a map layer or such an effect.
    static void addEffect(GameDriver& driver, const std::string& name, const engine::Vec2& position);
};
