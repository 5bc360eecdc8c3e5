/*
 * Advances the hero's current state by one frame. The timed updates step the world, fetch their
 * typed state object from the driver and return if it is of another type or the level is not
 * started. Their first frame sets the scene, later frames add dt to the state's clock, and
 * reaching a mark on it moves things on. Deaths go through onLosingLife and come back in a revive
 * method, which ends in STATE_NORMAL or game over; teleport, glance and boss meeting return to
 * STATE_NORMAL themselves, and a departure ends with the win screen.
 */
#include "game/driver/game_driver_updater.hpp"

#include <box2d/b2_body.h>

#include <cmath>

#include "data/data_error.hpp"
#include "data/image_factory.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "game/driver/level_flow.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_units.hpp"
#include "lirana/visible_view.hpp"
#include "quenda/entity.hpp"

namespace {
constexpr float TOUCHED_SECONDS = 3.0f;
constexpr float BLOWN_UP_SECONDS = 1.0f;
constexpr float TELEPORT_FADE_SECONDS = 0.3f;
constexpr float GLANCE_WAIT_SECONDS = 1.5f;
constexpr int DROWN_TINT_TAG = 157953;
constexpr int BLOWN_UP_FADE_TAG = 403295;
constexpr float PI_AS_WRITTEN = 3.1415f;

// True on the frame the clock passes `mark`.
bool passes(float before, float after, float mark) { return before < mark && after >= mark; }

void setBodyEnabled(GameDriver& d, bool enabled) {
    if (PhysicsComponent* p = d.getData().getPhysics(d.getHero())) p->setBodyEnabled(enabled);
}

engine::Node* heroNode(GameDriver& d) {
    RenderComponent* r = d.getData().getRender(d.getHero());
    return r ? r->getNode() : nullptr;
}

void idleUnlessIdle(GameDriver& d) {
    // rfind at position 0 can match only the first letter; an empty name gives npos and so also
    // asks for idle.
    if (d.getHeroAnimation().rfind('i', 0) != 0) d.playHeroAnimation("idle", true);
}
}  // namespace

template <typename S>
S* GameDriverUpdater::state() const {
    return dynamic_cast<S*>(_driver.getStateObject());
}

void GameDriverUpdater::update_Normal(float dt) {
    GameDriver& d = _driver;
    d.stepWorld(0, true);  // deferred actions only
    if (!d.isStarted()) return;
    MapLayer* layer = d.getMapLayer();
    // The entrance keeps its own lock; after a revival the lock waits for the camera to catch up.
    if (d.getState() == GameDriver::STATE_NORMAL && d.areControlsLocked() && !(layer && layer->isCatchingUp()))
        d.setControlsLocked(false);
    d.stepWorld(dt, false);
    if (!d.isStarted()) return;
    HeroControl& hero = d.getControl();
    if (hero.groundContacts > 0) {
        // Only standing still counts towards sleep; running on the ground is not idling.
        if (hero.direction == MoveDirection::NONE) d.getData().idleTime += dt;
    } else {
        hero.airTime += dt;
    }
    // Comes last, so it starts from the velocity and contacts the step has left, and its result is
    // what the next step moves him with.
    d.updateHeroMovement(dt);
}

void GameDriverUpdater::update_Punched(float dt) {
    // Nothing enters this state; as written it behaves like being touched.
    update_Touched(dt);
}

void GameDriverUpdater::update_Touched(float dt) {
    GameDriver& d = _driver;
    // Stepped before the state object is fetched: if something in the step enters another state,
    // the cast below gives null and this frame ends instead of working on a dropped object.
    d.stepWorld(dt, true);
    auto* s = state<TouchedUpdateState>();
    if (!s || !d.isStarted()) return;
    if (s->firstFrame) {
        s->firstFrame = false;
        // The corpse stands in for the hidden hero: its node joins the hero's parent, its body is
        // moved to the hero's position and only then gets a small push upwards.
        if (engine::RefPtr<Quenda::Entity> corpse = EntityFactory::createFromPrototype("corpse")) {
            engine::Node* hero = heroNode(d);
            RenderComponent* r = d.getData().getRender(corpse.get());
            if (r && r->getNode() && hero && hero->getParent())
                hero->getParent()->addChild(engine::RefPtr<engine::Node>(r->getNode()), 1);
            if (b2Body* body = d.getHeroBody()) d.adjustPosition(corpse.get(), body->GetPosition());
            if (PhysicsComponent* p = d.getData().getPhysics(corpse.get())) {
                if (b2Body* cb = p->getBody()) cb->ApplyLinearImpulse(b2Vec2(0, 3), cb->GetWorldCenter(), true);
            }
        }
        if (engine::SkeletonAnimation* skeleton = d.getHeroSkeleton()) skeleton->setVisible(false);
        d.getControl().direction = MoveDirection::NONE;
        setBodyEnabled(d, false);
    }
    const float before = s->elapsed;
    s->elapsed += dt;
    // Fires once: going from 2.99 to 3.01 crosses the mark, and in the next frame before is
    // already past it. That matters while an answer is awaited, because elapsed can go on growing
    // in this state.
    if (passes(before, s->elapsed, TOUCHED_SECONDS)) {
        // The answer can come inside this call or later, so the updater must live until then, and
        // s must not be used after it, since reviving replaces the state object.
        d.onLosingLife([this](bool saved) { reviveTouched(saved); });
    }
}

void GameDriverUpdater::update_Drown(float dt) {
    GameDriver& d = _driver;
    d.stepWorld(dt, true);
    auto* s = state<DrownUpdateState>();
    if (!s || !d.isStarted()) return;
    if (s->firstFrame) {
        s->firstFrame = false;
        if (engine::SkeletonAnimation* skeleton = d.getHeroSkeleton()) {
            auto tint = engine::TintTo::create(0.1f, 0, 0, 0);
            tint->setTag(DROWN_TINT_TAG);
            skeleton->runAction(tint);
        }
        SoundDriver::getInstance()->playSound(SoundDriver::DIE);
        if (MapLayer* layer = d.getMapLayer()) {
            // Jolts the scene 40 down and back up; the two moves cancel out, so the layer ends
            // where it began.
            layer->runAction(engine::Sequence::create(engine::MoveBy::create(0.05f, engine::Vec2(0, -40)),
                                                      engine::DelayTime::create(0.3f),
                                                      engine::MoveBy::create(0.05f, engine::Vec2(0, 40))));
        }
    }
    const float before = s->elapsed;
    s->elapsed += dt;
    if (passes(before, s->elapsed, s->duration)) d.onLosingLife([this](bool saved) { reviveDrown(saved); });
}

void GameDriverUpdater::update_BlownUp(float dt) {
    GameDriver& d = _driver;
    d.stepWorld(dt, true);
    auto* s = state<BlownUpUpdateState>();
    if (!s || !d.isStarted()) return;
    if (s->firstFrame) {
        s->firstFrame = false;
        d.getControl().direction = MoveDirection::NONE;
        if (b2Body* body = d.getHeroBody()) {
            body->SetLinearVelocity(b2Vec2(0, 0));
            // Must come before the angular impulse: Box2D does not turn a body whose rotation is
            // fixed.
            body->SetFixedRotation(false);
            body->ApplyLinearImpulse(b2Vec2(0, 30), body->GetWorldCenter(), true);
            // Positive turns counter-clockwise in Box2D, so he tips over towards the side he
            // faces.
            body->ApplyAngularImpulse(d.heroFacesLeft() ? 1.0f : -1.0f, true);
        }
        if (PhysicsComponent* p = d.getData().getPhysics(d.getHero())) p->setUpdatingAngle(true);
        idleUnlessIdle(d);
        if (engine::SkeletonAnimation* skeleton = d.getHeroSkeleton()) {
            skeleton->setColor(engine::Color3B(0, 0, 0));
            // 0.25 + 0.75 s equals BLOWN_UP_SECONDS, so he has just faded out when the life is
            // settled.
            auto fade = engine::Sequence::create(engine::DelayTime::create(0.25f), engine::FadeOut::create(0.75f));
            fade->setTag(BLOWN_UP_FADE_TAG);
            skeleton->runAction(fade);
        }
        if (!s->noEffect) LevelFlow::addEffect("fxmineexplosion", engine::Vec2(s->explosion.x, s->explosion.y) * 48.0f);
    }
    const float before = s->elapsed;
    s->elapsed += dt;
    if (passes(before, s->elapsed, BLOWN_UP_SECONDS)) d.onLosingLife([this](bool saved) { reviveBlownUp(saved); });
}

// Shared start of the three revivals. After false, gameOver has been called and the caller must
// leave the hero as he is.
bool GameDriverUpdater::reviveCommon(bool saved) {
    if (!saved) {
        _driver.gameOver();
        return false;
    }
    LevelFlow::giveLifeIfSaved(_driver);
    return true;
}

// Does not unlock the controls: update_Normal does that once the layer is no longer catching up,
// or without waiting if there is no layer. releaseCamera also clears held and asks for a screen
// update; drowning passes false.
void GameDriverUpdater::finishRevive(bool releaseCamera) {
    GameDriver& d = _driver;
    d.enterState(GameDriver::STATE_NORMAL);
    MapLayer* layer = d.getMapLayer();
    if (!layer) return;
    LevelCamera& camera = layer->getCamera();
    camera.fastCatchUp = true;
    camera.heroMoving = false;
    if (releaseCamera) {
        camera.held = false;
        layer->triggerScreenUpdate();
    }
}

void GameDriverUpdater::reviveTouched(bool saved) {
    if (!reviveCommon(saved)) return;
    GameDriver& d = _driver;
    if (b2Body* body = d.getHeroBody()) body->SetLinearVelocity(b2Vec2(0, -7.5f));
    d.adjustPosition(d.getHero(), d.getRespawnPosition());
    if (engine::SkeletonAnimation* skeleton = d.getHeroSkeleton()) skeleton->setVisible(true);
    // Enabled only after the move, so the body becomes active at the respawn point and not where
    // he died.
    setBodyEnabled(d, true);
    finishRevive(true);
}

void GameDriverUpdater::reviveDrown(bool saved) {
    if (!reviveCommon(saved)) return;
    GameDriver& d = _driver;
    d.adjustPosition(d.getHero(), d.getRespawnPosition());
    // Drowning did not disable the body, so it needs only waking after the move.
    if (b2Body* body = d.getHeroBody()) body->SetAwake(true);
    if (engine::SkeletonAnimation* skeleton = d.getHeroSkeleton()) {
        skeleton->stopActionByTag(DROWN_TINT_TAG);
        skeleton->setColor(engine::Color3B(255, 255, 255));
    }
    finishRevive(false);
}

void GameDriverUpdater::reviveBlownUp(bool saved) {
    if (!reviveCommon(saved)) return;
    GameDriver& d = _driver;
    if (b2Body* body = d.getHeroBody()) {
        body->SetGravityScale(4.5f);
        body->SetFixedRotation(true);
        body->SetLinearVelocity(b2Vec2(0, -7.5f));
        // Fixed rotation stops further turning but keeps the angle reached, so that is set to 0
        // here; adjustPosition below then moves him.
        body->SetTransform(body->GetPosition(), 0);
    }
    if (PhysicsComponent* p = d.getData().getPhysics(d.getHero())) p->setUpdatingAngle(false);
    if (engine::Node* node = heroNode(d)) node->setRotation(0);
    d.adjustPosition(d.getHero(), d.getRespawnPosition());
    if (engine::SkeletonAnimation* skeleton = d.getHeroSkeleton()) {
        skeleton->setColor(engine::Color3B(255, 255, 255));
        // The fade has to stop before the opacity is restored, or a fade still running would lower
        // it again.
        skeleton->stopActionByTag(BLOWN_UP_FADE_TAG);
        skeleton->setOpacity(255);
    }
    setBodyEnabled(d, true);
    finishRevive(true);
}

void GameDriverUpdater::panCamera(const engine::Vec2& start, const engine::Vec2& shift, float elapsed, float duration) {
    MapLayer* layer = _driver.getMapLayer();
    if (!layer) return;
    // Cosine easing, slow at both ends: a quarter of the time gives about 0.15 of the way, half
    // gives 0.5, the end 1. A duration of 0 counts as arrived, and min stops an elapsed time past
    // the end from swinging back.
    const float k = duration > 0 ? (1 - std::cos(PI_AS_WRITTEN * std::min(elapsed / duration, 1.0f))) / 2 : 1;
    layer->setPosition(start + shift * k);
    layer->updateParallaxLayers();
}

void GameDriverUpdater::update_Teleported(float dt) {
    GameDriver& d = _driver;
    d.stepWorld(dt, true);
    auto* s = state<TeleportedUpdateState>();
    MapLayer* layer = d.getMapLayer();
    if (!s || !layer || !d.isStarted()) return;
    using Lirana::VisibleView;
    if (s->firstFrame) {
        s->firstFrame = false;
        s->cameraStart = layer->getPosition();
        const engine::Vec2 centre(VisibleView::_x + VisibleView::_width / 2,
                                  VisibleView::_y + VisibleView::_height / 2);
        // The shift that brings the exit to the middle of the view. With centre (480, 320), layer
        // at (-1000, 0) and exit at (2480, 320) it is (-1000, 0), and the next line makes that a
        // pan of 1 s.
        s->cameraShift = centre - (s->cameraStart + s->exitPosition);
        // Only the horizontal distance counts, so a purely vertical shift has duration 0 and jumps
        // there on this same frame.
        s->duration = std::fabs(s->cameraShift.x) * 0.001f;
        if (engine::SkeletonAnimation* skeleton = d.getHeroSkeleton()) skeleton->setVisible(false);
        setBodyEnabled(d, false);
        idleUnlessIdle(d);
        d.getControl().direction = MoveDirection::NONE;
        layer->getCamera().held = true;
        if (engine::Node* hero = heroNode(d); hero && !s->effect.empty())
            LevelFlow::addEffect(s->effect, hero->getPosition() + engine::Vec2(48, 48));
    }
    s->elapsed += dt;
    if (!s->arrived) {
        if (s->elapsed < s->duration) {
            panCamera(s->cameraStart, s->cameraShift, s->elapsed, s->duration);
            return;
        }
        // Equal elapsed and duration put the layer on the target itself, however far the last
        // frame overshot.
        panCamera(s->cameraStart, s->cameraShift, 1, 1);
        s->arrived = true;
        s->elapsed = 0;
        if (engine::SkeletonAnimation* skeleton = d.getHeroSkeleton()) {
            skeleton->setVisible(true);
            skeleton->setOpacity(0);
            skeleton->runAction(engine::FadeIn::create(TELEPORT_FADE_SECONDS));
        }
        // exitPosition is in scene units, 48 to the physics unit: 2400 becomes 50.
        d.adjustPosition(d.getHero(), b2Vec2(s->exitPosition.x / 48.0f, s->exitPosition.y / 48.0f));
        if (!s->effect.empty()) LevelFlow::addEffect(s->effect, s->exitPosition + engine::Vec2(48, 48));
        return;
    }
    if (s->elapsed < TELEPORT_FADE_SECONDS) return;
    setBodyEnabled(d, true);
    if (b2Body* body = d.getHeroBody()) {
        body->SetLinearVelocity(b2Vec2(0, 0));
        body->ApplyLinearImpulse(s->exitImpulse, body->GetWorldCenter(), true);
    }
    // exitImpulse has been read by now; entering the state drops the driver's hold on s, so
    // nothing of s may be used below. Unlike a revival, this path unlocks the controls itself.
    d.enterState(GameDriver::STATE_NORMAL);
    d.setControlsLocked(false);
    layer->getCamera().held = false;
    SoundDriver::getInstance()->playSound(SoundDriver::PORTALOUT);
}

void GameDriverUpdater::update_Glancing(float dt) {
    GameDriver& d = _driver;
    d.stepWorld(dt, true);
    auto* s = state<GlancingUpdateState>();
    MapLayer* layer = d.getMapLayer();
    if (!s || !layer || !d.isStarted()) return;
    using Lirana::VisibleView;
    const engine::Vec2 centre(VisibleView::_x + VisibleView::_width / 2, VisibleView::_y + VisibleView::_height / 2);
    if (s->firstFrame) {
        s->firstFrame = false;
        s->cameraStart = layer->getPosition();
        s->cameraShift = centre - (s->cameraStart + engine::Vec2(s->doorPosition.x, s->doorPosition.y) * 48.0f);
        s->duration = std::fabs(s->cameraShift.x) * 0.001f;
        setBodyEnabled(d, false);
        if (b2Body* body = d.getHeroBody()) body->SetLinearVelocity(b2Vec2(0, 0));
        d.getControl().direction = MoveDirection::NONE;
        layer->getCamera().held = true;
        idleUnlessIdle(d);
    }
    s->elapsed += dt;
    // Phase 0 pans to the door, 1 waits there, 2 pans back to heroPosition. For a shift of 600
    // across that is about 0.6 + 1.5 + 0.6 = 2.7 s. elapsed restarts at each change of phase.
    if (s->phase == 1) {
        if (s->elapsed < GLANCE_WAIT_SECONDS) return;
        s->cameraStart = layer->getPosition();
        s->cameraShift = centre - (s->cameraStart + engine::Vec2(s->heroPosition.x, s->heroPosition.y) * 48.0f);
        s->duration = std::fabs(s->cameraShift.x) * 0.001f;
        s->elapsed = 0;
        s->phase = 2;
        return;
    }
    // Phases 0 and 2 pan; a pan of no length arrives at once.
    if (s->elapsed < s->duration) {
        panCamera(s->cameraStart, s->cameraShift, s->elapsed, s->duration);
        return;
    }
    panCamera(s->cameraStart, s->cameraShift, 1, 1);
    if (s->phase == 0) {
        s->elapsed = 0;
        s->phase = 1;
        // The reference keeps the object alive but does not stop it being deleted from the world
        // during the pan, hence the second check.
        if (s->door && !s->door->isDeleted()) LevelFlow::openDoor(d, s->door.get());
        return;
    }
    setBodyEnabled(d, true);
    d.enterState(GameDriver::STATE_NORMAL);
    d.setControlsLocked(false);
    layer->getCamera().held = false;
}

void GameDriverUpdater::update_MeetingBoss(float dt) {
    GameDriver& d = _driver;
    d.stepWorld(dt, true);
    auto* s = state<MeetingBossUpdateState>();
    if (!s || !d.isStarted()) return;
    if (s->firstFrame) {
        s->firstFrame = false;
        // A boss that cannot be brought ends the meeting at once; otherwise the player would sit
        // locked for waitTime with no boss.
        if (!LevelFlow::bringBoss(d, s->bossPrototype, s->location, s->arrival, s->departure)) {
            d.enterState(GameDriver::STATE_NORMAL);
            d.setControlsLocked(false);
            return;
        }
    }
    s->elapsed += dt;
    if (s->elapsed < s->waitTime) return;
    d.enterState(GameDriver::STATE_NORMAL);
    d.setControlsLocked(false);
}

void GameDriverUpdater::showShip(DepartingUpdateState& s) {
    GameDriver& d = _driver;
    MapLayer* layer = d.getMapLayer();
    engine::Node* hero = heroNode(d);
    if (!layer || !hero) return;
    const std::string world = LevelFlow::currentWorldName();
    s.ship = ImageFactory::createImage("spaceship_grandpa-" + world + ".png");
    const float side = d.heroFacesLeft() ? -24.0f : 24.0f;
    const engine::Vec2 at(hero->getPositionX() + 24 + side, hero->getPositionY() + 600);
    s.ship->setPosition(at);
    layer->addChild(s.ship, 100);
    // Comes down from 600 above the hero to 200 in 2 s, then sways -100, +200, -100 back to the
    // same x in another 2 s. It is done at 4 s, when update_Departing sends the ship up.
    s.ship->runAction(engine::Sequence::create(
        engine::ActionEase::create(engine::EaseKind::QUAD_OUT,
                                   engine::MoveTo::create(2.0f, engine::Vec2(at.x, hero->getPositionY() + 200))),
        engine::MoveBy::create(0.5f, engine::Vec2(-100, 0)), engine::MoveBy::create(1.0f, engine::Vec2(200, 0)),
        engine::MoveBy::create(0.5f, engine::Vec2(-100, 0))));
    s.ship->setRotation(-10);
    s.ship->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::RotateBy::create(1.0f, 20), engine::RotateBy::create(1.0f, -20))));
}

void GameDriverUpdater::update_Departing(float dt) {
    GameDriver& d = _driver;
    // The world runs at 0.4 speed while the clock below takes the full dt, so the marks at 2, 4
    // and 6 s are not slowed with it.
    d.stepWorld(dt * 0.4f, true);
    auto* s = state<DepartingUpdateState>();
    if (!s || !d.isStarted()) return;
    if (s->firstFrame) {
        s->firstFrame = false;
        LevelFlow::finishAttempt(d);
        showShip(*s);
        idleUnlessIdle(d);
        if (b2Body* body = d.getHeroBody()) body->SetLinearVelocity(b2Vec2(0, 0));
        SoundDriver::getInstance()->playSound(SoundDriver::PORTALIN);
    }
    const float before = s->elapsed;
    s->elapsed += dt;
    MapLayer* layer = d.getMapLayer();
    if (passes(before, s->elapsed, 2.0f) && s->ship && layer) {
        s->beam = ImageFactory::createImage("spaceship_beam.png");
        s->beam->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        const engine::Vec2 ship = s->ship->getPosition();
        s->beam->setPosition(engine::Vec2(ship.x, ship.y - s->ship->getContentSize().height / 2 + 45));
        layer->addChild(s->beam, 99);
        const float h = s->beam->getContentSize().height;
        // Stretches the beam to 200, the height at which the ship hovers above the hero: a picture
        // 50 high gets 4. A height of 0 would divide by zero, so the scale then stays at 1.
        const float stretch = h > 0 ? 200.0f / h : 1.0f;
        s->beam->runAction(engine::Sequence::create(
            engine::ActionEase::create(engine::EaseKind::QUAD_OUT, engine::ScaleTo::create(0.5f, 1.0f, stretch)),
            engine::Spawn::create(engine::ScaleTo::create(0.5f, 1.0f), engine::FadeOut::create(0.5f))));
        // The callback runs half a second later, when the driver may be gone, so it holds a weak
        // reference and checks it. The sprite is held strongly, for as long as its callback
        // exists.
        engine::WeakRef<GameDriver> driver(&d);
        engine::RefPtr<engine::Sprite> shipSprite = s->ship;
        const std::string tuko = "spaceship_tuko-" + LevelFlow::currentWorldName() + ".png";
        s->ship->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([driver] {
                                                        if (GameDriver* g = driver.get())
                                                            g->playHeroAnimation("sucked", false);
                                                    }),
                                                    engine::DelayTime::create(0.75f),
                                                    engine::CallFunc::create([shipSprite, tuko] {
                                                        if (auto frame = ImageFactory::findSpriteFrame(tuko))
                                                            shipSprite->setSpriteFrame(frame);
                                                    })));
        SoundDriver::getInstance()->playSound(SoundDriver::PORTALOUT);
    }
    if (passes(before, s->elapsed, 4.0f) && s->ship)
        s->ship->runAction(engine::MoveBy::create(2.0f, engine::Vec2(0, 600)));
    // The ship left at 4 s and its climb takes 2 s, so it has gone up the full 600 when the level
    // stops and the win is shown.
    if (passes(before, s->elapsed, 6.0f)) {
        d.stop();
        SoundDriver::getInstance()->playSound(SoundDriver::TADA);
        LevelFlow::showWin(d);
    }
}
