// The ends of an attempt and the missions of a level: what goes back to the profile and the level record.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/data_error.hpp"
#include "data/profile_manager.hpp"
#include "progression/achievement_manager.hpp"
#include "progression/level_manager.hpp"
#include "progression/mission_property.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/player_manager.hpp"

namespace {

void addToBalance(EncryptedInt& balance, int64_t delta) {
    balance.setValue(static_cast<int>(std::clamp<int64_t>(int64_t(balance.getValue()) + delta, 0, INT_MAX)));
}

void grantReward(PickupClass reward, int amount, const std::string& source) {
    ProfileManager* profile = ProfileManager::getInstance();
    switch (reward) {
        case PickupClass::Coin: return addToBalance(profile->getGold(), amount);
        case PickupClass::Gem: return addToBalance(profile->getCash(), amount);
        case PickupClass::Ice:
        case PickupClass::Gold:
        case PickupClass::Vacuum:
        case PickupClass::Spinach:
        case PickupClass::Hollow: break;
        default: return;
    }
    PickupProperty* item = PickupManager::getInstance()->getPickupByClass(reward);
    if (!item) {
        reportDataError(source, "reward", "no shop item of the reward's class; nothing is granted");
        return;
    }
    EncryptedInt stock(profile->getPickupAmount(item->getId()));
    addToBalance(stock, amount);
    profile->setPickupAmount(item->getId(), stock.getValue());
}

}  // namespace

void PlayerManager::initMissions(LevelProperty* level, const DataList& missions) {
    _missions.clear();
    clearListeners();
    if (!level) return;
    const std::string source = level->getId() + LevelProperty::MISSION_SUFFIX;
    for (size_t i = 0; i < missions.size(); ++i) {
        // The level record has three completion flags; the level's loader dropped any beyond them.
        if (i >= size_t(MissionProperty::MAX_MISSIONS)) break;
        if (missions[i].getType() != DataValue::Type::MAP) {
            reportDataError(source, "missions", "a mission that is not an object is skipped");
            continue;
        }
        auto mission = MissionProperty::createFromData(int(i), missions[i].asValueMap(), source);
        if (!mission) continue;
        if (level->isMissionCompleted(int(i))) {
            mission->setCompleted(true);
            mission->setClosed(true);
        }
        _missions.push_back(std::move(mission));
    }
}

void PlayerManager::initMissions(LevelProperty* level) {
    initMissions(level, level ? level->getMissions() : DataList());
}

void PlayerManager::finish() {
    if (!beginSettlement(Outcome::WON)) return;
    ProfileManager* profile = ProfileManager::getInstance();
    // What the attempt gained is added: coins credited to the profile during play are kept.
    _coinsGained = getCoins() - _coinsAtInit;
    addToBalance(profile->getGold(), _coinsGained);
    _coins.setValue(0);
    markPickups();
    returnPickupsToStock();
    _refillAllowed = true;
    settleLevel();
    clearListeners();
    postAchievements();
    addToBalance(profile->getPowerPoints(), getPowerPoints());
    profile->save();
}

void PlayerManager::gameOver() {
    if (!beginSettlement(Outcome::LOST)) return;
    _coins.setValue(0);
    markPickups();
    returnPickupsToStock();
    _refillAllowed = true;
    _missions.clear();
    clearListeners();
    postAchievements();
    ProfileManager::getInstance()->save();
}

void PlayerManager::gameDismissed() {
    if (!beginSettlement(Outcome::QUIT)) return;
    _coins.setValue(0);
    markPickups();
    returnPickupsToStock();
    _refillAllowed = true;
    _missions.clear();
    clearListeners();
    _event.reset();
}

void PlayerManager::settleLevel() {
    // A map outside the catalogue has no level record: currencies and items settle, nothing else.
    LevelProperty* level = LevelManager::hasInstance() ? LevelManager::getInstance()->getCurrentLevel() : nullptr;
    WorldProperty* world = level ? level->getWorld() : nullptr;
    if (!level || !world) return;
    LevelProperty::Progress& progress = level->getProgress();
    progress.bestEggs = std::max(progress.bestEggs, getEggs());
    // By the position in the list: the displayed number may skip or repeat.
    const int next = level->getListIndex() + 1;
    if (next == world->getUnlockedLevelCount() && next < int(world->getLevels().size()))
        world->setUnlockedLevelCount(next + 1);
    grantMissionRewards(level, world->isSeasonal());
}

void PlayerManager::grantMissionRewards(LevelProperty* level, bool lastOnly) {
    const std::string source = level->getId() + LevelProperty::MISSION_SUFFIX;
    bool paid = false;
    for (auto it = _missions.rbegin(); it != _missions.rend(); ++it) {
        MissionProperty* m = it->get();
        if (!m->counts()) continue;
        level->setMissionCompleted(m->getIndex());
        // The seasonal world pays only the latest mission completed; the others are marked.
        if (!lastOnly || !paid) grantReward(m->getReward(), m->getRewardAmount(), source);
        paid = true;
        // Paid once: a later settlement of the same missions must find it closed.
        m->setClosed(true);
    }
}

void PlayerManager::postAchievements() {
    AchievementManager::getInstance()->postEvent(_event);
    _event.reset();
}
