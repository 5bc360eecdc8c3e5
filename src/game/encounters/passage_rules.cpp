/*
 * Moves the hero through portals and lets buttons act on doors, components, the level's end or the
 * hero himself. Handlers check that entities are alive and have the needed components, and
 * otherwise leave without acting. What cannot happen at once is handed on: a teleport to a driver
 * state, a bounce to a short timer, a door's new fixtures to a deferred call. Those delayed calls
 * hold the driver weakly and check it again when they run.
 */
#include "game/encounters/passage_rules.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/image_factory.hpp"
#include "data/sound_driver.hpp"
#include "data/value_map_utils.hpp"
#include "engine/scene/sprite.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/button/button_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/portal/portal_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/component_utils.hpp"
#include "game/level/map_layer.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_units.hpp"
#include "game/timing/custom_timing.hpp"
#include "game/timing/timing_component.hpp"
#include "lirana/visible_view.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"

using Lirana::ValueMapUtils;

namespace {
// Impulses beyond this would send the hero through walls.
constexpr float MAX_IMPULSE = 1000.0f;

// Entities can be marked deleted while still referenced, so null and deleted ones both give null
// here, and callers need only one check.
template <typename T>
T* live(Quenda::Entity* e) {
    return e && !e->isDeleted() ? e->getComponent<T>() : nullptr;
}

b2Body* bodyOf(Quenda::Entity* e) {
    auto* p = live<PhysicsComponent>(e);
    return p ? p->getBody() : nullptr;
}

// With add set, a living entity without data gets an empty DataComponent, and changedInWorld
// follows the addition. Without it the result may be null.
DataComponent* dataOf(Quenda::Entity* e, bool add) {
    if (auto* d = live<DataComponent>(e)) return d;
    if (!add || !e || e->isDeleted()) return nullptr;
    e->addComponent(DataComponent::create());
    e->changedInWorld();
    return e->getComponent<DataComponent>();
}

void found(const char* name) {
    ObjectFoundEvent event;
    event.objectName = name;
    PlayerManager::getInstance()->notifyObjectFound(event);
}

// Takes the hero's position relative to the portal and picks the axis with the larger distance.
// (1.5, -0.4) gives Right, (0.3, -1) gives Bottom; a tie such as (1, 1) counts as vertical and
// gives Top.
PortalFace entrySide(const b2Vec2& d) {
    if (std::fabs(d.x) > std::fabs(d.y)) return d.x > 0 ? PortalFace::Right : PortalFace::Left;
    return d.y > 0 ? PortalFace::Top : PortalFace::Bottom;
}

// In Box2D metres. The default covers Bottom, but also None, so callers must reject None first.
b2Vec2 exitOffset(PortalFace face) {
    switch (face) {
        case PortalFace::Left: return b2Vec2(-PassageRules::EXIT_DISTANCE, 0);
        case PortalFace::Right: return b2Vec2(PassageRules::EXIT_DISTANCE, 0);
        case PortalFace::Top: return b2Vec2(0, PassageRules::EXIT_DISTANCE);
        default: return b2Vec2(0, -PassageRules::EXIT_DISTANCE);
    }
}

// An empty or unknown image name leaves the sprite as it is.
void showImage(Quenda::Entity* button, const std::string& image) {
    auto* render = live<RenderComponent>(button);
    engine::Sprite* sprite = render ? render->getSprite() : nullptr;
    if (!sprite || image.empty()) return;
    if (auto frame = ImageFactory::findSpriteFrame(image)) sprite->setSpriteFrame(frame);
}

// The target named by the button, or none (reported once by the lookup's caller).
Quenda::Entity* targetOf(GameDriver& d, const ButtonComponent& b) {
    if (b.getTarget().empty()) return nullptr;
    Quenda::Entity* e = d.getEntityByName(b.getTarget());
    if (!e) reportDataError("button", "target", "names no entity of the level: " + b.getTarget());
    return e;
}

// The button's value names the kind of component to switch; a value that is not a string gives an
// empty kind. The sound plays even when there is no target or no such component.
void switchTarget(GameDriver& d, const ButtonComponent& b, bool on) {
    Quenda::Entity* target = targetOf(d, b);
    const std::string kind = b.getValue().getType() == engine::Value::Type::STRING ? b.getValue().asString() : "";
    if (Quenda::Component* c = target ? ComponentUtils::get(target, kind) : nullptr) c->setActive(on);
    SoundDriver::getInstance()->playSound(SoundDriver::DOORBUTTON);
}

// Tests only the node's own position, with the edges counted as inside, so a door whose position
// lies just outside counts as off screen even if part of it shows. A door without a node or parent
// is off screen too.
bool onScreen(GameDriver& d, Quenda::Entity* door) {
    auto* render = live<RenderComponent>(door);
    engine::Node* node = render ? render->getNode() : nullptr;
    if (!node || !node->getParent()) return false;
    const engine::Vec2 p = node->getParent()->convertToWorldSpace(node->getPosition());
    using Lirana::VisibleView;
    (void)d;
    return p.x >= VisibleView::_x && p.x <= VisibleView::_x + VisibleView::_width && p.y >= VisibleView::_y &&
           p.y <= VisibleView::_y + VisibleView::_height;
}

void pressOpenDoor(GameDriver& d, ButtonComponent& b) {
    if (b.isDone()) return;
    // Set before the target is looked up, so the button works once, even if its target turns out
    // to be missing.
    b.setDone(true);
    SoundDriver::getInstance()->playSound(SoundDriver::DOORBUTTON);
    Quenda::Entity* door = targetOf(d, b);
    if (!door) return;
    b2Body* heroBody = d.getHeroBody();
    b2Body* doorBody = bodyOf(door);
    // An off-screen door goes through onGlance, which needs both positions; if either body is
    // missing the door opens directly.
    if (onScreen(d, door) || !heroBody || !doorBody) {
        d.openDoor(door);
    } else {
        d.onGlance(heroBody->GetPosition(), doorBody->GetPosition(), door);
    }
}

// The value as two finite numbers; else a data error and none.
bool bounceImpulse(const ButtonComponent& b, b2Vec2& out) {
    const DataValue& v = b.getValue();
    if (v.getType() == engine::Value::Type::VECTOR && v.asValueVector().size() == 2) {
        const float x = v.asValueVector()[0].asFloat(), y = v.asValueVector()[1].asFloat();
        if (std::isfinite(x) && std::isfinite(y)) {
            // Each axis is limited on its own: (1500, -20) becomes (1000, -20), which also changes
            // the direction.
            out.Set(std::fmax(-MAX_IMPULSE, std::fmin(x, MAX_IMPULSE)),
                    std::fmax(-MAX_IMPULSE, std::fmin(y, MAX_IMPULSE)));
            return true;
        }
    }
    reportDataError("button", "value", "a Bounce button needs two numbers");
    return false;
}

// The impulse follows BOUNCE_SECONDS after the press, with controls locked in between. The value
// and the timing component are checked before the lock, because only the timer set up here
// releases it.
void pressBounce(GameDriver& d, Quenda::Entity* button, const ButtonComponent& b) {
    b2Vec2 impulse;
    TimingComponent* timing = bounceImpulse(b, impulse) ? TimingComponent::obtain(button) : nullptr;
    if (!timing) return;
    d.setControlsLocked(true);
    engine::WeakRef<GameDriver> weak(&d);
    timing->createProtocol<CustomTiming>(PassageRules::BOUNCE_SECONDS, [weak, impulse] {
        GameDriver* driver = weak.get();
        // Outside normal play neither the unlock nor the push happens, so a teleport begun during
        // the delay keeps the lock it set itself.
        if (!driver || driver->getState() != GameDriver::STATE_NORMAL) return;
        driver->setControlsLocked(false);
        b2Body* hero = driver->getHeroBody();
        if (!hero) return;
        // The data describes a hero facing right; (3, 8) becomes (-3, 8) when he faces left.
        // Facing is read now, not at the press.
        const float x = driver->heroFacesLeft() ? -impulse.x : impulse.x;
        hero->ApplyLinearImpulse(b2Vec2(x, impulse.y), hero->GetWorldCenter(), true);
    });
}

// Swaps the first fixture in the body's list for two edge fixtures placed on either side of the
// body's centre. Must not run inside a physics step, since Box2D forbids destroying or creating
// fixtures while the world is locked.
void replaceDoorFixture(GameDriver& d, Quenda::Entity* door) {
    b2Body* body = bodyOf(door);
    b2Fixture* old = body ? body->GetFixtureList() : nullptr;
    if (!old) return;
    DataComponent* data = live<DataComponent>(door);
    const DataMap empty;
    const DataMap& m = data ? data->getData() : empty;
    const engine::Vec2 size = ValueMapUtils::tryGetVec2("door.openSize", m, engine::Vec2(0, 0));
    float offset = ValueMapUtils::tryGetFloat("door.openOffset", m, 0);
    if (!std::isfinite(offset)) offset = 0;
    const bool vertical = ValueMapUtils::tryGetBool("door.vertical", m, false);
    // Everything the new fixtures inherit is copied now, because DestroyFixture frees the old one
    // and the pointer is then dead.
    const float density = old->GetDensity(), friction = old->GetFriction(), restitution = old->GetRestitution();
    const int tag = getFixtureTag(old);
    const bool sensor = old->IsSensor();
    const b2Filter filter = old->GetFilterData();
    body->DestroyFixture(old);
    (void)d;
    // An open door with no size leaves just the gap.
    if (!(size.x > 0) || !(size.y > 0)) return;
    // The offset runs along the door's direction: with 2, a vertical door gets (0, -2) and (0, 2),
    // a horizontal one (-2, 0) and (2, 0).
    const b2Vec2 s(size.x, size.y);
    const b2Vec2 a = vertical ? b2Vec2(0, -offset) : b2Vec2(-offset, 0);
    PhysicsFactory::createEdgeFixture(body, s, a, density, friction, restitution, tag, sensor, filter);
    PhysicsFactory::createEdgeFixture(body, s, -a, density, friction, restitution, tag, sensor, filter);
}
}  // namespace

// Checks everything before changing anything, so a refused entry leaves the controls and the
// driver's state untouched. The jump itself belongs to the teleported state, which receives the
// exit data prepared here.
void PassageRules::onTouchingPortal(GameDriver& d, Quenda::Entity* portal, b2Body* body) {
    auto* p = live<PortalComponent>(portal);
    // Only from normal play: a second portal met while teleporting, or during departure, does nothing.
    if (!p || !body || d.getState() != GameDriver::STATE_NORMAL) return;
    Quenda::Entity* target = p->getTarget();
    if (p->isBlocked() || !p->isActive() || !target) return;
    b2Body* hero = d.getHeroBody();
    if (!hero || !p->isEntryFace(entrySide(hero->GetPosition() - body->GetPosition()))) return;
    // The way out is set by the target portal's exit face, not by this portal's; a target with no
    // exit face cannot be entered.
    auto* exit = live<PortalComponent>(target);
    b2Body* targetBody = bodyOf(target);
    if (!exit || exit->getExitFace() == PortalFace::None || !targetBody) return;
    const b2Vec2 offset = exitOffset(exit->getExitFace());
    auto s = engine::makeRef<TeleportedUpdateState>();
    // Positions go over in pixels while the impulse stays in physics units. For a target at (10,
    // 4) with exit face Right, the exit is (12, 4) metres converted to pixels and the impulse is
    // (2, 0).
    s->exitPosition = metersToPixels(targetBody->GetPosition() + offset);
    s->exitImpulse = offset;
    s->targetPosition = metersToPixels(targetBody->GetPosition());
    s->exitFace = static_cast<int>(exit->getExitFace());
    // Adds the component if needed, since the visited flag below has to be stored on the portal.
    DataComponent* data = dataOf(portal, true);
    if (data && data->get("portal.fx").getType() == engine::Value::Type::STRING)
        s->effect = data->get("portal.fx").asString();
    d.setControlsLocked(true);
    d.enterState(GameDriver::STATE_TELEPORTED, s);
    SoundDriver::getInstance()->playSound(SoundDriver::PORTALIN);
    // The flag lives on the portal entered, so going through it again does not report it again;
    // its target keeps a flag of its own.
    if (data && !data->get("portal.visited").asBool()) {
        data->set("portal.visited", DataValue(true));
        found("portal");
    }
}

void PassageRules::onPressingButton(GameDriver& d, Quenda::Entity* button) {
    ButtonComponent* b = live<ButtonComponent>(button);
    // A switched-off button does nothing until something switches it on.
    if (!b || !b->isActive()) return;
    // Keeps the button in memory through its effect, because its component and sprite are still
    // used for the image afterwards.
    engine::RefPtr<Quenda::Entity> held(button);
    switch (b->getButtonClass()) {
        case ButtonClass::Activate: switchTarget(d, *b, true); break;
        case ButtonClass::Deactivate: switchTarget(d, *b, false); break;
        // No effect of its own; only the pressed image changes.
        case ButtonClass::Signal: break;
        case ButtonClass::EndGame:
            // Ends the level once: neither a repeated press nor a press during departure starts
            // another departure.
            if (!b->isDone() && d.getState() != GameDriver::STATE_DEPARTING) {
                b->setDone(true);
                SoundDriver::getInstance()->playSound(SoundDriver::DOORBUTTON);
                d.onDepart();
            }
            break;
        case ButtonClass::OpenDoor: pressOpenDoor(d, *b); break;
        case ButtonClass::Bounce: pressBounce(d, button, *b); break;
    }
    // Also reached by one-time buttons already done, so the image still answers a repeated press.
    showImage(button, b->getPressedImage());
}

void PassageRules::onReleasingButton(GameDriver& d, Quenda::Entity* button) {
    (void)d;
    ButtonComponent* b = live<ButtonComponent>(button);
    // Only the image goes back. The done flag stays, so a used one-time button remains used.
    if (b && !b->isPersistent()) showImage(button, b->getNormalImage());
}

void PassageRules::openDoor(GameDriver& d, Quenda::Entity* door) {
    if (!door || door->isDeleted()) return;
    if (AnimationComponent* animation = d.getData().getAnimation(door)) animation->changeAnimation("open");
    engine::RefPtr<Quenda::Entity> held(door);
    engine::WeakRef<GameDriver> weak(&d);
    // Presses can come from contact callbacks, where fixtures may not change, so the swap waits.
    // The entity is held strongly to keep the pointer valid, yet it may be marked deleted by then,
    // hence the second check.
    d.defer([weak, held] {
        GameDriver* driver = weak.get();
        if (!driver || !driver->isPrepared() || held->isDeleted()) return;
        replaceDoorFixture(*driver, held.get());
    });
    found("door");
}
