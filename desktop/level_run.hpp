#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace desktop {

// A scripted play of one level: follows the game each frame, writes the trace, stops the run a second
// after the level ends, and sums up the play in one RESULT line.
class LevelRun {
public:
    static constexpr int FRAMES_AFTER_END = 60;

    // A scripted run ends a second after the level; a player at a window keeps the end dialogs.
    explicit LevelRun(bool endWithTheLevel = true) : _endWithTheLevel(endWithTheLevel) {}
    // False when the trace file cannot be opened.
    bool openTrace(const std::string& path);
    ~LevelRun();

    void onFrame(int frame);
    // `RESULT {json}`: frames, state, lives, coins, shurikens, score, kills, deaths, x, y, time, result.
    std::string resultLine() const;

private:
    void writeTrace(const std::string& event);

    std::FILE* _trace = nullptr;
    bool _endWithTheLevel = true;
    int _frame = 0;
    int _frames = 0;
    int _endedAt = -1;
    int _state = 0;
    int _lives = 0, _coins = 0, _shurikens = 0, _score = 0, _kills = 0, _deaths = 0;
    float _x = 0, _y = 0, _time = 0;
    std::string _result = "playing";
    std::string _named = "{}";  // named entities other than the hero: {"name":[x,y],...}
};

}  // namespace desktop
