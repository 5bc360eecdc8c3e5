// GameDriver: the player's commands, the hero's movement and the entries of the hero's states.
#include <box2d/b2_body.h>

#include <cmath>

#include "data/data_error.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/label.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "game/bullets/bullet_driver.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/magnet/magnet_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "game/driver/level_flow.hpp"
#include "game/encounters/tutorial_hints.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/physics_component.hpp"
#include "lirana/visible_view.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"

namespace {
constexpr float BASE_SPEED = 7.0f;
constexpr float BASE_JUMP_FORCE = 18.0f;
constexpr float BASE_MAGNET_REACH = 0.01f;
// A press within this time after airTime was reset still counts as the first jump, if none has
// been made.
constexpr float LEDGE_GRACE_SECONDS = 0.25f;
constexpr float SLEEP_AFTER_SECONDS = 3.0f;
constexpr int NO_ENERGY_TAG = 1596;

bool startsWith(const std::string& s, char c) { return !s.empty() && s[0] == c; }

void showNoEnergy() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // The tag lets one label show at a time: repeated attacks add nothing until RemoveSelf takes
    // the old one off after 0.25 + 1.0 + 0.25 = 1.5 s.
    if (!scene || scene->getChildByTag(NO_ENERGY_TAG)) return;
    auto label = engine::Label::createWithTTF("NO ENERGY", "Big_Bottom_Cartoon.ttf", 24);
    if (!label) return;
    label->enableShadow(engine::Color4B(0, 0, 0, 128), engine::Size(0, -2));
    label->enableOutline(engine::Color4B::BLACK, 2);
    using Lirana::VisibleView;
    label->setPosition(engine::Vec2(VisibleView::_width / 2, VisibleView::_height - 250));
    label->setTag(NO_ENERGY_TAG);
    label->setOpacity(0);
    scene->addChild(label, 50);
    label->runAction(engine::Sequence::create(engine::FadeIn::create(0.25f), engine::DelayTime::create(1.0f),
                                              engine::FadeOut::create(0.25f), engine::RemoveSelf::create()));
}
}  // namespace

// Sets the direction that updateHeroMovement turns into speed. A release gets through even when
// the guard below refuses the rest, so a hero whose controls lock while running does not keep the
// old direction.
void GameDriver::go(MoveDirection direction) {
    MapLayer* layer = getMapLayer();
    if (direction == MoveDirection::NONE) _control.direction = MoveDirection::NONE;  // a release always stops
    if (_state != STATE_NORMAL || _controlsLocked || !layer) return;
    _control.direction = direction;
    // Letting go in mid-air keeps the camera flag set, since groundContacts is 0; onLanding clears
    // it once he is down with no direction held.
    layer->getCamera().heroMoving = direction != MoveDirection::NONE || _control.groundContacts == 0;
    if (direction != MoveDirection::NONE) _data.idleTime = 0;
}

// In the air one extra jump is left until doubleJumped is set; touching a wall allows a jump even
// after that.
bool GameDriver::jumpAllowed() const {
    return _control.groundContacts > 0 || !_control.doubleJumped || _control.wallContacts > 0;
}

void GameDriver::jump(bool pressed) {
    MapLayer* layer = getMapLayer();
    if (!pressed || _state != STATE_NORMAL || _controlsLocked || !layer || !jumpAllowed()) return;
    b2Body* body = getHeroBody();
    if (!body) return;
    // Replaces the vertical speed instead of adding to it, so a jump rises the same whether he was
    // falling or climbing; the horizontal speed is kept.
    body->SetLinearVelocity(b2Vec2(body->GetLinearVelocity().x, getHeroPower(PowerClass::JumpForce, BASE_JUMP_FORCE)));
    _data.idleTime = 0;
    if (_control.groundContacts > 0) {
        _control.jumping = true;
    } else if (_control.airTime > LEDGE_GRACE_SECONDS || _control.jumping) {
        // Off the ground too long, or already in a jump: this press uses up the extra jump. With
        // airTime 0.4 after a ledge doubleJumped is set at once; with 0.1 and no jump yet the last
        // branch leaves it for a second press.
        _control.jumping = true;
        _control.doubleJumped = true;
    } else {
        _control.jumping = true;  // just walked off a ledge: still the first jump
    }
    SoundDriver::getInstance()->playSound(_control.doubleJumped ? SoundDriver::DOUBLEJUMP : SoundDriver::JUMP);
    // The wall version needs him to push into the wall he touches; holding away from it, or
    // nothing, gives the plain jump.
    const bool pushingWall =
        _control.wallContacts > 0 && ((_control.direction == MoveDirection::LEFT && _control.wallOnLeft) ||
                                      (_control.direction == MoveDirection::RIGHT && !_control.wallOnLeft));
    playHeroAnimation(pushingWall ? "jump_on_wall" : "jump", false);
    TutorialHints::onJump(*this, _control.direction == MoveDirection::RIGHT, _control.doubleJumped);
    layer->getCamera().heroMoving = true;
    GameTrace::event(_control.doubleJumped ? "jump double" : "jump");
}

// The order matters: the count is checked first, the bullet made and thrown next, and the shuriken
// taken only after the throw succeeded, so an early return costs the player nothing.
void GameDriver::attack() {
    if (_controlsLocked || !_prepared) return;
    if (!startsWith(getHeroAnimation(), 'i')) playHeroAnimation("idle", true);
    PlayerManager* player = PlayerManager::getInstance();
    if (player->getShurikens() <= 0) {
        showNoEnergy();
        return;
    }
    engine::RefPtr<Quenda::Entity> bullet = EntityFactory::createFromPrototype(_currentWeapon);
    if (!bullet) return;  // an unknown weapon was reported; nothing is taken
    // A bullet that cannot fly (no behaviour, no start impulse) was reported and takes nothing.
    if (!BulletDriver::throwBullet(*this, bullet.get())) return;
    player->takeShuriken();
    LevelFlow::refreshHud();
    player->notifyPickupUsed({PickupClass::Shuriken, _control.direction != MoveDirection::NONE, _control.jumping});
    SoundDriver::getInstance()->playSound(SoundDriver::SHURIKEN);
    GameTrace::event("attack");
}

// Steps round the list: with three weapons the index goes 0, 1, 2, 0. The empty check also keeps
// the modulo from dividing by zero.
void GameDriver::switchWeapon() {
    if (_weapons.empty()) return;
    _weaponIndex = (_weaponIndex + 1) % _weapons.size();
    _currentWeapon = _weapons[_weaponIndex];
}

// Facing is kept in the skeleton's rotation about y, 0 for right and 180 for left, as
// setHeroFacesLeft writes it; with no skeleton the answer is right.
bool GameDriver::heroFacesLeft() const {
    engine::SkeletonAnimation* skeleton = getHeroSkeleton();
    return skeleton && skeleton->getRotation3D().y > 0;
}

void GameDriver::setHeroFacesLeft(bool left) {
    engine::SkeletonAnimation* skeleton = getHeroSkeleton();
    if (!skeleton) return;
    // The z angle is carried over so that turning round does not undo a tilt.
    const float r = skeleton->getRotation3D().z;
    skeleton->setRotation3D(engine::Vec3(0, left ? 180.0f : 0.0f, r));
}

void GameDriver::playHeroAnimation(const std::string& name, bool loop) {
    if (engine::SkeletonAnimation* skeleton = getHeroSkeleton()) skeleton->setAnimation(0, name, loop);
}

std::string GameDriver::getHeroAnimation() const {
    engine::SkeletonAnimation* skeleton = getHeroSkeleton();
    return skeleton ? skeleton->getCurrentName(0) : std::string();
}

void GameDriver::bounce() {
    b2Body* body = getHeroBody();
    if (!body) return;
    body->ApplyLinearImpulse(b2Vec2(0, 20 - body->GetLinearVelocity().y), body->GetWorldCenter(), true);
    GameTrace::event("bounce");
}

void GameDriver::updateHeroMovement(float dt) {
    (void)dt;
    b2Body* body = getHeroBody();
    if (!body) return;
    b2Vec2 v = body->GetLinearVelocity();
    const MoveDirection direction = _control.direction;
    const float speed = getHeroPower(PowerClass::Speed, BASE_SPEED);
    // Horizontal speed is set outright each time, so his own part drops to 0 at once when the
    // direction is NONE; the vertical part of v stays as physics left it.
    v.x = direction == MoveDirection::LEFT ? -speed : direction == MoveDirection::RIGHT ? speed : 0.0f;
    // Magnet power states lift the reach; below 1 m the magnet system ignores it.
    if (auto* magnet = _hero ? _hero->getComponent<MagnetComponent>() : nullptr)
        magnet->setDistance(getHeroPower(PowerClass::Magnet, BASE_MAGNET_REACH));
    if (direction != MoveDirection::NONE) setHeroFacesLeft(direction == MoveDirection::LEFT);

    const std::string name = getHeroAnimation();
    const bool ground = _control.groundContacts > 0;
    if (direction != MoveDirection::NONE) {
        // The two tests agree when he pushes into the wall: LEFT with a wall on the left gives
        // true == true, RIGHT with one on the right false == false.
        const bool wallAhead = _control.wallContacts > 0 && (direction == MoveDirection::LEFT) == _control.wallOnLeft;
        if (ground) {
            if (!startsWith(name, 'r') && !startsWith(name, 'j')) playHeroAnimation("run", true);
        } else if (wallAhead) {
            if (!name.empty() && !startsWith(name, 'l') && !startsWith(name, 'j'))
                playHeroAnimation("land_to_wall", false);
        } else if (_control.wallContacts == 0) {
            if (!startsWith(name, 'i') && !startsWith(name, 'j')) playHeroAnimation("idle", true);
        }
    } else if (_data.idleTime > SLEEP_AFTER_SECONDS && ground) {
        // idleTime grows only while he stands on the ground with no direction, and go and jump set
        // it to zero, so this needs over 3 s of standing. The test for s keeps the loop from being
        // set again each frame.
        if (!startsWith(name, 's') && !(name.size() > 1 && name[1] == 'l')) playHeroAnimation("sleep", true);
    } else if (ground && !_control.jumping) {
        // A name in l is left alone so the land animation can finish; onLanding has already queued
        // idle behind it.
        if (!startsWith(name, 'i') && !startsWith(name, 'l')) playHeroAnimation("idle", true);
    } else if (_control.wallContacts > 0 && !_control.wallOnLeft && !startsWith(name, 's')) {
        engine::SkeletonAnimation* skeleton = getHeroSkeleton();
        if (!(skeleton && skeleton->getRotation3D().y == 180)) playHeroAnimation("slice_on_wall", true);
    }
    // Added after his own speed, so he moves relative to what carries him: running right at 7 on a
    // platform going left at 2 gives 5, and standing on it gives -2.
    if (b2Body* carrier = _control.carrier()) v.x += carrier->GetLinearVelocity().x;
    v.x += getConveyorSpeed();
    body->SetLinearVelocity(v);
}

void GameDriver::onLanding() {
    if (_state == STATE_NORMAL) {
        playHeroAnimation("land", false);
        if (engine::SkeletonAnimation* skeleton = getHeroSkeleton()) skeleton->addAnimation(0, "idle", true);
        _control.airTime = 0;
    }
    if (_control.direction == MoveDirection::NONE) {
        if (MapLayer* layer = getMapLayer()) layer->getCamera().heroMoving = false;
    }
    GameTrace::event("land");
}

void GameDriver::onFallingOff() {
    if (_state != STATE_NORMAL) return;
    // Starts the ledge grace that jump measures.
    _control.airTime = 0;
    if (!startsWith(getHeroAnimation(), 'i')) playHeroAnimation("idle", true);
}

// The updater casts _stateObject to the type its current state expects and does nothing more when
// the cast fails, so state and object must change together, here. The previous object loses the
// driver's reference, so code holding a raw pointer to it must not use it after this call.
void GameDriver::enterState(int state, engine::RefPtr<engine::Ref> stateObject) {
    _state = state;
    _stateObject = std::move(stateObject);
    GameTrace::event("state " + std::to_string(state));
}

void GameDriver::beTouched() {
    if (_state != STATE_NORMAL || !_started) return;
    _controlsLocked = true;
    enterState(STATE_TOUCHED, engine::makeRef<TouchedUpdateState>());
    LevelFlow::vibrate();
    SoundDriver::getInstance()->playSound(SoundDriver::DIE);
}

void GameDriver::bePunched(float force, MoveDirection direction, Quenda::Entity* puncher) {
    (void)force;
    (void)direction;
    (void)puncher;
    if (isHeroInvisible()) return;
    beTouched();
}

void GameDriver::onFallingOnWater() {
    if (_controlsLocked || _state != STATE_NORMAL || !_started) return;
    _control.airTime = 0;
    _control.direction = MoveDirection::NONE;
    _controlsLocked = true;
    auto s = engine::makeRef<DrownUpdateState>();
    MapLayer* layer = getMapLayer();
    RenderComponent* render = _hero ? _data.getRender(_hero.get()) : nullptr;
    if (layer && render && render->getNode()) {
        // Height of the hero above the bottom of the visible area: layer at -100, node at 180 and
        // _y at 0 give 80, below 96, so the state lasts 1.0 s; a node at 250 gives 150 and 1.5 s.
        // Without a render node the state's own default duration stands.
        const float screenY = layer->getPositionY() + render->getNode()->getPositionY() - Lirana::VisibleView::_y;
        s->duration = screenY < 96 ? 1.0f : 1.5f;
    }
    enterState(STATE_DROWN, s);
    LevelFlow::vibrate();
}

void GameDriver::onBlownUp(Quenda::Entity* bomb, bool noEffect) {
    if (_state != STATE_NORMAL || !_started) return;
    auto s = engine::makeRef<BlownUpUpdateState>();
    if (PhysicsComponent* p = bomb ? _data.getPhysics(bomb) : nullptr) {
        // In physics units; update_BlownUp turns it into scene units with a factor of 48. A null
        // bomb or one without a body leaves the default.
        if (b2Body* b = p->getBody()) s->explosion = b->GetPosition();
    }
    s->noEffect = noEffect;
    _controlsLocked = true;
    enterState(STATE_BLOWN_UP, s);
    LevelFlow::vibrate();
}

void GameDriver::onGlance(const b2Vec2& heroPosition, const b2Vec2& doorPosition, Quenda::Entity* door) {
    if (_state != STATE_NORMAL || !_started) return;
    auto s = engine::makeRef<GlancingUpdateState>();
    s->heroPosition = heroPosition;
    s->doorPosition = doorPosition;
    // Held by reference count during the pan, because the door is opened only when the camera
    // reaches it.
    s->door = engine::RefPtr<Quenda::Entity>(door);
    _controlsLocked = true;
    enterState(STATE_GLANCING, s);
}

void GameDriver::onDepart() {
    if (_state == STATE_DEPARTING || !_started || _practice) return;  // one departure; practice has no end
    _controlsLocked = true;
    enterState(STATE_DEPARTING, engine::makeRef<DepartingUpdateState>());
}

// Settles one death and reports through result whether the hero lives on. When takeLife returns 1
// or more, the answer true comes before this call returns; at 0 the level is paused and showSaveMe
// receives the callback, so callers must cope with an answer now or later.
void GameDriver::onLosingLife(std::function<void(bool)> result) {
    if (_practice) {  // no attempt: nothing is counted and the hero always comes back
        GameTrace::event("life " + std::to_string(LevelFlow::getLives()));
        result(true);
        return;
    }
    const int lives = LevelFlow::takeLife();
    GameTrace::event("life " + std::to_string(lives));
    if (lives > 0) {
        result(true);
        return;
    }
    pause();
    LevelFlow::showSaveMe(*this, std::move(result));
}
