#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "data/encrypted_int.hpp"
#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "progression/achievement_event.hpp"
#include "progression/player_events.hpp"

class LevelProperty;
class MissionProperty;
class PickupProperty;

// The state of one attempt at a level: lives, coins, shurikens, score and eggs (held masked), the shop
// items carried, the level's missions and the listeners feeding them, and the achievement counts.
// The attempt ends in exactly one settlement (finish, gameOver or gameDismissed), which decides what
// goes back to the profile; later ones do nothing until the next init.
class PlayerManager : public engine::Ref, public engine::Singleton<PlayerManager> {
public:
    enum class Outcome { PLAYING, WON, LOST, QUIT };

    static constexpr int START_LIVES = 3;
    static constexpr int START_SHURIKENS = 10;

    // A shop item carried into the level; the item buttons of the display hold the same objects.
    class PickupInstance : public engine::Ref {
    public:
        static engine::RefPtr<PickupInstance> create(PickupProperty* item, int amount);
        PickupProperty* getItem() const { return _item.get(); }
        int getAmount() const { return _amount.getValue(); }
        void setAmount(int amount) { _amount.setValue(amount < 0 ? 0 : amount); }

    private:
        PickupInstance() = default;
        engine::RefPtr<PickupProperty> _item;  // kept, so a freed catalogue cannot leave it dangling
        EncryptedInt _amount;
    };
    using PickupList = std::vector<engine::RefPtr<PickupInstance>>;
    using MissionList = std::vector<engine::RefPtr<MissionProperty>>;

    // Power points per unit: from the level map, defaulting to the world's "pp".
    struct PointValues {
        int egg = 0;
        int life = 0;
        int shuriken = 0;
        int coin = 0;
        int time = 0;
    };

    using MonsterKilledListener = std::function<void(const MonsterKilledEvent&)>;
    using PickupUsedListener = std::function<void(const PickupUsedEvent&)>;
    using PickupCollectedListener = std::function<void(PickupClass)>;
    using CharacterDiedListener = std::function<void()>;
    using ObjectFoundListener = std::function<void(const ObjectFoundEvent&)>;

    // A new attempt: 3 lives, the profile's coins, the starting shurikens, nothing counted. Keeps the
    // carried items, the missions and their listeners (initMissions builds those).
    void init();
    // Drops the missions and every listener, then builds the level's missions (at most three),
    // marking those the level already records as completed. A null level builds none.
    void initMissions(LevelProperty* level, const DataList& missions);
    void initMissions(LevelProperty* level);

    // Amounts stay within 0 .. the largest int; negative additions take away.
    void addScores(int points);
    void addLives(int lives);
    void addCoins(int coins);
    void addShurikens(int shurikens);
    void addEggs(int eggs);
    // Earlier names of the same operations.
    void addScore(int points) { addScores(points); }
    void giveLife() { addLives(1); }
    // False (nothing taken) when there is none left.
    bool takeShuriken();
    bool takeLife();

    void notifyMonsterKilled(const MonsterKilledEvent& event);
    void notifyCharacterDied();
    void notifyPickupUsed(const PickupUsedEvent& event);
    void notifyPickupCollected(PickupClass pickupClass);
    void notifyObjectFound(const ObjectFoundEvent& event);

    void addMonsterKilledListener(MonsterKilledListener listener);
    void addPickupUsedListener(PickupUsedListener listener);
    void addPickupCollectedListener(PickupCollectedListener listener);
    void addCharacterDiedListener(CharacterDiedListener listener);
    void addObjectFoundListener(ObjectFoundListener listener);
    void clearListeners();

    void setPointValues(const PointValues& values);
    PointValues getPointValues() const;
    // The level clock as the driver last reported it; the power points count the whole seconds left.
    void setTimeLeft(float seconds) { _timeLeft = seconds; }
    float getTimeLeft() const { return _timeLeft; }
    // Computed once per attempt (after finish has the coins gained), then answered from the cache.
    int getPowerPoints();
    int getCoinsGained() const { return _coinsGained; }

    // Moves up to `amount` of an item from the profile's stock into the level; answers what was taken.
    int takePickup(PickupProperty* item, int amount);
    const PickupList& getPickups() const { return _pickups; }
    const PickupList& getMarkedPickups() const { return _markedPickups; }
    void markPickups();
    // Takes the marked items out of the stock again for a retry: once per settled attempt, never more
    // than the stock holds.
    void refillPickups();
    // The amounts carried, by item id: a save during the attempt counts them as stock.
    std::map<std::string, int> getCarriedAmounts() const;

    void finish();
    void gameOver();
    void gameDismissed();

    int getLives() const { return _lives.getValue(); }
    int getCoins() const { return _coins.getValue(); }
    int getShurikens() const { return _shurikens.getValue(); }
    int getScore() const { return _score.getValue(); }
    int getScores() const { return getScore(); }
    int getEggs() const { return _eggs.getValue(); }
    // The counts of the whole attempt; they outlive the posted achievement event until the next init.
    int getKills() const { return _counts.killed; }
    int getDeaths() const { return _counts.died; }
    int getPickupsUsed(PickupClass c) const { return AchievementEvent::countOf(_counts.used, c); }
    int getPickupsCollected(PickupClass c) const { return AchievementEvent::countOf(_counts.collected, c); }
    const MonsterKilledEvent& getLastKill() const { return _lastKill; }
    const AchievementEvent& getAchievementEvent() const { return _event; }
    const MissionList& getMissions() const { return _missions; }
    Outcome getOutcome() const { return _outcome; }
    int getSaveMeCount() const { return _saveMeCount; }
    void addSaveMe() { ++_saveMeCount; }

private:
    friend class engine::Singleton<PlayerManager>;
    PlayerManager();
    ~PlayerManager() override;

    // False when the attempt is settled already.
    bool beginSettlement(Outcome outcome);
    void returnPickupsToStock();
    void settleLevel();
    void grantMissionRewards(LevelProperty* level, bool lastOnly);
    void postAchievements();

    EncryptedInt _coins;
    EncryptedInt _shurikens;
    EncryptedInt _score;
    EncryptedInt _lives;
    EncryptedInt _eggs;
    EncryptedInt _eggValue;
    EncryptedInt _lifeValue;
    EncryptedInt _shurikenValue;
    EncryptedInt _coinValue;
    EncryptedInt _timeValue;
    int _coinsAtInit = 0;
    int _coinsGained = 0;
    int _powerPoints = 0;
    bool _powerPointsComputed = false;
    int _saveMeCount = 0;
    float _timeLeft = 0;
    PickupList _pickups;
    PickupList _markedPickups;
    bool _refillAllowed = false;
    MissionList _missions;
    std::vector<MonsterKilledListener> _monsterKilled;
    std::vector<PickupUsedListener> _pickupUsed;
    std::vector<PickupCollectedListener> _pickupCollected;
    std::vector<CharacterDiedListener> _characterDied;
    std::vector<ObjectFoundListener> _objectFound;
    AchievementEvent _event;
    AchievementEvent _counts;
    MonsterKilledEvent _lastKill;
    Outcome _outcome = Outcome::PLAYING;
};
