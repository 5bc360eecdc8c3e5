#pragma once

#include <functional>
#include <string>

#include "engine/base/geometry.hpp"

class GameDriver;

namespace Quenda {
class Entity;
}

// Where the level meets the rest of the game: the player's session, the heads-up display, the dialogs,
// effects on the map layer, the current world. The driver's rules call these instead of reaching each
// module themselves.
class LevelFlow {
public:
    static std::string currentWorldName();
    // A particle description of the data index at a position (pixels) on the map layer, removed when done.
    static void addEffect(const std::string& name, const engine::Vec2& position);

    static void startAttempt(GameDriver& driver);
    static void showTime(float secondsLeft);
    // Lives, coins, shurikens and score as the player's session has them.
    static void refreshHud();
    // A saved player (no lives left) gets one life back and play resumes.
    static void giveLifeIfSaved(GameDriver& driver);
    // Takes a life; answers how many remain.
    static int takeLife();
    static int getLives();
    static void finishAttempt(GameDriver& driver);
    static void endAttemptLost(GameDriver& driver);
    static void vibrate();

    static void showPause(GameDriver& driver);
    static void showSaveMe(GameDriver& driver, std::function<void(bool)> result);
    static void showLose(GameDriver& driver);
    static void showWin(GameDriver& driver);
    static void showMissions(GameDriver& driver, std::function<void()> closed);

    // Renders the map layer to "card.png"; the score is posted only once the picture is written.
    static void captureScreen(GameDriver& driver);
    static void openDoor(GameDriver& driver, Quenda::Entity* door);
    // Builds the boss at its location; false (a data error) when the location or prototype is missing.
    static bool bringBoss(GameDriver& driver, const std::string& prototype, const std::string& location,
                          const std::string& arrival, const std::string& departure);
};
