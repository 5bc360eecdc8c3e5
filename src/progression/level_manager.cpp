/*
 * Builds the world catalogue, links worlds to the ones that unlock them, and moves world state to
 * and from the profile. Construction has a fixed order: read the worlds, link them, then apply
 * saved records to the finished list. Opening a world goes through openWorld, which also tells the
 * achievements and saves when a locked world has just opened.
 */
#include "progression/level_manager.hpp"

#include <set>

#include "data/data_error.hpp"
#include "progression/achievement_manager.hpp"
#include "progression/catalogue_file.hpp"

LevelManager::LevelManager() {
    load();
    // Made again after a free, it takes the saved state back: a save must not write defaults over it.
    if (ProfileManager::hasInstance()) loadFromRecords(ProfileManager::getInstance()->getWorldRecords());
}

void LevelManager::load() {
    const char* file = WorldProperty::FILE_NAME;
    std::set<std::string> ids;
    for (const DataValue& entry : progression::catalogueList(file, progression::readCatalogueFile(file), "worlds")) {
        if (entry.getType() != DataValue::Type::MAP) {
            reportDataError(file, "worlds", "an entry that is not an object is skipped");
            continue;
        }
        auto world = PropertyProtocol::createProperty<WorldProperty>(entry.asValueMap());
        if (!world) continue;
        // World records and unlock links both find a world by its id, so an id may appear once;
        // the first entry in the file wins.
        if (!ids.insert(world->getId()).second) {
            reportDataError(file, "id", "a second world \"" + world->getId() + "\" is skipped");
            continue;
        }
        _worlds.push_back(std::move(world));
    }
    // Links wait until the whole list is read, since a world may unlock one that comes later in
    // the file.
    linkUnlockers();
}

void LevelManager::linkUnlockers() {
    for (const auto& world : _worlds) {
        for (const std::string& id : world->getUnlocks()) {
            // The last world naming it wins.
            if (WorldProperty* target = findWorld(id))
                target->setUnlockingWorld(world.get());
            else
                reportDataError(WorldProperty::FILE_NAME, "unlock",
                                "world \"" + world->getId() + "\" unlocks an unknown world \"" + id + "\"");
        }
    }
}

WorldProperty* LevelManager::findWorld(const std::string& id) const {
    for (const auto& world : _worlds)
        if (world->getId() == id) return world.get();
    return nullptr;
}

LevelProperty* LevelManager::findLevelByFile(const std::string& filename) const {
    // The name must match in full, as in "Maps/lev3.tmx"; if several levels share a map, the first
    // in catalogue order is returned.
    for (const auto& world : _worlds)
        for (const auto& level : world->getLevels())
            if (level->getFilename() == filename) return level.get();
    return nullptr;
}

WorldProperty::Opening LevelManager::openWorld(const std::string& id) {
    WorldProperty* world = findWorld(id);
    if (!world) return {false, "COMING SOON..."};
    // Taken before open(), which can change the state. A world that was already open gives false
    // here, so turning to it again posts no second unlock event.
    const bool wasLocked = world->isLocked();
    WorldProperty::Opening opening = world->open();
    if (opening.opened && wasLocked) {
        AchievementEvent event;
        event.unlockedWorlds.push_back(id);
        // The event goes out before the save so that the progress it adds is in place when the
        // profile is written.
        AchievementManager::getInstance()->postEvent(event);
        ProfileManager::getInstance()->save();
    }
    return opening;
}

void LevelManager::loadFromRecords(const DataMap& records) {
    for (const auto& world : _worlds) {
        auto it = records.find(world->getId());
        if (it != records.end() && it->second.getType() == DataValue::Type::MAP)
            world->loadFromData(it->second.asValueMap());
    }
}

void LevelManager::saveToRecords(DataMap& records) {
    for (const auto& world : _worlds) {
        DataValue& record = records[world->getId()];
        // The world writes its state into a map, so a new or non-map entry is first replaced by an
        // empty one.
        if (record.getType() != DataValue::Type::MAP) record = DataValue(DataMap());
        world->convertToData(record.asValueMap());
    }
}
