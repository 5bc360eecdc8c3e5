/*
 * Turns one catalogue definition into an achievement of the matching subclass, counts events
 * towards its current tier and pays out claimed tiers. createFromData picks the subclass and init
 * fills it in; afterwards processEvent raises the count, canClaim compares it with the target, and
 * claim pays and steps the level. getCurrentTier is the shared gate: once it returns null, events
 * and claims have no effect. Only level, count and the claimed flag are saved, and loading works
 * out the finished state from the level.
 */
#include "progression/achievement_property.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/profile_manager.hpp"
#include "data/value_map_utils.hpp"
#include "progression/achievements.hpp"
#include "progression/catalogue_file.hpp"
#include "progression/pickup_manager.hpp"

using Lirana::ValueMapUtils;

namespace {

// The sum is made in 64 bits so it cannot overflow before the clamp: a balance of 2147483640 plus
// 100 ends at 2147483647.
void addSaturated(EncryptedInt& balance, int amount) {
    balance.setValue(static_cast<int>(std::clamp<int64_t>(int64_t(balance.getValue()) + amount, 0, INT_MAX)));
}

}  // namespace

engine::RefPtr<AchievementProperty> AchievementProperty::createFromData(const engine::ValueMap& definition) {
    const std::string name = ValueMapUtils::tryGetString("class", definition, "");
    engine::RefPtr<AchievementProperty> a;
    switch (DataIndexManager::getInstance().getClass<AchievementClass>(name)) {
        case AchievementClass::Use: a = engine::makeRef<UsePickupAchievement>(); break;
        case AchievementClass::Collect: a = engine::makeRef<CollectPickupAchievement>(); break;
        case AchievementClass::Buy: a = engine::makeRef<BuyItemAchievement>(); break;
        case AchievementClass::Kill: a = engine::makeRef<KillMonsterAchievement>(); break;
        case AchievementClass::Die: a = engine::makeRef<DieAchievement>(); break;
        case AchievementClass::Unlock: a = engine::makeRef<UnlockWorldAchievement>(); break;
        case AchievementClass::None:
            reportDataError(FILE_NAME, "class", "unknown achievement class \"" + name + "\"; skipped");
            return nullptr;
    }
    if (!a->init(definition)) return nullptr;
    return a;
}

bool AchievementProperty::init(const engine::ValueMap& definition) {
    // The id comes first because the tier and class readers below name it in their error messages.
    _id = ValueMapUtils::tryGetString("id", definition, "");
    if (_id.empty()) {
        reportDataError(FILE_NAME, "id", "an achievement without an id is skipped");
        return false;
    }
    _description = ValueMapUtils::tryGetString("description", definition, "");
    readTiers(definition);
    readClassKeys(definition);
    _level = 1;
    _current = 0;
    _claimed = false;
    // Without tiers there is nothing to reach: finished from the start.
    _finished = _tiers.empty();
    return true;
}

void AchievementProperty::readTiers(const engine::ValueMap& definition) {
    const DataValue* levels = ValueMapUtils::find("levels", definition);
    if (!levels || !levels->isVector()) {
        reportDataError(FILE_NAME, "levels", "achievement \"" + _id + "\" has no list of tiers");
        return;
    }
    for (const DataValue& entry : levels->asValueVector()) {
        if (entry.getType() != DataValue::Type::MAP) {
            reportDataError(FILE_NAME, "levels", "achievement \"" + _id + "\": a tier that is not an object");
            continue;
        }
        const DataMap& t = entry.asValueMap();
        Tier tier;
        // A tier with amount 0 can be claimed at once, since a count of 0 already reaches it.
        tier.amount = progression::readNonNegative(FILE_NAME, "amount", t);
        const std::string reward = ValueMapUtils::tryGetString("reward", t, "None");
        tier.reward = progression::pickupClassOf(reward);
        // A reward left out or written as "None" raises no report. An unknown name does, but the
        // tier is kept, so the tiers after it keep their numbers.
        if (tier.reward == PickupClass::None && reward != "None")
            reportDataError(FILE_NAME, "reward", "achievement \"" + _id + "\": unknown reward \"" + reward + "\"");
        tier.rewardAmount.setValue(progression::readNonNegative(FILE_NAME, "rewardAmount", t));
        _tiers.push_back(tier);
    }
}

const AchievementProperty::Tier* AchievementProperty::getCurrentTier() const {
    // Levels count from 1, so level 1 reads _tiers[0]; with three tiers, level 4 is out of range
    // and gives null.
    if (_finished || _level < 1 || _level > int(_tiers.size())) return nullptr;
    return &_tiers[size_t(_level - 1)];
}

bool AchievementProperty::loadFromData(const engine::ValueMap& saved) {
    // Level and finished must be set before getCurrentTier is asked. With three tiers a saved
    // level 4 means finished, while a saved level of 0 or less becomes 1.
    _level = std::max(1, ValueMapUtils::tryGetInt("level", saved, 1));
    _claimed = ValueMapUtils::tryGetBool("claimed", saved, false);
    _finished = int(_tiers.size()) < _level;
    const int current = std::max(0, ValueMapUtils::tryGetInt("current", saved, 0));
    const Tier* tier = getCurrentTier();
    // The count is cut to the target now in the catalogue: a saved 25 against a target of 20 loads
    // as 20.
    _current = tier ? std::min(current, tier->amount) : current;
    return true;
}

void AchievementProperty::convertToData(engine::ValueMap& saved) const {
    saved["level"] = DataValue(_level);
    saved["current"] = DataValue(_current);
    saved["claimed"] = DataValue(_claimed);
}

void AchievementProperty::processEvent(const AchievementEvent& event) {
    const Tier* tier = getCurrentTier();
    if (!tier) return;
    // A negative count is taken as 0, so an event cannot lower progress. With 8 counted, a target
    // of 10 and an event of 5, the sum 13 is stored as 10.
    const int64_t sum = int64_t(_current) + std::max(0, countOf(event));
    _current = static_cast<int>(std::min<int64_t>(sum, tier->amount));
}

bool AchievementProperty::canClaim() const {
    const Tier* tier = getCurrentTier();
    return tier && _current >= tier->amount;
}

bool AchievementProperty::claim() {
    if (!canClaim()) return false;
    // Paid before the level moves, while getCurrentTier still gives the claimed tier.
    grant(*getCurrentTier());
    ++_level;
    // _finished is still false here, so the level's range alone decides: with two tiers, claiming
    // the second makes the level 3 and ends the achievement.
    if (getCurrentTier()) {
        _current = 0;
        _claimed = false;
    } else {
        _claimed = true;
        _finished = true;
    }
    // Saved last, once reward, level and count have all changed.
    ProfileManager::getInstance()->save();
    return true;
}

void AchievementProperty::grant(const Tier& tier) const {
    ProfileManager* profile = ProfileManager::getInstance();
    const int amount = tier.rewardAmount.getValue();
    if (tier.reward == PickupClass::None || amount <= 0) return;
    if (tier.reward == PickupClass::Coin) return addSaturated(profile->getGold(), amount);
    if (tier.reward == PickupClass::Gem) return addSaturated(profile->getCash(), amount);
    PickupProperty* item = PickupManager::getInstance()->getPickupByClass(tier.reward);
    if (!item) {
        reportDataError(FILE_NAME, "reward", "achievement \"" + _id + "\": no shop item of its reward class");
        return;
    }
    // The stock is a plain number, so it is wrapped to go through the same capped addition as gold
    // and cash, then stored back.
    EncryptedInt stock(profile->getPickupAmount(item->getId()));
    addSaturated(stock, amount);
    profile->setPickupAmount(item->getId(), stock.getValue());
}
