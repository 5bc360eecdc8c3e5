/*
 * Reads the extra keys of item and world achievements and looks for a world among those an event
 * unlocked; a bad key is reported, but the achievement is kept.
 */
#include "progression/achievements.hpp"

#include <algorithm>

#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "progression/catalogue_file.hpp"

void ItemAchievement::readClassKeys(const engine::ValueMap& definition) {
    const std::string item = Lirana::ValueMapUtils::tryGetString("item", definition, "None");
    _item = progression::pickupClassOf(item);
    if (_item == PickupClass::None)
        reportDataError(FILE_NAME, "item", "achievement \"" + getId() + "\" counts no known item \"" + item + "\"");
}

void UnlockWorldAchievement::readClassKeys(const engine::ValueMap& definition) {
    _world = Lirana::ValueMapUtils::tryGetString("name", definition, "");
    if (_world.empty()) reportDataError(FILE_NAME, "name", "achievement \"" + getId() + "\" names no world");
}

int UnlockWorldAchievement::countOf(const AchievementEvent& e) const {
    const auto& ids = e.unlockedWorlds;
    // A match adds 1 however often the id is listed, so an event naming the same world twice still
    // counts once.
    return std::find(ids.begin(), ids.end(), _world) != ids.end() ? 1 : 0;
}
