#pragma once

#include <box2d/b2_world_callbacks.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "engine/base/singleton.hpp"
#include "game/driver/contact_rules.hpp"
#include "game/driver/driver_protocol.hpp"
#include "game/driver/game_driver_data.hpp"
#include "game/driver/game_driver_updater.hpp"
#include "game/driver/hero_control.hpp"
#include "game/driver/move_direction.hpp"
#include "game/factory/level_context.hpp"
#include "game/physics/body_user_data.hpp"

class b2Body;
class BulletComponent;
class MapLayer;
class PickupProperty;
class PhysicsWorld;
class PostInitRunnable;
class RenderSystem;

namespace engine {
class SkeletonAnimation;
}
namespace Quenda {
class Entity;
class World;
}  // namespace Quenda

// Runs one level: owns its physics world, entity world and name registry from `prepare` to `clean`,
// keeps the hero at hand, counts the level time down and drives the hero's states.
class GameDriver : public engine::Ref,
                   public engine::Singleton<GameDriver>,
                   public DriverProtocol,
                   public LevelContext,
                   public b2ContactListener {
public:
    static constexpr const char* HERO_NAME = "Hero";
    enum State {
        STATE_INITIAL = 0,
        STATE_NORMAL = 1,
        STATE_PUNCHED = 2,
        STATE_TOUCHED = 3,
        STATE_DROWN = 4,
        STATE_BLOWN_UP = 5,
        STATE_TELEPORTED = 6,
        STATE_GLANCING = 7,
        STATE_MEETING_BOSS = 8,
        STATE_DEPARTING = 9
    };
    static constexpr float DEFAULT_LEVEL_TIME = 60.0f;

    ~GameDriver() override;

    // DriverProtocol. `prepare` on a driver already used cleans it first.
    void prepare() override;
    void start() override;
    void pause() override;
    void resume() override;
    void stop() override;
    // Idempotent; never runs inside a world step (it waits for the step's end).
    void clean() override;
    void update(float seconds) override;

    bool isStarted() const { return _started; }
    bool isPaused() const { return _paused; }
    bool isPrepared() const { return _prepared; }

    // LevelContext.
    Quenda::World* getEntityWorld() override { return _entityWorld.get(); }
    Quenda::Entity* getEntityByName(const std::string& name) override;
    void registerEntityName(const std::string& name, Quenda::Entity* entity) override;
    // The live named entities, by name in order (replays report where they are).
    std::vector<std::pair<std::string, Quenda::Entity*>> getNamedEntities() const;

    void setMapLayer(MapLayer* layer);
    MapLayer* getMapLayer() const;
    PhysicsWorld* getPhysicsWorld() const { return _physicsWorld.get(); }
    RenderSystem* getRenderSystem() const { return _renderSystem; }
    GameDriverData& getData() { return _data; }

    // Remembers the hero: its body, skeleton and components; reads the level's time from the map.
    void prepareCharacter(Quenda::Entity* hero);
    Quenda::Entity* getHero() const { return _hero.get(); }
    b2Body* getHeroBody() const;
    engine::SkeletonAnimation* getHeroSkeleton() const;

    // Runs once every entity exists, when the level starts; `owner` is kept alive until then.
    void addPostInitRunnable(engine::Ref* owner, PostInitRunnable* runnable);

    // Moves the entity's body and render node together (metres); waits for the step's end while the
    // physics world is locked.
    void adjustPosition(Quenda::Entity* entity, const b2Vec2& position);
    // Work that must not run inside the world step; runs before the next one.
    void defer(std::function<void()> action);

    // Retires the entity: its body stops reaching contact rules at once, its node goes (faded out
    // when dying), and it is deleted from the world. A second call does nothing.
    void removeEntity(Quenda::Entity* entity, bool dying = false);

    // Swaps the entity for a new one of the prototype, in the same place.
    void replaceEntity(Quenda::Entity* entity, const std::string& prototype);

    // Player commands.
    void go(MoveDirection direction);
    void jump(bool pressed);
    void attack();
    void switchWeapon();
    const std::string& getCurrentWeapon() const { return _currentWeapon; }

    // Hero state changes, from the contact rules and the encounter rules.
    void onLanding();
    void onFallingOff();
    void onFallingOnWater();
    void onDepart();
    void beTouched();
    void bePunched(float force, MoveDirection direction, Quenda::Entity* puncher);
    void onBlownUp(Quenda::Entity* bomb, bool noEffect);
    void onGlance(const b2Vec2& heroPosition, const b2Vec2& doorPosition, Quenda::Entity* door);
    // Takes a life; with none left, offers the save-me dialog. `result` hears whether play goes on.
    void onLosingLife(std::function<void(bool)> result);

    // Encounter handlers.
    int onStompingMonster(Quenda::Entity* monster);
    void onTouchingMonster(Quenda::Entity* monster);
    bool onTouchingHazard(Quenda::Entity* hazard, int otherTag, bool begin, const BodyUserData& other);
    void onCatchGold(Quenda::Entity* pickup, b2Body* body);
    void onTouchingPortal(Quenda::Entity* portal, b2Body* body);
    void onPressingButton(Quenda::Entity* button);
    void onReleasingButton(Quenda::Entity* button);
    void onTouchingCheckPoint(Quenda::Entity* checkpoint);
    void onLeavingCheckPoint(Quenda::Entity* checkpoint);
    // A monster in a grinder; true when it was taken.
    bool onMonsterInGrinder(Quenda::Entity* monster);
    // A shop item used from the display; false (nothing reported) when it did nothing.
    bool usePickup(const PickupProperty* item);
    // Shield and bubble for 3 s, or 3 s more.
    void createBubbleShield();
    // A shield or giant effect ended: unprotected, the hero meets at once what he stands in.
    void onProtectorDecremented();
    // Plays the door's opening and, after the step, opens its body.
    void openDoor(Quenda::Entity* door);
    // The boss is beaten or gone; runs once per fight.
    void onBossGone();
    // The explosion rule of a bomb or a mine.
    void onEntityExploding(Quenda::Entity* entity);
    using EntityVisit = std::function<void(Quenda::Entity* entity, float distance)>;
    // Rays from the centre find each body with a fixture of the tags once; `visit` runs for those with
    // an entity, in the order found. Nothing for rays or radius <= 0; rays clamp to 3600.
    void enumerateEntities(std::initializer_list<PhysicsTag> tags, const b2Vec2& centre, int rays, float radius,
                           const EntityVisit& visit);
    void enumerateMonsters(const b2Vec2& centre, int rays, float radius, const EntityVisit& visit);
    // A message across the top of the screen for `seconds`; a banner of the same tag (not -1) goes first.
    void showBanner(const std::string& text, float seconds, int tag);
    // Builds the prototype's leftover at the entity's place (animation "normal"); false without one.
    bool leaveLeftover(Quenda::Entity* entity);
    void onCaught(Quenda::Entity* entity);
    void onBulletContact(Quenda::Entity* bullet, b2Fixture* own, b2Fixture* other, bool begin);
    // One hit point off a shootable monster; true when it was killed (and retired).
    bool onBulletHitMonster(BulletComponent* bullet, Quenda::Entity* monster);
    bool hasConveyor(Quenda::Entity* entity) const;
    float getConveyorSpeed() const;

    // Game flow.
    void pauseGame();
    void showMissions();
    void gameOver();
    void timeUp();
    void captureScreen();

    // The hero.
    HeroControl& getControl() { return _control; }
    MoveDirection getDirection() const { return _control.direction; }
    bool isJumping() const { return _control.jumping; }
    // The hero's timed states, from the flags of its data component.
    bool isHeroInvisible() const;
    bool isHeroShielded() const;
    bool isHeroGiant() const;
    // The hero's power states applied to the base; the base alone without a power component.
    float getHeroPower(PowerClass powerClass, float base) const;
    bool heroFacesLeft() const;
    void setHeroFacesLeft(bool left);
    // Plays on the skeleton's track 0 (looping or once).
    void playHeroAnimation(const std::string& name, bool loop);
    std::string getHeroAnimation() const;
    // The impulse of a stomp: (0, 20 - vy) at the hero's centre.
    void bounce();
    const b2Vec2& getRespawnPosition() const { return _respawnPosition; }
    void setRespawnPosition(const b2Vec2& p) { _respawnPosition = p; }
    // The hero's movement of a normal frame: speed, facing, animation, carriers.
    void updateHeroMovement(float dt);
    // Runs the deferred actions (when `deferred`) and steps the physics world.
    void stepWorld(float seconds, bool deferred = true);
    void enterState(int state, engine::RefPtr<engine::Ref> stateObject = nullptr);
    engine::Ref* getStateObject() const { return _stateObject.get(); }
    GameDriverUpdater& getUpdater() { return _updater; }

    float getTimeLeft() const { return _timeLeft; }
    float getLevelTime() const { return _levelTime; }
    bool areControlsLocked() const { return _controlsLocked; }
    void setControlsLocked(bool locked) { _controlsLocked = locked; }
    // A practice level is no attempt: no clock, every lost life comes back, no departure, nothing
    // settled. Set after prepare (which clears it) and before start.
    bool isPractice() const { return _practice; }
    void setPractice(bool practice) { _practice = practice; }
    int getState() const { return _state; }

    // b2ContactListener: contacts reach the level's rules.
    ContactRules& getContactRules() { return _contacts; }
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    friend class engine::Singleton<GameDriver>;
    GameDriver();

    void cleanNow();
    void runEntrance();
    // True when the time ran out (the level is over).
    bool countDown(float seconds);
    bool jumpAllowed() const;
    float readLevelTime() const;
    bool heroFlag(const char* key) const;

    bool _prepared = false;
    bool _started = false;
    bool _paused = false;
    bool _controlsLocked = false;
    bool _cleanPending = false;
    bool _practice = false;
    int _state = 0;
    float _stateClock = 0;
    float _timeLeft = DEFAULT_LEVEL_TIME;
    float _levelTime = DEFAULT_LEVEL_TIME;
    float _secondAccumulator = 0;
    GameDriverData _data;
    HeroControl _control;
    ContactRules _contacts{*this};
    GameDriverUpdater _updater{*this};
    engine::RefPtr<engine::Ref> _stateObject;

    engine::RefPtr<PhysicsWorld> _physicsWorld;
    engine::RefPtr<Quenda::World> _entityWorld;
    engine::WeakRef<MapLayer> _mapLayer;
    RenderSystem* _renderSystem = nullptr;

    engine::RefPtr<Quenda::Entity> _hero;
    engine::WeakRef<engine::SkeletonAnimation> _heroSkeleton;
    b2Vec2 _respawnPosition{0, 0};

    std::unordered_map<std::string, engine::RefPtr<Quenda::Entity>> _names;
    std::vector<std::pair<engine::RefPtr<engine::Ref>, PostInitRunnable*>> _postInit;
    std::vector<std::string> _weapons;
    size_t _weaponIndex = 0;
    std::string _currentWeapon;
};
