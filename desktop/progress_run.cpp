/*
 * Connects a run to the saved progress: prepareLevel makes a map the current level before play,
 * progressLine writes the profile, worlds and achievements as one line of JSON, and openWorldLine
 * tries to open a world and reports the outcome. The work is done on the shared manager
 * singletons, so each call sees what earlier calls and the play have changed. Both reports start
 * with a fixed word, then a space and the JSON.
 */
#include "desktop/progress_run.hpp"

#include "data/json_utils.hpp"
#include "data/profile_manager.hpp"
#include "game/level/map_layer.hpp"
#include "progression/achievement_manager.hpp"
#include "progression/level_manager.hpp"
#include "progression/player_manager.hpp"

namespace desktop {

namespace {

// Levels are keyed by id, so a reader need not rely on their order. The mission flags are a plain
// list in the order the level stores them.
DataMap worldState(const WorldProperty& world) {
    DataMap state;
    state["locked"] = DataValue(world.isLocked());
    state["level"] = DataValue(world.getUnlockedLevelCount());
    state["eggs"] = DataValue(world.getTotalEggs());
    DataMap levels;
    for (const auto& level : world.getLevels()) {
        const LevelProperty::Progress& p = level->getProgress();
        DataMap record;
        record["eggs"] = DataValue(p.bestEggs);
        DataList missions;
        for (int flag : p.missions) missions.push_back(DataValue(flag));
        record["missions"] = DataValue(std::move(missions));
        levels[level->getId()] = DataValue(std::move(record));
    }
    state["levels"] = DataValue(std::move(levels));
    return state;
}

}  // namespace

// A map that belongs to no level gives false, but the current level and missions are still set,
// with null, so nothing of an earlier level stays selected.
bool ProgressRun::prepareLevel(const std::string& map) {
    LevelProperty* level = LevelManager::getInstance()->findLevelByFile(map);
    LevelManager::getInstance()->setCurrentLevel(level);
    PlayerManager::getInstance()->initMissions(level);
    // A background prefix that is already set wins over the level's own.
    if (level && !level->getBg().empty() && MapLayer::getBackgroundPrefix().empty())
        MapLayer::setBackgroundPrefix(level->getBg());
    return level != nullptr;
}

// Each inner map is built in full and then moved into root, so it must not be used after its move.
// Gold, cash, power points and pickup amounts are wrapped numbers, read through getValue.
std::string ProgressRun::progressLine() {
    ProfileManager* profile = ProfileManager::getInstance();
    DataMap root;
    root["gold"] = DataValue(profile->getGold().getValue());
    root["cash"] = DataValue(profile->getCash().getValue());
    root["pp"] = DataValue(profile->getPowerPoints().getValue());
    DataMap pickups;
    for (const auto& [name, amount] : profile->getPickups()) pickups[name] = DataValue(amount.getValue());
    root["pickups"] = DataValue(std::move(pickups));
    DataMap worlds;
    // Keyed by world id, with the state of each world built by worldState.
    for (const auto& world : LevelManager::getInstance()->getWorlds())
        worlds[world->getId()] = DataValue(worldState(*world));
    root["worlds"] = DataValue(std::move(worlds));
    DataMap achievements;
    for (const auto& a : AchievementManager::getInstance()->getAchievements()) {
        DataMap state;
        state["level"] = DataValue(a->getLevel());
        state["current"] = DataValue(a->getCurrent());
        state["claimed"] = DataValue(a->isClaimed());
        achievements[a->getId()] = DataValue(std::move(state));
    }
    root["achievements"] = DataValue(std::move(achievements));
    DataMap switches;
    switches["music"] = DataValue(profile->getMusic());
    switches["sounds"] = DataValue(profile->getSounds());
    switches["vibration"] = DataValue(profile->getVibration());
    root["settings"] = DataValue(std::move(switches));
    return "PROGRESS " + Lirana::JsonUtils::getJsonFromValue(DataValue(std::move(root)), false);
}

// This is an action and not a query: the call asks the manager to open the world. On success
// "result" is "opened", otherwise it is the manager's message.
std::string ProgressRun::openWorldLine(const std::string& id) {
    WorldProperty::Opening opening = LevelManager::getInstance()->openWorld(id);
    DataMap root;
    root["world"] = DataValue(id);
    root["result"] = DataValue(opening.opened ? "opened" : opening.message);
    return "OPEN-WORLD " + Lirana::JsonUtils::getJsonFromValue(DataValue(std::move(root)), false);
}

}  // namespace desktop
