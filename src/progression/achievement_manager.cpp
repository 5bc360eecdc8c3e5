/*
 * Builds the achievement list from the catalogue file and carries progress between it and the
 * profile's records. The constructor fills the list first and only then applies saved records,
 * because loading walks the achievements already built. Events go to each unfinished achievement
 * in turn, and the id ties an achievement to its record.
 */
#include "progression/achievement_manager.hpp"

#include <set>

#include "data/data_error.hpp"
#include "progression/catalogue_file.hpp"

AchievementManager::AchievementManager() {
    init();
    // Made again after a free, it takes the saved progress back: a save must not write defaults over it.
    if (ProfileManager::hasInstance()) loadFromRecords(ProfileManager::getInstance()->getAchievementRecords());
}

// Progress lives in the dropped objects, so after this call each achievement stands at level 1
// with count 0 until records are loaded.
void AchievementManager::init() {
    _achievements.clear();
    const char* file = AchievementProperty::FILE_NAME;
    std::set<std::string> ids;
    for (const DataValue& entry :
         progression::catalogueList(file, progression::readCatalogueFile(file), "achievements")) {
        if (entry.getType() != DataValue::Type::MAP) {
            reportDataError(file, "achievements", "an entry that is not an object is skipped");
            continue;
        }
        auto achievement = AchievementProperty::createFromData(entry.asValueMap());
        if (!achievement) continue;
        // Progress is stored under the id, so two achievements sharing one would overwrite each
        // other's record; the first in file order stays.
        if (!ids.insert(achievement->getId()).second) {
            reportDataError(file, "id", "a second achievement \"" + achievement->getId() + "\" is skipped");
            continue;
        }
        _achievements.push_back(std::move(achievement));
    }
}

void AchievementManager::postEvent(const AchievementEvent& event) {
    for (const auto& a : _achievements)
        if (!a->isFinished()) a->processEvent(event);
}

AchievementProperty* AchievementManager::findAchievement(const std::string& id) const {
    for (const auto& a : _achievements)
        if (a->getId() == id) return a.get();
    return nullptr;
}

void AchievementManager::loadFromRecords(const DataMap& records) {
    for (const auto& a : _achievements) {
        auto it = records.find(a->getId());
        if (it != records.end() && it->second.getType() == DataValue::Type::MAP)
            a->loadFromData(it->second.asValueMap());
    }
}

void AchievementManager::saveToRecords(DataMap& records) {
    for (const auto& a : _achievements) {
        // A first save creates the entry here; an existing map is reused, so keys that
        // convertToData does not write stay in it.
        DataValue& record = records[a->getId()];
        if (record.getType() != DataValue::Type::MAP) record = DataValue(DataMap());
        a->convertToData(record.asValueMap());
    }
}
