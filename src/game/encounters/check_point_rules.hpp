#pragma once

#include <string>

class GameDriver;

namespace Quenda {
class Entity;
}

// What passing a checkpoint does, by its class (parameters from its data record), and the end of a
// boss fight.
class CheckPointRules {
public:
    static constexpr float BOSS_DROP_METRES = 8.0f;

    static void onTouchingCheckPoint(GameDriver& driver, Quenda::Entity* checkpoint);
    // No current boss, the fight is over, its departure message shown; runs once per fight.
    static void onBossGone(GameDriver& driver);
    // Builds the boss 8 m above the named location's body, its node on the map layer, and shows its arrival.
    // False (a data error) when the prototype or the location is missing.
    static bool bringBoss(GameDriver& driver, const std::string& prototype, const std::string& location,
                          const std::string& arrival, const std::string& departure);
};
