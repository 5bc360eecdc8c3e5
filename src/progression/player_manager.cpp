#include "progression/player_manager.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/profile_manager.hpp"

namespace {

// A sum kept within 0 .. INT_MAX: a long run of points must not wrap into a negative score.
void addClamped(EncryptedInt& amount, int delta) {
    const int64_t sum = static_cast<int64_t>(amount.getValue()) + delta;
    amount.setValue(static_cast<int>(std::clamp<int64_t>(sum, 0, INT_MAX)));
}

int countOf(const std::map<PickupClass, int>& counts, PickupClass c) {
    auto it = counts.find(c);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace

PlayerManager::PlayerManager() { init(); }

void PlayerManager::init() {
    _lives.setValue(START_LIVES);
    _coins.setValue(std::max(0, ProfileManager::getInstance()->getGold().getValue()));
    _shurikens.setValue(START_SHURIKENS);
    _score.setValue(0);
    _kills = _deaths = 0;
    _used.clear();
    _collected.clear();
    _lastKill = MonsterKilledEvent();
    _outcome = Outcome::PLAYING;
}

void PlayerManager::addScore(int points) { addClamped(_score, points); }

void PlayerManager::addCoins(int coins) { addClamped(_coins, coins); }

void PlayerManager::addShurikens(int shurikens) { addClamped(_shurikens, shurikens); }

bool PlayerManager::takeShuriken() {
    if (_shurikens.getValue() <= 0) return false;
    addClamped(_shurikens, -1);
    return true;
}

bool PlayerManager::takeLife() {
    if (_lives.getValue() <= 0) return false;
    addClamped(_lives, -1);
    return true;
}

void PlayerManager::giveLife() { addClamped(_lives, 1); }

void PlayerManager::notifyMonsterKilled(const MonsterKilledEvent& event) {
    if (_kills < INT_MAX) ++_kills;
    _lastKill = event;
}

void PlayerManager::notifyCharacterDied() {
    if (_deaths < INT_MAX) ++_deaths;
}

void PlayerManager::notifyPickupUsed(const PickupUsedEvent& event) {
    int& n = _used[event.pickupClass];
    if (n < INT_MAX) ++n;
}

void PlayerManager::notifyPickupCollected(PickupClass pickupClass) {
    int& n = _collected[pickupClass];
    if (n < INT_MAX) ++n;
}

int PlayerManager::getPickupsUsed(PickupClass c) const { return countOf(_used, c); }

int PlayerManager::getPickupsCollected(PickupClass c) const { return countOf(_collected, c); }

void PlayerManager::finish() { end(Outcome::WON); }

void PlayerManager::gameOver() { end(Outcome::LOST); }

void PlayerManager::gameDismissed() { end(Outcome::QUIT); }

void PlayerManager::end(Outcome outcome) {
    // An attempt ends once: a clock running out during the departure must not turn a win into a loss.
    if (_outcome == Outcome::PLAYING) _outcome = outcome;
}
