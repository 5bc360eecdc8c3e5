#pragma once

#include <string>

namespace desktop {

// The runner's view of the player's progress, for scripted checks.
class ProgressRun {
public:
    // Makes a catalogued map the current level and builds its missions; false for a map outside the
    // catalogue (it plays without a level record).
    static bool prepareLevel(const std::string& map);
    // `PROGRESS {json}`: balances, item stock, and per world its lock, unlocked levels and level
    // records; the achievements' progress.
    static std::string progressLine();
    // `OPEN-WORLD {json}`: whether turning to the world opens it, else the alert text.
    static std::string openWorldLine(const std::string& id);
};

}  // namespace desktop
