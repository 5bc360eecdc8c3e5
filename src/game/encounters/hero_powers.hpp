#pragma once

#include "data/data_enums.hpp"

class GameDriver;
class PowerStateData;

// The powers and timed effects the rules give the hero, by trigger. Power states merge with equal
// ones; timed effects already running are extended instead of doubled.
class HeroPowers {
public:
    // Speed × 2 for 5 s and the flash aura.
    static void flash(GameDriver& driver);
    // Jump force + 6 for 5 s and the Hancock aura.
    static void hancock(GameDriver& driver);
    // Magnet reach + 5 for 8 s and the magnet aura.
    static void magneto(GameDriver& driver);
    // Giant and shielded for the seconds.
    static void spinach(GameDriver& driver, float seconds);
    // Invisible for the seconds.
    static void hollow(GameDriver& driver, float seconds);
    // Shielded in a bubble for 3 s.
    static void bubbleShield(GameDriver& driver);
    // The harmful state of a Shit hazard: no speed and 0.4 of the jump force for 3 s.
    static void slowDown(GameDriver& driver);
    // A state of the pickup's own description (merged); false without a power component.
    static bool addState(GameDriver& driver, const PowerStateData& data);
};
