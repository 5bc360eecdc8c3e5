/*
 * Draws the four controls as sprites, listens through three buttons and turns touches into go,
 * jump and attack commands. One pad button spans the visible area and serves both arrows: its
 * handler compares the finger with the zones computed alongside the sprites. Jump and fire have
 * buttons of their own. A command goes to the caller's callback when one is set, otherwise to the
 * prepared game driver, and is dropped when there is neither. A direction or jump still held is
 * released on destruction.
 */
#include "hud/controls/custom_control_impl.hpp"

#include <box2d/b2_body.h>

#include <cstdio>

#include "data/data_error.hpp"
#include "engine/core/touch.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "lirana/frame_lookup.hpp"
#include "lirana/visible_view.hpp"

using Lirana::TouchPhase;
using Lirana::VisibleView;

namespace {

const char* directionName(MoveDirection d) {
    return d == MoveDirection::LEFT ? "left" : d == MoveDirection::RIGHT ? "right" : "none";
}

// "touch EVENT X": X is the hero's x (m), so a trace tells where each command was given.
void trace(const std::string& what) {
    // Leaves before the hero lookup and the formatting when tracing is off. With no prepared
    // driver or no body, x stays 0.
    if (!GameTrace::isOn()) return;
    float x = 0;
    if (GameDriver* driver = GameDriver::peekInstance(); driver && driver->isPrepared())
        if (b2Body* body = driver->getHeroBody()) x = body->GetPosition().x;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " %.2f", double(x));
    GameTrace::event("touch " + what + buffer);
}

// Null also when an instance exists but is not prepared yet, so the command methods below send
// nothing to a half-ready driver.
GameDriver* driver() {
    GameDriver* d = GameDriver::peekInstance();
    return d && d->isPrepared() ? d : nullptr;
}

}  // namespace

CustomControlImpl::CustomControlImpl(engine::Node* parent, const CustomControlHandle::Coords& coords,
                                     ControlCommands commands)
    : _parent(parent), _commands(std::move(commands)) {
    // Also fills _zones, which the pad handler reads, so it runs before buildButtons() turns touch
    // on.
    buildSprites(coords);
    buildButtons(coords);
}

CustomControlImpl::~CustomControlImpl() {
    // The releases go out before the nodes are removed; without them the receiver would keep the
    // last direction or a held jump after the controls are gone.
    if (_padTouch >= 0 || _direction != MoveDirection::NONE) go(MoveDirection::NONE);
    if (_jumpHeld) jump(false);
    for (auto& sprite : _sprites)
        if (sprite) sprite->removeFromParent();
    for (auto* button : {_pad.get(), _jump.get(), _fire.get()})
        if (button) button->removeFromParent();
}

void CustomControlImpl::buildSprites(const CustomControlHandle::Coords& coords) {
    engine::Node* parent = _parent.get();
    struct Look {
        const char* frame;
        float scale;
        float rotation;
    };
    const Look looks[CustomControlHandle::COUNT] = {{ACTION_NORMAL, ARROW_SCALE, -90},
                                                    {ACTION_NORMAL, ARROW_SCALE, 90},
                                                    {ACTION_NORMAL, ARROW_SCALE, 0},
                                                    {SHOOT_NORMAL, 1.0f, 0}};
    for (int c = 0; c < CustomControlHandle::COUNT; ++c) {
        const engine::Vec2 at = coords.position[size_t(c)];
        const float s = CustomControlHandle::clampScale(coords.scale[size_t(c)]);
        const engine::Size zone = CustomControlHandle::zoneSize(Control(c));
        // Set before the frame lookup, so a control whose picture is missing still has its zone
        // and position. Fire at (900, 220) with scale 1.5 gets 120 * 1.5 = 180 a side, starting at
        // (810, 130).
        _zones[size_t(c)] =
            engine::Rect(at.x - zone.width * s / 2, at.y - zone.height * s / 2, zone.width * s, zone.height * s);
        engine::RefPtr<engine::SpriteFrame> frame = Lirana::FrameLookup::fromName(looks[c].frame);
        if (!frame) {
            reportDataError(looks[c].frame, CustomControlHandle::NAMES[c], "no such frame; the control is not drawn");
            continue;
        }
        auto sprite = engine::Sprite::createWithSpriteFrame(frame);
        sprite->setScale(looks[c].scale * s);
        sprite->setRotation(looks[c].rotation);
        sprite->setPosition(at);
        parent->addChild(sprite);
        _sprites[size_t(c)] = sprite;
    }
}

void CustomControlImpl::buildButtons(const CustomControlHandle::Coords& coords) {
    engine::Node* parent = _parent.get();
    // The delegate captures a bare this, so it may run only while this object lives.
    auto handler = [this](bool (CustomControlImpl::*method)(engine::Touch*, TouchPhase)) {
        return Lirana::Button::SingleTouchDelegate(
            [this, method](Lirana::Button*, engine::Touch* t, TouchPhase p) { return (this->*method)(t, p); });
    };
    // One button for both arrows lets a finger slide from left to right without lifting; place()
    // decides which arrow it is on.
    _pad = Lirana::Button::create(handler(&CustomControlImpl::onMovePad));
    _pad->setContentSize(engine::Size(VisibleView::_width, VisibleView::_height));
    _pad->setPosition(engine::Vec2(VisibleView::_centerX, VisibleView::_centerY));
    _jump = Lirana::Button::create(handler(&CustomControlImpl::onJump));
    _jump->setContentSize(CustomControlHandle::JumpButtonSize);
    // The touch size of jump and fire includes BUTTON_SCALE, whereas their rectangles in _zones do
    // not.
    _jump->setScale(BUTTON_SCALE * CustomControlHandle::clampScale(coords.scale[CustomControlHandle::JUMP]));
    _jump->setPosition(coords.position[CustomControlHandle::JUMP]);
    _fire = Lirana::Button::create(handler(&CustomControlImpl::onFire));
    _fire->setContentSize(CustomControlHandle::FireButtonSize);
    _fire->setScale(BUTTON_SCALE * CustomControlHandle::clampScale(coords.scale[CustomControlHandle::FIRE]));
    _fire->setRotation(-90);
    _fire->setPosition(coords.position[CustomControlHandle::FIRE]);
    for (auto* button : {_pad.get(), _jump.get(), _fire.get()}) {
        parent->addChild(engine::RefPtr<engine::Node>(button));
        button->setTouchEnabled(true);
    }
}

// Taken from the zone rather than the sprite, so it answers even for a control that was not drawn.
engine::Vec2 CustomControlImpl::spritePosition(Control c) const {
    const engine::Rect& z = _zones[size_t(c)];
    return engine::Vec2(z.getMidX(), z.getMidY());
}

// A missing sprite or frame leaves the picture as it is and never stops the command that goes with
// it.
void CustomControlImpl::show(Control c, const char* frame) {
    engine::Sprite* sprite = _sprites[size_t(c)].get();
    if (!sprite) return;
    if (engine::RefPtr<engine::SpriteFrame> f = Lirana::FrameLookup::fromName(frame)) sprite->setSpriteFrame(f);
}

// LEFT is tested first, so it wins where the player's layout makes the two arrow zones overlap.
void CustomControlImpl::place(engine::Vec2 at, TouchPhase phase) {
    if (_zones[CustomControlHandle::LEFT].containsPoint(at)) {
        go(MoveDirection::LEFT);
        show(CustomControlHandle::RIGHT, ACTION_NORMAL);
        show(CustomControlHandle::LEFT, ACTION_PRESSED);
    } else if (_zones[CustomControlHandle::RIGHT].containsPoint(at)) {
        go(MoveDirection::RIGHT);
        show(CustomControlHandle::LEFT, ACTION_NORMAL);
        show(CustomControlHandle::RIGHT, ACTION_PRESSED);
    } else {
        go(MoveDirection::NONE);
        // A finger sliding off the arrows stops the movement but leaves the last arrow drawn
        // pressed until the touch ends or reaches the other one.
        if (phase == TouchPhase::BEGAN) {
            show(CustomControlHandle::LEFT, ACTION_NORMAL);
            show(CustomControlHandle::RIGHT, ACTION_NORMAL);
        }
    }
}

bool CustomControlImpl::onMovePad(engine::Touch* touch, TouchPhase phase) {
    engine::Node* parent = _parent.get();
    if (!touch || !parent) return true;
    if (phase == TouchPhase::BEGAN) {
        if (_padTouch >= 0) return true;  // a second finger on the pad is claimed and ignored
        // The first finger owns the pad until it lifts. If finger 0 holds right and finger 1 taps
        // elsewhere on the pad, neither the tap nor its release disturbs the run.
        _padTouch = touch->getId();
    } else if (touch->getId() != _padTouch) {
        return true;
    }
    // The zones were built from positions in the parent's space, so the touch must be brought
    // there before comparing.
    const engine::Vec2 at = parent->convertToNodeSpace(touch->getLocation());
    if (phase == TouchPhase::BEGAN || phase == TouchPhase::MOVED) {
        place(at, phase);
    } else {
        // Reached by a lift and by whatever other phase is neither BEGAN nor MOVED; -1 frees the
        // pad for the next finger.
        _padTouch = -1;
        go(MoveDirection::NONE);
        show(CustomControlHandle::LEFT, ACTION_NORMAL);
        show(CustomControlHandle::RIGHT, ACTION_NORMAL);
    }
    return true;
}

// _jumpHeld pairs a release with an earlier press: an end without a press sends nothing, and the
// destructor knows whether a release is still owed.
bool CustomControlImpl::onJump(engine::Touch*, TouchPhase phase) {
    if (phase == TouchPhase::BEGAN) {
        _jumpHeld = true;
        show(CustomControlHandle::JUMP, ACTION_PRESSED);
        jump(true);
    } else if (phase != TouchPhase::MOVED && _jumpHeld) {
        _jumpHeld = false;
        show(CustomControlHandle::JUMP, ACTION_NORMAL);
        jump(false);
    }
    return true;
}

// The attack is sent on the press alone; the release only restores the picture, so there is no
// held state to undo on destruction.
bool CustomControlImpl::onFire(engine::Touch*, TouchPhase phase) {
    if (phase == TouchPhase::BEGAN) {
        show(CustomControlHandle::FIRE, SHOOT_PRESSED);
        attack();
    } else if (phase != TouchPhase::MOVED) {
        show(CustomControlHandle::FIRE, SHOOT_NORMAL);
    }
    return true;
}

// Moves within one zone call this repeatedly. Only a change of direction is traced, but the
// command is sent again each time, and _direction is updated even when nobody receives it.
void CustomControlImpl::go(MoveDirection d) {
    if (d != _direction) trace(std::string("go ") + directionName(d));
    _direction = d;
    if (_commands.go)
        _commands.go(d);
    else if (GameDriver* g = driver())
        g->go(d);
}

void CustomControlImpl::jump(bool pressed) {
    trace(pressed ? "jump" : "jump up");
    // A callback replaces the driver entirely, so a caller that sets one must pass the jump on
    // itself if the driver should see it.
    if (_commands.jump)
        _commands.jump(pressed);
    else if (GameDriver* g = driver())
        g->jump(pressed);
}

void CustomControlImpl::attack() {
    trace("attack");
    if (_commands.attack)
        _commands.attack();
    else if (GameDriver* g = driver())
        g->attack();
}
