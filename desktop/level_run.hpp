#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// A scripted play of one level: follows the game each frame, writes the trace, stops the run a second
// after the level ends, and sums up the play in one RESULT line.
class LevelRun {
public:
    static constexpr int FRAMES_AFTER_END = 60;

    // A scripted run ends a second after the level; a player at a window keeps the end dialogs.
    explicit LevelRun(bool endWithTheLevel = true);
    // False when the trace file cannot be opened.
    bool openTrace(const std::string& path);
    ~LevelRun();

    // Gives the profile each item's stock, then takes it into the level; an unknown id is skipped.
    static void carry(const std::vector<std::pair<std::string, int>>& items);
    // The run does not end with the level before this frame.
    void setLastInputFrame(int frame) { _lastInputFrame = frame; }
    void onFrame(int frame);
    // `RESULT {json}`: frames, state, lives, coins, shurikens, score, kills, deaths, eggs, pp (of a won
    // attempt), missions, x, y, time, result; screen, world, level, dialog, alert, gems, unlocked.
    std::string resultLine() const;

private:
    void writeTrace(const std::string& event);

    std::FILE* _trace = nullptr;
    bool _endWithTheLevel = true;
    int _frame = 0;
    int _frames = 0;
    int _endedAt = -1;
    int _state = 0;
    int _lives = 0, _coins = 0, _shurikens = 0, _score = 0, _kills = 0, _deaths = 0, _eggs = 0, _pp = 0;
    std::string _missions = "[]";  // per mission of the level: [completed, closed]
    float _x = 0, _y = 0, _time = 0;
    std::string _result = "playing";
    std::string _named = "{}";     // named entities other than the hero: {"name":[x,y],...}
    std::string _spawned = "{}";   // named spawners: {"name":count,...}
    std::string _boss = "none";    // the boss fight: "none", "fighting" or "gone"
    std::string _controls = "{}";  // the touch controls last seen: {"left":[x,y,scale],...}
    std::string _hud;              // the heads-up display as last seen
    std::string _mode = "none";    // "play", or the layout editor's "edit" or "try"
    int _saved = -1;               // the layout editor's last write code
    int _lastInputFrame = -1;
    std::string _selection;  // the screens' and dialogs' fields, as last seen
};

}  // namespace desktop
