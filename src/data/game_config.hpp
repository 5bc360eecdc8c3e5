#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Build settings of the game library. The defaults come from the build (cmake/Settings.cmake); the
// runner and the tools may replace the data key from their command line.
class GameConfig {
public:
    static constexpr size_t DATA_KEY_LENGTH = 16;

    // The key of every encoded game data file.
    static const std::string& getDataKey();
    // Refuses an empty key (it gives no encoding); answers whether the key was taken.
    static bool setDataKey(std::string_view key);
    // Back to the built-in key.
    static void resetDataKey();

    // The key of the settings store.
    static const std::string& getSettingsKey();
    // The mask of amounts held in memory.
    static uint16_t getIntMask();
};
