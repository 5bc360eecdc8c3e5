#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desktop {

// What the command line asks of the runner.
struct RunnerOptions {
    std::string contentDir;   // empty: the built demo content beside the executable
    std::string writableDir;  // empty: the per-user data directory
    bool headless = false;
    bool showcase = false;  // the engine showcase instead of the game
    int frames = -1;        // headless: run this many frames, then exit; -1 runs until the scene ends it
    int width = 960, height = 640;
    std::string screenshot;  // PNG of the last frame
    int screenshotEvery = 0;
    std::string screenshotDir;
    std::string inputScript;
    std::optional<uint64_t> seed;
    std::string dataKey;      // empty: the built-in data key
    std::string viewMap;      // a level map shown by the viewer instead of the game
    std::string levelMap;     // a level map played at once instead of the menu
    std::string screen;       // a screen opened at once: "controls" (the control layout editor), "levels"
    std::string profileFile;  // a plain JSON profile saved as the player's before the start
    std::string traceFile;    // the game events of a --level play
    std::vector<std::pair<std::string, int>> carry;  // shop items taken into a --level play
    std::string backgroundPrefix;                    // the viewed map's background; empty: the default
    bool gallery = false;                            // the interface toolkit's gallery instead of the menu
    bool progress = false;  // print the profile's progress (after the level, when one is played)
    std::string openWorld;  // a world to turn to: prints whether it opens
    bool help = false;
};

struct ParsedOptions {
    RunnerOptions options;
    std::string error;  // empty when the command line is sound
    bool ok() const { return error.empty(); }
};

ParsedOptions parseRunnerOptions(const std::vector<std::string>& args);
std::string runnerUsage(const std::string& program);

}  // namespace desktop
