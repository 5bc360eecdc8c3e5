/*
 * Runs a level from its first setup to its teardown and passes the level's events on to the rule
 * classes. The calls build on one another: prepare creates the physics and entity worlds,
 * setMapLayer and prepareCharacter attach the map and the hero, start opens play, and clean
 * releases everything. Each frame enters through update, which charges the level clock and hands
 * the frame to the updater method of the current state. Box2D reports contacts back through the
 * listener methods, and these go to the booked contact rules. Bodies must not be built or
 * destroyed inside a world step, so such work is queued on the physics world and runs after it.
 */
#include "game/driver/game_driver.hpp"

#include <box2d/b2_contact.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "behaviour/ai_events.hpp"
#include "behaviour/ai_system.hpp"
#include "data/data_error.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/bullets/bullet_driver.hpp"
#include "game/bullets/bullet_rules.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/conveyor/conveyor_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/group/group_component.hpp"
#include "game/components/hazard/hazard_component.hpp"
#include "game/components/magnet/magnet_component.hpp"
#include "game/components/magnet/magnet_system.hpp"
#include "game/components/move/move_system.hpp"
#include "game/components/mover/mover_system.hpp"
#include "game/components/pickup/pickup_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/components/render/render_system.hpp"
#include "game/driver/game_trace.hpp"
#include "game/driver/level_flow.hpp"
#include "game/driver/post_init_runnable.hpp"
#include "game/encounters/check_point_rules.hpp"
#include "game/encounters/encounter_rules.hpp"
#include "game/encounters/entity_search.hpp"
#include "game/encounters/hazard_rules.hpp"
#include "game/encounters/hero_powers.hpp"
#include "game/encounters/message_banner.hpp"
#include "game/encounters/passage_rules.hpp"
#include "game/encounters/pickup_rules.hpp"
#include "game/factory/component_utils.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_units.hpp"
#include "game/physics/physics_world.hpp"
#include "game/powers/power_component.hpp"
#include "game/timing/timing_system.hpp"
#include "hud/hud_driver.hpp"
#include "lirana/visible_view.hpp"
#include "quenda/world.hpp"

namespace {
const char* const WEAPONS[] = {"straightbullet", "upwardbullet", "downwardbullet", "bouncingbullet", "chasingbullet"};
// Matches the length of the hero's entrance: 1.0 s of waiting, 0.5 s of sliding in and 0.25 s of
// tinting make 1.75 s. Change it together with the actions in runEntrance.
constexpr float INITIAL_STATE_SECONDS = 1.75f;
constexpr float WALL_FRICTION = 0.18f;
// The drivers that follow the level's life cycle, in the order they are told.
std::array<DriverProtocol*, 3> otherDrivers() {
    // The same order serves every step of the life cycle, teardown included; it is not reversed
    // for stop or clean.
    return {SoundDriver::getInstance(), BulletDriver::getInstance(), HudDriver::getInstance()};
}

// A dying hazard or a taken pickup with a leftover leaves that prototype where it was, in the "normal"
// animation.
bool leaveLeftoverOf(GameDriver& driver, Quenda::Entity* entity) {
    // When an entity has both components, the pickup's value replaces the hazard's, even if it is
    // empty.
    std::string leftover;
    if (auto* hazard = entity->getComponent<HazardComponent>()) leftover = hazard->getLeftover();
    if (auto* pickup = entity->getComponent<PickupComponent>()) leftover = pickup->getLeftover();
    if (leftover.empty()) return false;
    PhysicsComponent* physics = driver.getData().getPhysics(entity);
    RenderComponent* render = driver.getData().getRender(entity);
    b2Vec2 at(0, 0);
    if (b2Body* body = physics ? physics->getBody() : nullptr) {
        // The body's position is preferred. Without a body the node's position is converted from
        // pixels to metres, and with neither the leftover goes to the origin.
        at = body->GetPosition();
    } else if (render && render->getNode()) {
        at = pixelsToMeters(render->getNode()->getPosition());
    }
    // The build may run after the step, when the driver could be gone and the entity deleted. It
    // therefore carries a weak reference, the name and a copied position, and nothing of the
    // entity itself.
    engine::WeakRef<GameDriver> self(&driver);
    auto build = [self, name = leftover, at] {
        GameDriver* d = self.get();
        MapLayer* layer = d && d->isPrepared() ? d->getMapLayer() : nullptr;
        // No layer or no buildable prototype ends the work quietly; nothing has been added to the
        // level by then.
        engine::RefPtr<Quenda::Entity> leftover = layer ? EntityFactory::createFromPrototype(name) : nullptr;
        if (!leftover) return;
        RenderComponent* render = d->getData().getRender(leftover.get());
        if (engine::Node* node = render ? render->getNode() : nullptr; node && !node->getParent()) {
            // The position the prototype gave its node counts as an offset from the spot: a node
            // built at (0, 10) ends up 10 pixels above it. A node that already has a parent is
            // left alone.
            node->setPosition(node->getPosition() + metersToPixels(at));
            layer->addChild(engine::RefPtr<engine::Node>(node), node->getLocalZOrder());
        }
        if (d->getData().getPhysics(leftover.get())) d->adjustPosition(leftover.get(), at);
        if (AnimationComponent* animation = d->getData().getAnimation(leftover.get()))
            animation->changeAnimation("normal");
    };
    // Bodies are built between steps.
    if (driver.getPhysicsWorld() && driver.getPhysicsWorld()->isLocked()) {
        driver.defer(build);
    } else {
        build();
    }
    // True means that a leftover was named and its build was run or queued, not that an entity
    // came out of it. removeEntity relies on this answer to skip the fade.
    return true;
}

}  // namespace

GameDriver::GameDriver() = default;

bool GameDriver::leaveLeftover(Quenda::Entity* entity) {
    return entity && !entity->isDeleted() && leaveLeftoverOf(*this, entity);
}

// Teardown is immediate here because clean may queue it with a counted reference to the driver,
// and such a reference cannot keep an object alive that is already being destroyed.
GameDriver::~GameDriver() {
    if (_prepared) cleanNow();
}

void GameDriver::prepare() {
    // The old level must be gone before its worlds are replaced in the same fields, so this takes
    // the immediate form and not clean, which may wait for a step to end.
    if (_prepared) cleanNow();
    _physicsWorld = PhysicsWorld::create();
    _physicsWorld->getWorld().SetContactListener(this);
    _physicsWorld->makeCurrent();

    _entityWorld = engine::RefPtr<Quenda::World>(Quenda::World::getInstance());
    auto render = engine::makeRef<RenderSystem>();
    // A plain pointer, valid only as long as the entity world keeps the system. cleanNow therefore
    // sets it to null before it lets go of that world.
    _renderSystem = render.get();
    // In the level's order: render, mover, AI, move, timing, magnet.
    _entityWorld->addSystem(render);
    _entityWorld->addSystem(engine::makeRef<MoverSystem>());
    _entityWorld->addSystem(engine::makeRef<AiSystem>());
    _entityWorld->addSystem(engine::makeRef<MoveSystem>());
    _entityWorld->addSystem(engine::makeRef<TimingSystem>(*this));
    _entityWorld->addSystem(engine::makeRef<MagnetSystem>());
    _entityWorld->initialize();

    _weapons.assign(std::begin(WEAPONS), std::end(WEAPONS));
    _weaponIndex = 0;
    _currentWeapon = _weapons.front();

    _data.prepare(_entityWorld.get());
    for (DriverProtocol* driver : otherDrivers()) driver->prepare();

    _state = 0;
    _stateClock = 0;
    _timeLeft = _levelTime = DEFAULT_LEVEL_TIME;
    _secondAccumulator = 0;
    _controlsLocked = false;
    _practice = false;
    _control.reset();
    _contacts.clear();
    _stateObject = nullptr;
    // From here on, code that asks for the current level context gets this driver. cleanNow
    // withdraws it only if no other level has taken the place since.
    LevelContext::setCurrent(this);
    EntityFactory::forgetReportedErrors();
    _prepared = true;
}

void GameDriver::setMapLayer(MapLayer* layer) {
    // The layer is held weakly, so the driver never keeps it alive; getMapLayer gives null once it
    // is gone, and callers check for that.
    _mapLayer = engine::WeakRef<MapLayer>(layer);
    if (_renderSystem) _renderSystem->setLevelView(layer);
}

// Call it after setMapLayer, since the level time is read from the layer's map and falls back to
// 60 without one. A null hero clears the hero and skeleton references, but an entity registered
// earlier under the hero's name stays registered.
void GameDriver::prepareCharacter(Quenda::Entity* hero) {
    _hero = engine::RefPtr<Quenda::Entity>(hero);
    _heroSkeleton = engine::WeakRef<engine::SkeletonAnimation>();
    if (RenderComponent* render = hero ? _data.getRender(hero) : nullptr) {
        if (engine::Node* node = render->getNode()) {
            // Only a child named "spine" of the right type counts as the skeleton. Otherwise the
            // reference stays empty, and runEntrance unlocks the controls without playing
            // anything.
            _heroSkeleton = engine::WeakRef<engine::SkeletonAnimation>(
                dynamic_cast<engine::SkeletonAnimation*>(node->getChildByName("spine")));
        }
    }
    registerEntityName(HERO_NAME, hero);
    // The hero's speed, jump force and magnet reach come from its power states.
    if (hero && !hero->isDeleted() && !hero->getComponent<PowerComponent>()) {
        hero->addComponent(PowerComponent::create());
        hero->changedInWorld();
    }
    _levelTime = readLevelTime();
    _timeLeft = _levelTime;
    _secondAccumulator = 0;
}

// A missing map or property quietly means 60 seconds, while a value out of range is also reported.
// For example, 90 is used as it is, and -5 is reported and becomes 60.
float GameDriver::readLevelTime() const {
    MapLayer* layer = getMapLayer();
    engine::TMXTiledMap* map = layer ? layer->getTiledMap() : nullptr;
    if (!map) return DEFAULT_LEVEL_TIME;
    const engine::Value time = map->getProperty("time");
    if (time.isNull()) return DEFAULT_LEVEL_TIME;
    const float seconds = time.asFloat();
    // Zero, negative or endless would end the level at once or never.
    if (!(seconds > 0.0f) || !std::isfinite(seconds) || seconds > 86400.0f) {
        reportDataError(layer->getMapFile(), "time", "not a positive number of seconds; 60 is used");
        return DEFAULT_LEVEL_TIME;
    }
    return seconds;
}

MapLayer* GameDriver::getMapLayer() const { return _mapLayer.get(); }

engine::SkeletonAnimation* GameDriver::getHeroSkeleton() const { return _heroSkeleton.get(); }

b2Body* GameDriver::getHeroBody() const {
    PhysicsComponent* physics = _hero ? _data.getPhysics(_hero.get()) : nullptr;
    return physics ? physics->getBody() : nullptr;
}

Quenda::Entity* GameDriver::getEntityByName(const std::string& name) {
    auto it = _names.find(name);
    if (it == _names.end()) return nullptr;
    // Deleted entities are dropped from the registry when somebody asks for them. Until then the
    // entry's counted reference keeps the object in memory, which is why the deleted flag has to
    // be tested and a null check is not enough.
    if (!it->second || it->second->isDeleted()) {
        _names.erase(it);
        return nullptr;
    }
    return it->second.get();
}

void GameDriver::registerEntityName(const std::string& name, Quenda::Entity* entity) {
    if (!entity) return;
    // A later registration under the same name replaces the earlier one; a null entity changes
    // nothing.
    _names[name] = engine::RefPtr<Quenda::Entity>(entity);
}

std::vector<std::pair<std::string, Quenda::Entity*>> GameDriver::getNamedEntities() const {
    std::vector<std::pair<std::string, Quenda::Entity*>> named;
    for (const auto& [name, entity] : _names) {
        if (entity && !entity->isDeleted()) named.emplace_back(name, entity.get());
    }
    // The hash map has no dependable order, so the list is sorted to come out the same each time.
    // Names are unique keys, so no ties arise. The entity pointers are borrowed from the registry.
    std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return named;
}

void GameDriver::addPostInitRunnable(engine::Ref* owner, PostInitRunnable* runnable) {
    // The runnable is a plain pointer that is called only in start, so the owner passed along
    // should be the object that keeps it valid.
    if (runnable) _postInit.emplace_back(engine::RefPtr<engine::Ref>(owner), runnable);
}

void GameDriver::defer(std::function<void()> action) {
    // Without a physics world the action is dropped, not run on the spot.
    if (_physicsWorld && action) _physicsWorld->defer(std::move(action));
}

void GameDriver::adjustPosition(Quenda::Entity* entity, const b2Vec2& position) {
    if (!entity || !_renderSystem) return;
    if (_physicsWorld && _physicsWorld->isLocked()) {
        // The queue holds a counted reference, so the entity object survives until the action
        // runs. It may have been deleted from its world by then, hence the second test inside.
        engine::RefPtr<Quenda::Entity> held(entity);
        _physicsWorld->defer([this, held, position] {
            if (!held->isDeleted() && _renderSystem) _renderSystem->updatePhysicsPosition(held.get(), position);
        });
        return;
    }
    _renderSystem->updatePhysicsPosition(entity, position);
}

// The group is dissolved first, then the body is cut off from the rules, then the node goes, and
// the entity itself is deleted last because the earlier steps still read its components. Group
// members are removed through the same method without the dying flag, so they vanish at once even
// when their leader fades.
void GameDriver::removeEntity(Quenda::Entity* entity, bool dying) {
    if (!entity || entity->isDeleted() || !_entityWorld) return;
    // Keeps the object alive to the end of the method, even if the steps below release the last
    // other reference.
    engine::RefPtr<Quenda::Entity> held(entity);
    // A leader takes the rest of its group along; any other member only leaves the member table.
    if (auto* group = entity->getComponent<GroupComponent>())
        for (const auto& member : group->leave()) removeEntity(member.get());
    if (PhysicsComponent* physics = _data.getPhysics(entity)) {
        // No later contact of the body may reach a rule for an entity on its way out.
        if (b2Body* body = physics->getBody()) BodyUserData::none().applyTo(body);
    }
    // The leftover is built as a side effect of this condition, and only for a dying hazard. Such
    // a hazard disappears at once since the leftover takes its place, while a dying entity without
    // one fades over 0.25 s.
    const bool fade = dying && !(entity->getComponent<HazardComponent>() && leaveLeftoverOf(*this, entity));
    if (RenderComponent* render = _data.getRender(entity)) {
        engine::RefPtr<engine::Node> node(render->getNode());
        if (node && node->getParent()) {
            if (fade) {
                // The fade outlives the entity: the parent keeps the node until the sequence
                // removes it.
                node->runAction(engine::Sequence::create(engine::FadeOut::create(0.25f), engine::RemoveSelf::create()));
            } else {
                node->removeFromParent();
            }
        }
    }
    _entityWorld->deleteEntity(entity);
}

void GameDriver::start() {
    if (!_prepared || _started) return;
    // The list is moved out first so that a runnable may add another without disturbing the loop;
    // one added that way is not run by this start. The owners are released when the method
    // returns.
    auto runnables = std::move(_postInit);
    _postInit.clear();
    for (auto& [owner, runnable] : runnables) runnable->onPostInit();
    _entityWorld->start();
    for (DriverProtocol* driver : otherDrivers()) driver->start();

    LevelFlow::startAttempt(*this);

    // Read after the runnables and the start of the attempt, so any move they made to the hero is
    // included. Later respawn positions come in through setRespawnPosition.
    if (b2Body* body = getHeroBody()) {
        _respawnPosition = body->GetPosition();
        _control.lastLandingHeight = body->GetPosition().y;
    }
    _started = true;
    _paused = false;
    // Must come before runEntrance, which unlocks the controls straight away when there is no
    // skeleton. In the other order they would stay locked.
    _controlsLocked = true;
    runEntrance();
    SoundDriver::getInstance()->startBgMusic(LevelFlow::currentWorldName());
    _stateClock = 0;
    enterState(STATE_INITIAL, engine::makeRef<InitialUpdateState>());
    LevelFlow::showTime(_timeLeft);  // the full time shows from the first frame
}

// Moves only the skeleton inside its parent node; the hero's body stays where it is. The skeleton
// starts half a view to the left, black and transparent, and the relative move brings it back
// exactly: with a view 960 wide it goes 480 left and then 480 right.
void GameDriver::runEntrance() {
    engine::SkeletonAnimation* skeleton = getHeroSkeleton();
    const float half = Lirana::VisibleView::_width / 2;
    // The action may still be running on the skeleton after the level has ended, so it must
    // neither keep the driver alive nor trust a plain pointer.
    engine::WeakRef<GameDriver> self(this);
    auto unlock = engine::CallFunc::create([self] {
        if (GameDriver* driver = self.get()) driver->_controlsLocked = false;
    });
    if (!skeleton) {
        _controlsLocked = false;
        return;
    }
    skeleton->setPosition(skeleton->getPosition() - engine::Vec2(half, 0));
    skeleton->setColor(engine::Color3B(0, 0, 0));
    skeleton->setOpacity(0);
    auto arrive = engine::Spawn::create(
        engine::FadeIn::create(0.5f),
        engine::ActionEase::create(engine::EaseKind::QUAD_OUT, engine::MoveBy::create(0.5f, engine::Vec2(half, 0))));
    skeleton->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), arrive,
                                                 engine::TintTo::create(0.25f, 255, 255, 255), unlock));
    // The layer waits the same 1.0 s as the skeleton, so the sound starts together with the slide.
    if (MapLayer* layer = getMapLayer()) {
        layer->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f), engine::CallFunc::create([] {
                                                      SoundDriver::getInstance()->playSound(SoundDriver::TUKO);
                                                  })));
    }
}

// The driver still counts as started while paused, but update returns at once, so neither the
// clock nor the physics moves through it. The control lock is a separate flag: neither this method
// nor resume touches it.
void GameDriver::pause() {
    if (!_started || _paused) return;
    _entityWorld->stop();
    for (DriverProtocol* driver : otherDrivers()) driver->pause();
    SoundDriver::getInstance()->stopBgMusic();
    _paused = true;
}

void GameDriver::resume() {
    if (!_started || !_paused) return;
    _entityWorld->start();
    for (DriverProtocol* driver : otherDrivers()) driver->resume();
    SoundDriver::getInstance()->startBgMusic(LevelFlow::currentWorldName());
    _paused = false;
}

// Ends play but releases nothing, so the worlds and entities can still be read until clean.
// Repeated calls do nothing.
void GameDriver::stop() {
    if (!_started) return;
    if (_entityWorld) _entityWorld->stop();
    for (DriverProtocol* driver : otherDrivers()) driver->stop();
    SoundDriver::getInstance()->stopBgMusic();
    _started = false;
}

void GameDriver::clean() {
    if (!_prepared) return;
    if (_physicsWorld && _physicsWorld->isLocked()) {
        // Destroying the world from inside its own step would pull it out from under Box2D.
        if (!_cleanPending) {
            _cleanPending = true;
            // A counted reference, because the teardown has to happen even if everyone else lets
            // go of the driver before the step ends. The pending flag keeps a second call from
            // queueing it again.
            engine::RefPtr<GameDriver> self(this);
            _physicsWorld->defer([self] { self->cleanNow(); });
        }
        return;
    }
    cleanNow();
}

// The order matters: play stops while both worlds exist, the references to entities go next, then
// the entity world, and only then the physics world their bodies live in.
void GameDriver::cleanNow() {
    if (!_prepared) return;
    // Teardown destroys bodies; their contacts must not reach the rules.
    if (_physicsWorld) _physicsWorld->getWorld().SetContactListener(nullptr);
    stop();
    // Bookings are keyed by fixture addresses, which mean nothing once the bodies are destroyed.
    // They are dropped without being undone, as the counters they belong to are reset on the next
    // line.
    _contacts.clear();
    _control.reset();
    _stateObject = nullptr;
    // Cleared before the releases below, so that a nested cleanNow returns at once and queued
    // builds that test it do nothing.
    _prepared = false;
    _cleanPending = false;
    _data.clean();
    _names.clear();
    _postInit.clear();
    _hero = nullptr;
    _heroSkeleton = engine::WeakRef<engine::SkeletonAnimation>();
    if (_renderSystem) _renderSystem->setLevelView(nullptr);
    _renderSystem = nullptr;
    if (_entityWorld) {
        _entityWorld->stop();
        // Only the world this level took; a newer level may already have its own.
        if (Quenda::World::hasInstance() && Quenda::World::getInstance() == _entityWorld.get()) {
            // The driver's own reference goes first so that it does not keep the world alive past
            // cleanInstance.
            _entityWorld = nullptr;
            Quenda::World::cleanInstance();
        }
        _entityWorld = nullptr;
    }
    ComponentUtils::freeInstance();
    if (_physicsWorld) {
        _physicsWorld->getWorld().SetContactListener(nullptr);
        _physicsWorld = nullptr;
    }
    if (LevelContext::getCurrent() == this) LevelContext::setCurrent(nullptr);
    _mapLayer = engine::WeakRef<MapLayer>();
    // The other drivers are told last, when this driver has no hero, worlds or map layer left;
    // their clean must not count on them.
    for (DriverProtocol* driver : otherDrivers()) driver->clean();
}

// The clock is charged only in the normal state with the controls unlocked and outside practice,
// so it stands still during the entrance and while the hero is, for example, punched or drowning.
// The state is read again after the boss check, so a state entered there gets this same frame.
void GameDriver::update(float seconds) {
    if (!_started || _paused) return;
    engine::RefPtr<GameDriver> self(this);  // the level may end inside
    // Time up: nothing else runs this frame.
    if (_state == STATE_NORMAL && !_controlsLocked && !_practice && countDown(seconds)) return;
    // A boss removed by anything but its own rule still ends its fight, once.
    if (_data.currentBoss && _data.currentBoss->isDeleted()) onBossGone();
    switch (_state) {
        case STATE_INITIAL: {
            _updater.update_Normal(seconds);
            // Without this test, a state entered during the normal update could be overwritten by
            // STATE_NORMAL just below.
            if (!_started || _state != STATE_INITIAL) return;  // the normal update may end the entrance
            _stateClock += seconds;
            if (_stateClock >= INITIAL_STATE_SECONDS) enterState(STATE_NORMAL);
            return;
        }
        case STATE_NORMAL: _updater.update_Normal(seconds); return;
        case STATE_PUNCHED: _updater.update_Punched(seconds); return;
        case STATE_TOUCHED: _updater.update_Touched(seconds); return;
        case STATE_DROWN: _updater.update_Drown(seconds); return;
        case STATE_BLOWN_UP: _updater.update_BlownUp(seconds); return;
        case STATE_TELEPORTED: _updater.update_Teleported(seconds); return;
        case STATE_GLANCING: _updater.update_Glancing(seconds); return;
        case STATE_MEETING_BOSS: _updater.update_MeetingBoss(seconds); return;
        case STATE_DEPARTING: _updater.update_Departing(seconds); return;
        default: return;
    }
}

// Whole seconds are taken off and the fraction is kept: with 0.75 stored, a frame of 1.5 s gives
// 2.25, so two seconds go and 0.25 remains. A level time of 2.5 counts 1.5, 0.5, -0.5 and so ends
// after three seconds.
bool GameDriver::countDown(float seconds) {
    _secondAccumulator += seconds;
    while (_secondAccumulator >= 1.0f) {
        _secondAccumulator -= 1.0f;
        _timeLeft -= 1.0f;
        LevelFlow::showTime(_timeLeft);
    }
    if (_timeLeft > 0) return false;
    LevelFlow::showTime(0);
    // Reset before timeUp, since that call ends the level through gameOver. The caller must then
    // leave the frame without touching the worlds.
    _timeLeft = _levelTime;
    _secondAccumulator = 0;
    timeUp();
    return true;
}

void GameDriver::stepWorld(float seconds, bool deferred) {
    if (!_physicsWorld) return;
    // A deferred action may clean the level or prepare another one. The local reference keeps the
    // world alive while its queue runs, and the comparison afterwards prevents stepping a world
    // that is no longer the driver's. Deferred actions run even for a step of zero seconds.
    engine::RefPtr<PhysicsWorld> world = _physicsWorld;
    if (deferred) world->runDeferredActions();
    if (!_started || _physicsWorld != world || !(seconds > 0)) return;
    world->step(seconds);
}

void GameDriver::BeginContact(b2Contact* contact) {
    if (_started) _contacts.begin(contact);
}

// Passed on even when the driver is stopped, unlike begins, so that a contact booked during play
// can still take back what it counted.
void GameDriver::EndContact(b2Contact* contact) { _contacts.end(contact); }

// Runs for each touching contact before it is solved, so both decisions are made afresh in every
// step and follow a change of the hero's state at once.
void GameDriver::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    (void)oldManifold;
    const int a = getFixtureTag(contact->GetFixtureA()), b = getFixtureTag(contact->GetFixtureB());
    const int body = static_cast<int>(PhysicsTag::CharacterBody), arm = static_cast<int>(PhysicsTag::CharacterArm);
    const int monster = static_cast<int>(PhysicsTag::Monster);
    if (a == body || b == body) {
        // A hero touching a wall slides down it slowly.
        if (_control.wallContacts > 0) {
            // The wall count decides, not this contact's partner, so while a wall is touched the
            // low friction also applies to the body's other contacts. A friction set this way
            // stays on the contact, hence the reset in the other branch.
            contact->SetFriction(WALL_FRICTION);
        } else {
            contact->ResetFriction();
        }
    }
    const bool heroWithMonster = (a == monster && (b == body || b == arm)) || (b == monster && (a == body || a == arm));
    // Disabling lasts for the current step only and lets an invisible hero's body and arms pass
    // through monsters. The foot's tag is not among the pairs tested.
    contact->SetEnabled(!(heroWithMonster && isHeroInvisible()));
}

void GameDriver::PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) {
    (void)contact;
    (void)impulse;
}

bool GameDriver::isHeroInvisible() const { return heroFlag("invisible"); }

bool GameDriver::isHeroShielded() const { return heroFlag("shield"); }

bool GameDriver::isHeroGiant() const { return heroFlag("giant"); }

// False without a live hero or without its data component, so the three state queries above need
// no checks of their own.
bool GameDriver::heroFlag(const char* key) const {
    auto* data = _hero && !_hero->isDeleted() ? _hero->getComponent<DataComponent>() : nullptr;
    return data && data->get(key).asBool();
}

float GameDriver::getHeroPower(PowerClass powerClass, float base) const {
    auto* power = _hero && !_hero->isDeleted() ? _hero->getComponent<PowerComponent>() : nullptr;
    return power ? power->getAccumulatedValue(powerClass, base) : base;
}

bool GameDriver::hasConveyor(Quenda::Entity* entity) const {
    return ComponentUtils::get(entity, "conveyor") != nullptr;
}

float GameDriver::getConveyorSpeed() const {
    Quenda::Entity* e = _control.conveyor.get();
    if (!e || e->isDeleted()) return 0;
    auto* conveyor = ComponentUtils::get<ConveyorComponent>(e, "conveyor");
    return conveyor ? conveyor->getSpeed() : 0;
}

int GameDriver::onStompingMonster(Quenda::Entity* monster) {
    const int r = EncounterRules::onStompingMonster(*this, monster);
    GameTrace::event("stomp " + std::to_string(r));
    return r;
}

void GameDriver::onTouchingMonster(Quenda::Entity* monster) { EncounterRules::onTouchingMonster(*this, monster); }

bool GameDriver::onTouchingHazard(Quenda::Entity* hazard, int otherTag, bool begin, const BodyUserData& other) {
    HazardRules::onTouchingHazard(*this, hazard, otherTag, begin, other);
    // The answer is the same for each contact; what the rule decided shows only in its effects.
    return false;
}

void GameDriver::onCatchGold(Quenda::Entity* pickup, b2Body* body) { PickupRules::onCatchGold(*this, pickup, body); }

bool GameDriver::usePickup(const PickupProperty* item) { return PickupRules::usePickup(*this, item); }

void GameDriver::createBubbleShield() { HeroPowers::bubbleShield(*this); }

void GameDriver::onProtectorDecremented() { HazardRules::onProtectorDecremented(*this); }

void GameDriver::onTouchingPortal(Quenda::Entity* portal, b2Body* body) {
    PassageRules::onTouchingPortal(*this, portal, body);
}

void GameDriver::openDoor(Quenda::Entity* door) { PassageRules::openDoor(*this, door); }

void GameDriver::onBossGone() { CheckPointRules::onBossGone(*this); }

void GameDriver::onEntityExploding(Quenda::Entity* entity) { BulletRules::onEntityExploding(*this, entity); }

void GameDriver::enumerateEntities(std::initializer_list<PhysicsTag> tags, const b2Vec2& centre, int rays, float radius,
                                   const EntityVisit& visit) {
    EntitySearch::enumerate(*this, tags, centre, rays, radius, visit);
}

void GameDriver::enumerateMonsters(const b2Vec2& centre, int rays, float radius, const EntityVisit& visit) {
    enumerateEntities({PhysicsTag::Monster}, centre, rays, radius, visit);
}

void GameDriver::showBanner(const std::string& text, float seconds, int tag) {
    MessageBanner::show(text, seconds, tag);
}

void GameDriver::onPressingButton(Quenda::Entity* button) { PassageRules::onPressingButton(*this, button); }

void GameDriver::onReleasingButton(Quenda::Entity* button) { PassageRules::onReleasingButton(*this, button); }

void GameDriver::onTouchingCheckPoint(Quenda::Entity* checkpoint) {
    CheckPointRules::onTouchingCheckPoint(*this, checkpoint);
}

void GameDriver::onLeavingCheckPoint(Quenda::Entity* checkpoint) { (void)checkpoint; }

bool GameDriver::onMonsterInGrinder(Quenda::Entity* monster) {
    return EncounterRules::onMonsterInGrinder(*this, monster);
}

void GameDriver::onCaught(Quenda::Entity* entity) { queueAiEvent(*this, entity, AiEvent::Caught); }

void GameDriver::onBulletContact(Quenda::Entity* bullet, b2Fixture* own, b2Fixture* other, bool begin) {
    BulletRules::onBulletContact(*this, bullet, own, other, begin);
}

bool GameDriver::onBulletHitMonster(BulletComponent* bullet, Quenda::Entity* monster) {
    return BulletRules::onBulletHitMonster(*this, bullet, monster);
}

// The old entity is removed last, because its node and body supply the drawing order and the
// position. It goes without a fade, as the new one already stands there.
void GameDriver::replaceEntity(Quenda::Entity* entity, const std::string& prototype) {
    if (!entity || entity->isDeleted()) return;
    engine::RefPtr<Quenda::Entity> old(entity);
    auto work = [this, old, prototype] {
        // Time may have passed in the queue, so the entity may have been removed or the level
        // cleaned in the meantime.
        if (old->isDeleted() || !_prepared) return;
        engine::RefPtr<Quenda::Entity> fresh = EntityFactory::createFromPrototype(prototype);
        // A prototype that cannot be built leaves the old entity in place.
        if (!fresh) return;
        RenderComponent* from = _data.getRender(old.get());
        RenderComponent* to = _data.getRender(fresh.get());
        if (from && to && from->getNode() && to->getNode() && getMapLayer() && !to->getNode()->getParent())
            getMapLayer()->addChild(engine::RefPtr<engine::Node>(to->getNode()), from->getNode()->getLocalZOrder());
        PhysicsComponent* a = _data.getPhysics(old.get());
        PhysicsComponent* b = _data.getPhysics(fresh.get());
        // The position is carried over only if both entities have physics and the old one has a
        // body; otherwise the new entity stays where its prototype put it.
        if (a && b && a->getBody()) adjustPosition(fresh.get(), a->getBody()->GetPosition());
        removeEntity(old.get());
    };
    // Building bodies waits for the end of a step.
    if (_physicsWorld && _physicsWorld->isLocked()) {
        _physicsWorld->defer(work);
    } else {
        work();
    }
}

void GameDriver::pauseGame() {
    // Locked controls also mean that an entrance or a dialog is under way, so this test keeps a
    // second dialog from opening. The lock set below outlasts resume and has to be lifted
    // separately.
    if (_controlsLocked || _paused || !_started) return;
    _controlsLocked = true;
    pause();
    LevelFlow::showPause(*this);
}

void GameDriver::showMissions() {
    if (_controlsLocked || !_started) return;
    _controlsLocked = true;
    pause();
    // The dialog may be closed after the level is gone, so the callback checks a weak reference.
    // If the driver has been stopped in the meantime, resume does nothing.
    engine::WeakRef<GameDriver> self(this);
    LevelFlow::showMissions(*this, [self] {
        if (GameDriver* d = self.get()) {
            d->_controlsLocked = false;
            d->resume();
        }
    });
}

void GameDriver::gameOver() {
    if (_practice) return;  // nothing to lose: no dialog, nothing settled
    // Keeps the driver alive until the lose dialog has been shown, whatever clean releases. The
    // attempt is settled first, while the level's data still exists. If this is called inside a
    // world step, clean only queues the teardown, but stop has already ended play, so no further
    // frame is run.
    engine::RefPtr<GameDriver> self(this);
    LevelFlow::endAttemptLost(*this);
    stop();
    clean();
    LevelFlow::showLose(*this);
}

void GameDriver::timeUp() { gameOver(); }

void GameDriver::captureScreen() { LevelFlow::captureScreen(*this); }
