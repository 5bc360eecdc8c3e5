#pragma once

#include <map>

#include "data/data_enums.hpp"
#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "game/driver/driver_protocol.hpp"

class BulletProtocol;
class GameDriver;

namespace Quenda {
class Entity;
}

// The level's bullets and bombs: which monster each chasing bullet is after (so two never chase the
// same one), throwing a bullet and launching the three bombs.
//
// Entries are keyed by the entities themselves and hold them: an entity's identifier is handed to a
// new entity once it is deleted, so an identifier would name the wrong one.
class BulletDriver : public engine::Ref, public engine::Singleton<BulletDriver>, public DriverProtocol {
public:
    void prepare() override;
    void start() override;
    void pause() override;
    void resume() override;
    void stop() override;
    // Forgets every bullet and target.
    void clean() override;

    bool isStarted() const { return _started; }
    bool isPaused() const { return _paused; }

    // The live target the bullet chases; none when it has none or its target is deleted.
    Quenda::Entity* getTargetOf(const BulletProtocol* bullet) const;
    // The live bullet chasing the live entity; none when no bullet is after it.
    Quenda::Entity* getBulletFor(const Quenda::Entity* target) const;
    // Records both directions; an earlier target of the bullet is forgotten.
    void onTargetAcquired(const BulletProtocol* bullet, Quenda::Entity* target);
    // Forgets the bullet and its target.
    void onBulletRemoved(const BulletProtocol* bullet);
    size_t getChaseCount() const { return _targets.size(); }

    // Throws a built bullet from the hero: 0.6 m ahead in the facing direction, on the map layer, its
    // behaviour started. False when it cannot fly (no hero body, no behaviour, no start impulse).
    static bool throwBullet(GameDriver& driver, Quenda::Entity* bullet);

    // Builds the bomb's prototype 5 m ahead of the hero and 8 m above, and drops it. False, building
    // nothing, while the controls are locked or when the bomb cannot be built.
    static bool launchIceBomb(GameDriver& driver);
    static bool launchGoldBomb(GameDriver& driver);
    static bool launchVacuumBomb(GameDriver& driver);
    // The bomb of class Ice, Gold or Vacuum; false for any other class.
    static bool launchBomb(GameDriver& driver, BulletClass bombClass);

    static constexpr const char* ICE_BOMB = "icebullet";
    static constexpr const char* GOLD_BOMB = "goldbullet";
    static constexpr const char* VACUUM_BOMB = "vacuumbullet";

private:
    friend class engine::Singleton<BulletDriver>;
    BulletDriver() = default;

    struct Chase {
        // Who to forget when it stops: by then its entity may be deleted and its component cleared.
        const BulletProtocol* protocol;
        engine::RefPtr<Quenda::Entity> bullet;
        engine::RefPtr<Quenda::Entity> target;
    };

    bool _started = false;
    bool _paused = false;
    // By bullet entity, and the bullet entity by target entity.
    std::map<const Quenda::Entity*, Chase> _targets;
    std::map<const Quenda::Entity*, engine::RefPtr<Quenda::Entity>> _bullets;
};
