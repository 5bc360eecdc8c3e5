#pragma once

#include <map>

#include "data/data_enums.hpp"
#include "data/encrypted_int.hpp"
#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "progression/player_events.hpp"

// The state of one attempt at a level: lives, coins, shurikens, score, and what happened (kills,
// deaths, pickups). The amounts are held masked. How the attempt ended is recorded here; what it
// gives back to the profile is not settled yet.
class PlayerManager : public engine::Ref, public engine::Singleton<PlayerManager> {
public:
    enum class Outcome { PLAYING, WON, LOST, QUIT };

    static constexpr int START_LIVES = 3;
    static constexpr int START_SHURIKENS = 10;

    // A new attempt: 3 lives, the profile's coins, the starting shurikens, no score, nothing counted.
    void init();

    // Amounts never go below 0 nor overflow; negative additions take away.
    void addScore(int points);
    void addCoins(int coins);
    void addShurikens(int shurikens);
    // False (nothing taken) when there is none left.
    bool takeShuriken();
    bool takeLife();
    void giveLife();

    void notifyMonsterKilled(const MonsterKilledEvent& event);
    void notifyCharacterDied();
    void notifyPickupUsed(const PickupUsedEvent& event);
    void notifyPickupCollected(PickupClass pickupClass);

    // The end of the attempt; only the first of them counts.
    void finish();
    void gameOver();
    void gameDismissed();

    int getLives() const { return _lives.getValue(); }
    int getCoins() const { return _coins.getValue(); }
    int getShurikens() const { return _shurikens.getValue(); }
    int getScore() const { return _score.getValue(); }
    int getKills() const { return _kills; }
    int getDeaths() const { return _deaths; }
    int getPickupsUsed(PickupClass c) const;
    int getPickupsCollected(PickupClass c) const;
    const MonsterKilledEvent& getLastKill() const { return _lastKill; }
    Outcome getOutcome() const { return _outcome; }

private:
    friend class engine::Singleton<PlayerManager>;
    PlayerManager();
    void end(Outcome outcome);

    EncryptedInt _lives;
    EncryptedInt _coins;
    EncryptedInt _shurikens;
    EncryptedInt _score;
    int _kills = 0;
    int _deaths = 0;
    std::map<PickupClass, int> _used;
    std::map<PickupClass, int> _collected;
    MonsterKilledEvent _lastKill;
    Outcome _outcome = Outcome::PLAYING;
};
