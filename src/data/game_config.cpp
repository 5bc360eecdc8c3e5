/*
 * Serves the keys and the integer mask that the build supplies as macros; compilation stops if one
 * is undefined. Only the data key can be replaced at run time.
 */
#include "data/game_config.hpp"

#ifndef PLATFORMER_DATA_KEY
#error "PLATFORMER_DATA_KEY is set by cmake/Settings.cmake"
#endif
#ifndef PLATFORMER_SETTINGS_KEY
#error "PLATFORMER_SETTINGS_KEY is set by cmake/Settings.cmake"
#endif
#ifndef PLATFORMER_INT_MASK
#error "PLATFORMER_INT_MASK is set by cmake/Settings.cmake"
#endif

namespace {
// Built on first call, so static initializers elsewhere can use it.
std::string& dataKey() {
    static std::string key = PLATFORMER_DATA_KEY;
    return key;
}
}  // namespace

const std::string& GameConfig::getDataKey() { return dataKey(); }

bool GameConfig::setDataKey(std::string_view key) {
    // DataUtils neither encodes nor decodes with an empty key, so the current one is kept.
    if (key.empty()) return false;
    dataKey() = std::string(key);
    return true;
}

void GameConfig::resetDataKey() { dataKey() = PLATFORMER_DATA_KEY; }

const std::string& GameConfig::getSettingsKey() {
    static const std::string key = PLATFORMER_SETTINGS_KEY;
    return key;
}

uint16_t GameConfig::getIntMask() { return static_cast<uint16_t>(PLATFORMER_INT_MASK); }
