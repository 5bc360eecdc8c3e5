/*
 * Connects the profile to the progression singletons through callbacks, and frees those
 * singletons.
 */
#include "progression/progression_catalogues.hpp"

#include "data/profile_manager.hpp"
#include "progression/achievement_manager.hpp"
#include "progression/level_manager.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/player_manager.hpp"

namespace progression {

void connectProfile() {
    ProfileManager::setCatalogueProviders(
        []() -> ProfileRecordCatalogue* { return LevelManager::getInstance(); },
        []() -> ProfileRecordCatalogue* { return AchievementManager::getInstance(); });
    ProfileManager::setCarriedProvider([] {
        // With no player session the answer is an empty map, so nothing counts as carried.
        PlayerManager* player = PlayerManager::peekInstance();
        return player ? player->getCarriedAmounts() : std::map<std::string, int>();
    });
}

}  // namespace progression

namespace progression {

void freeCatalogues() {
    // The player goes before the level, achievement and pickup managers that its settlement code
    // calls.
    PlayerManager::freeInstance();
    AchievementManager::freeInstance();
    LevelManager::freeInstance();
    PickupManager::freeInstance();
}

}  // namespace progression
