/*
 * Keeps the running state of one level attempt: the amounts, the event counts and the shop items
 * carried. The notify methods update the counts they have and then pass the event to the
 * subscribed listeners, which is how missions hear of it. Items travel from the profile's stock
 * with takePickup() and back with returnPickupsToStock(); markPickups() remembers the amounts so
 * that refillPickups() can take them again. init() resets the attempt, and beginSettlement() lets
 * it end once.
 */
#include "progression/player_manager.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "data/profile_manager.hpp"
#include "progression/mission_property.hpp"
#include "progression/pickup_property.hpp"

namespace {

// A sum kept within 0 .. INT_MAX: a long run of points must not wrap into a negative score.
void addClamped(EncryptedInt& amount, int delta) {
    // The sum is made in 64 bits, where two ints cannot overflow: 2 lives and -5 give -3, stored
    // as 0.
    const int64_t sum = static_cast<int64_t>(amount.getValue()) + delta;
    amount.setValue(static_cast<int>(std::clamp<int64_t>(sum, 0, INT_MAX)));
}

void countOne(int& n) {
    if (n < INT_MAX) ++n;
}

// Calling clearListeners() inside a callback does not stop the round: the remaining entries of the
// copy are still called.
template <typename List, typename... Args>
void callAll(const List& listeners, const Args&... args) {
    // A listener may subscribe another one; the copy keeps the walk valid.
    const List copy = listeners;
    for (const auto& listener : copy)
        if (listener) listener(args...);
}

}  // namespace

engine::RefPtr<PlayerManager::PickupInstance> PlayerManager::PickupInstance::create(PickupProperty* item, int amount) {
    if (!item) return nullptr;
    engine::RefPtr<PickupInstance> instance(new PickupInstance());
    instance->_item = item;
    instance->setAmount(amount);
    return instance;
}

PlayerManager::PlayerManager() { init(); }

PlayerManager::~PlayerManager() = default;

void PlayerManager::init() {
    // A negative balance in the profile starts the attempt at 0 coins.
    _coinsAtInit = std::max(0, ProfileManager::getInstance()->getGold().getValue());
    _coins.setValue(_coinsAtInit);
    _shurikens.setValue(START_SHURIKENS);
    _score.setValue(0);
    _lives.setValue(START_LIVES);
    _eggs.setValue(0);
    _coinsGained = 0;
    _powerPoints = 0;
    // Without this reset getPowerPoints() would answer with the previous attempt's result.
    _powerPointsComputed = false;
    _saveMeCount = 0;
    _event.reset();
    _counts.reset();
    _lastKill = MonsterKilledEvent();
    _outcome = Outcome::PLAYING;
    // A refill not used by now is withdrawn.
    _refillAllowed = false;
}

void PlayerManager::addScores(int points) { addClamped(_score, points); }
void PlayerManager::addLives(int lives) { addClamped(_lives, lives); }
void PlayerManager::addCoins(int coins) { addClamped(_coins, coins); }
void PlayerManager::addShurikens(int shurikens) { addClamped(_shurikens, shurikens); }
void PlayerManager::addEggs(int eggs) { addClamped(_eggs, eggs); }

bool PlayerManager::takeShuriken() {
    // addClamped() would stop at 0 without a word, so the empty case is answered here first.
    if (_shurikens.getValue() <= 0) return false;
    addClamped(_shurikens, -1);
    return true;
}

bool PlayerManager::takeLife() {
    if (_lives.getValue() <= 0) return false;
    addClamped(_lives, -1);
    return true;
}

void PlayerManager::notifyMonsterKilled(const MonsterKilledEvent& event) {
    countOne(_event.killed);
    countOne(_counts.killed);
    // Counts and last kill are stored before the listeners run, so a listener that asks the
    // manager sees this kill included.
    _lastKill = event;
    callAll(_monsterKilled, event);
}

void PlayerManager::notifyCharacterDied() {
    countOne(_event.died);
    countOne(_counts.died);
    callAll(_characterDied);
}

void PlayerManager::notifyPickupUsed(const PickupUsedEvent& event) {
    countOne(_event.used[event.pickupClass]);
    countOne(_counts.used[event.pickupClass]);
    callAll(_pickupUsed, event);
}

void PlayerManager::notifyPickupCollected(PickupClass pickupClass) {
    countOne(_event.collected[pickupClass]);
    countOne(_counts.collected[pickupClass]);
    callAll(_pickupCollected, pickupClass);
}

void PlayerManager::notifyObjectFound(const ObjectFoundEvent& event) { callAll(_objectFound, event); }

void PlayerManager::addMonsterKilledListener(MonsterKilledListener l) { _monsterKilled.push_back(std::move(l)); }
void PlayerManager::addPickupUsedListener(PickupUsedListener l) { _pickupUsed.push_back(std::move(l)); }
void PlayerManager::addPickupCollectedListener(PickupCollectedListener l) { _pickupCollected.push_back(std::move(l)); }
void PlayerManager::addCharacterDiedListener(CharacterDiedListener l) { _characterDied.push_back(std::move(l)); }
void PlayerManager::addObjectFoundListener(ObjectFoundListener l) { _objectFound.push_back(std::move(l)); }

void PlayerManager::clearListeners() {
    _monsterKilled.clear();
    _pickupUsed.clear();
    _pickupCollected.clear();
    _characterDied.clear();
    _objectFound.clear();
}

void PlayerManager::setPointValues(const PointValues& v) {
    _eggValue.setValue(v.egg);
    _lifeValue.setValue(v.life);
    _shurikenValue.setValue(v.shuriken);
    _coinValue.setValue(v.coin);
    _timeValue.setValue(v.time);
}

PlayerManager::PointValues PlayerManager::getPointValues() const {
    return {_eggValue.getValue(), _lifeValue.getValue(), _shurikenValue.getValue(), _coinValue.getValue(),
            _timeValue.getValue()};
}

int PlayerManager::getPowerPoints() {
    // A flag, not 0, marks the cache: an attempt worth 0 points is computed once too.
    if (_powerPointsComputed) return _powerPoints;
    // NaN and infinity count as no time left, because converting them to an integer is undefined.
    const float left = std::isfinite(_timeLeft) ? std::max(0.0f, _timeLeft) : 0.0f;
    // The cap of 1e9 keeps seconds times an int point value inside 64 bits; fractions are cut, so
    // 12.9 gives 12.
    const int64_t seconds = static_cast<int64_t>(std::min(left, 1e9f));
    const PointValues v = getPointValues();
    const int64_t terms[] = {getScore(),
                             int64_t(getEggs()) * v.egg,
                             int64_t(getLives()) * v.life,
                             int64_t(getShurikens()) * v.shuriken,
                             int64_t(std::max(0, _coinsGained)) * v.coin,
                             seconds * v.time};
    int64_t sum = 0;
    // Clamping after each term keeps the running sum small enough for the next 64-bit product.
    for (int64_t t : terms) sum = std::clamp<int64_t>(sum + t, 0, INT_MAX);
    _powerPoints = static_cast<int>(sum);
    _powerPointsComputed = true;
    return _powerPoints;
}

int PlayerManager::takePickup(PickupProperty* item, int amount) {
    if (!item || amount <= 0) return 0;
    ProfileManager* profile = ProfileManager::getInstance();
    const int stock = profile->getPickupAmount(item->getId());
    // With 3 in stock and 5 asked for, 3 are taken and the stock becomes 0.
    const int taken = std::min(stock, amount);
    if (taken <= 0) return 0;
    profile->setPickupAmount(item->getId(), stock - taken);
    for (const auto& carried : _pickups) {
        // One instance per item: a second helping raises the amount of the existing object, so
        // whoever holds it sees the new amount.
        if (carried->getItem() == item) {
            carried->setAmount(carried->getAmount() + taken);
            return taken;
        }
    }
    _pickups.push_back(PickupInstance::create(item, taken));
    return taken;
}

void PlayerManager::markPickups() {
    _markedPickups.clear();
    // New instances are made, because sharing the carried ones would let later use lower the
    // marked amounts.
    for (const auto& p : _pickups) _markedPickups.push_back(PickupInstance::create(p->getItem(), p->getAmount()));
}

void PlayerManager::returnPickupsToStock() {
    ProfileManager* profile = ProfileManager::getInstance();
    for (const auto& p : _pickups) {
        const std::string& id = p->getItem()->getId();
        const int64_t sum = int64_t(profile->getPickupAmount(id)) + p->getAmount();
        profile->setPickupAmount(id, static_cast<int>(std::min<int64_t>(sum, INT_MAX)));
    }
    // Emptied so that a second call cannot return the same items again.
    _pickups.clear();
}

void PlayerManager::refillPickups() {
    // Only the amounts the last settlement returned may be taken again, and only once.
    if (!_refillAllowed) return;
    // Cleared before taking, so a second call does nothing even if the stock held less than was
    // marked.
    _refillAllowed = false;
    for (const auto& marked : _markedPickups)
        if (marked->getAmount() > 0) takePickup(marked->getItem(), marked->getAmount());
}

std::map<std::string, int> PlayerManager::getCarriedAmounts() const {
    std::map<std::string, int> amounts;
    for (const auto& p : _pickups) {
        // A new id starts at 0 here, so amounts under one id are added up.
        int& n = amounts[p->getItem()->getId()];
        n = static_cast<int>(std::min<int64_t>(int64_t(n) + p->getAmount(), INT_MAX));
    }
    return amounts;
}

bool PlayerManager::beginSettlement(Outcome outcome) {
    // An attempt ends once: a clock running out during the departure must not turn a win into a loss,
    // and a second settlement would pay or return everything twice.
    if (_outcome != Outcome::PLAYING) return false;
    // From here on the attempt counts as settled until init() sets PLAYING again.
    _outcome = outcome;
    return true;
}
