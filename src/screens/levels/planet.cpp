/*
 * Shows one world as a disc that turns, with its level pins on a circle, and converts finger
 * movement into rotation. Pin i stands i steps clockwise from the top, so a rotation of -i steps
 * brings it upright; placing, snapping and flinging all depend on this. touchBegan() halts running
 * turns and measures the centre, touchMoved() adds small angle steps, and touchEnded() picks a
 * snap or a fling. Both finish in arrive(), which reports the level and marks its pin. Touch
 * timing reads a clock that update() advances, so it runs only between onEnter() and onExit().
 */
#include "screens/levels/planet.hpp"

#include <cfloat>
#include <cmath>
#include <string>

#include "data/data_error.hpp"
#include "data/image_factory.hpp"
#include "data/image_manager.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "progression/world_property.hpp"
#include "screens/levels/selection_art.hpp"

namespace {

constexpr float DEGREES = 57.29578f;
constexpr const char* PIN_FONT = "Big_Bottom_Cartoon.ttf";
const engine::Size PIN_SIZE(48, 64);
const engine::Size PICTURE_SIZE(420, 420);

using selection_art::eased;
using selection_art::pictureOr;

// One decoration circling the planet. `ax` is the picture's horizontal anchor, `k` its distance
// from the centre in multiples of the pin circle's radius before `scale` is applied, `start` the
// first angle in degrees and `seconds` the time of a full turn.
struct Orbit {
    const char* image;
    float scale, ax, k, start, seconds;
};

// The orbiting decorations of each world.
std::vector<Orbit> orbitsOf(const std::string& world) {
    if (world == "babyland")
        return {{"decor-walkingdoll", 0.65f, 0.5f, 1.42f, 0, 40},
                {"decor-walkingball", 0.65f, 0.5f, 1.45f, 120, 40},
                {"decor-walkingball", 0.65f, 0.5f, 1.45f, 240, 40}};
    if (world == "steampunk")
        return {{"decor-electric", 0.5f, 0.5f, 1.35f, 0, 50},
                {"decor-electric", 0.5f, 0.5f, 1.35f, 120, 50},
                {"decor-electric", 0.5f, 0.5f, 1.35f, 240, 50}};
    const char* image = world == "tholo" ? "decor-met" : world == "empire" ? "decor-baba" : nullptr;
    // Other worlds get an empty list, so addDecorations() adds nothing for them.
    if (!image) return {};
    return {
        {image, 0.5f, 0.2f, 1.42f, 0, 40}, {image, 0.5f, 0.2f, 1.42f, 120, 40}, {image, 0.5f, 0.2f, 1.42f, 240, 40}};
}

}  // namespace

// Rounds the rotation to a whole number of steps and reads the level from it. With 4 levels the
// step is 90: -100 rounds to -90, which is level 1, and 100 rounds to 90, the same pose as -270,
// which is level 3. Without levels, or with a rotation that is not finite, the result is rotation
// 0 and level 0.
Planet::Snap Planet::snapOf(float rotation, int levels) {
    Snap snap;
    if (levels <= 0 || !std::isfinite(rotation)) return snap;
    const float step = 360.0f / float(levels);
    const float r = std::fmod(rotation, 360.0f);
    // std::round takes halves away from zero.
    const float target = std::round(r / step) * step;
    // Positive targets are folded below zero because pin i is on top at -i steps.
    const float folded = target > 0 ? target - 360.0f : target;
    const long index = std::lround(std::fabs(folded / step));
    // Near a full negative turn the index equals `levels`: -350 with 4 levels rounds to -360,
    // index 4, which is pin 0 again.
    snap.index = index >= 0 && index < levels ? int(index) : 0;
    // The turn is the one from the reduced angle, so 700 settles at 720, not back at 360.
    snap.rotation = rotation + (target - r);
    return snap;
}

// Makes a snap run at 40 degrees a second, so 36 degrees take 0.9 s.
float Planet::snapSeconds(float degrees) { return std::fabs(degrees) * 0.025f; }

float Planet::stepDegrees(float from, float to) {
    // From 3.1 to -3.1 radians this gives about -355.2, which the second loop turns into 4.8.
    float d = (to - from) * DEGREES;
    // Crossing the seam of atan2 (±180°) is a small step, not a whole turn back.
    while (d > 180) d -= 360;
    while (d < -180) d += 360;
    return d;
}

// A world that reports no unlocked level still has its first pin open, and a count above the
// number of levels is cut to it.
int Planet::unlockedOf(const WorldProperty& world) {
    const int n = int(world.getLevels().size());
    const int unlocked = world.getUnlockedLevelCount();
    return unlocked < 1 ? 1 : unlocked > n ? n : unlocked;
}

engine::RefPtr<Planet> Planet::create(WorldProperty* world, LevelCallback onSelected, LevelCallback onActive) {
    engine::RefPtr<Planet> planet(new Planet());
    if (!planet->init(world, std::move(onSelected), std::move(onActive))) return nullptr;
    return planet;
}

// Builds the node in a fixed order: addPin() reads _world, _unlocked and the content size, so all
// three are set before the loop. An empty world is refused here, which keeps the later divisions
// by the level count away from zero.
bool Planet::init(WorldProperty* world, LevelCallback onSelected, LevelCallback onActive) {
    if (!Node::init() || !world) return false;
    if (world->getLevels().empty()) {
        reportDataError(WorldProperty::FILE_NAME, world->getId(), "a world without levels cannot be shown");
        return false;
    }
    _world = world;
    _onSelected = std::move(onSelected);
    _onActive = std::move(onActive);
    _unlocked = unlockedOf(*world);
    setCascadeOpacityEnabled(true);
    _picture = pictureOr(world->getPlanet() + ".png", PICTURE_SIZE, engine::Color4B(70, 120, 200, 255));
    const engine::Size size = _picture->getContentSize();
    setContentSize(size);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _picture->setPosition(size.width / 2, size.height / 2);
    _picture->setName("picture");
    addChild(_picture, 0);
    // The pin circle follows the picture's diagonal: 420 by 420 has a diagonal of about 594,
    // giving a radius of about 104.
    float radius = 0.175f * std::sqrt(size.width * size.width + size.height * size.height);
    if (world->getId() == "empire") radius *= 0.95f;
    for (size_t i = 0; i < world->getLevels().size(); ++i) addPin(*world->getLevels()[i], int(i), radius);
    _highlight = pictureOr("level-light.png", engine::Size(60, 120), engine::Color4B(255, 250, 180, 120));
    _highlight->setName("highlight");
    _highlight->setAnchorPoint(engine::Vec2(0.5f, 0));
    _highlight->setVisible(false);
    // Depth order is picture 0, highlight 4, pins 5, decorations 6, so the light shines behind the
    // pin it marks.
    addChild(_highlight, 4);
    addDecorations(radius);
    return true;
}

void Planet::addPin(LevelProperty& level, int index, float radius) {
    // getStep() divides by the size of _pins, which is still growing here, so the step comes from
    // the world's own count.
    const float step = 360.0f / float(_world->getLevels().size());
    // Angles run clockwise from the top: with 4 levels, pins 0 to 3 stand at 90, 0, -90 and -180
    // degrees.
    const float theta = (90.0f - float(index) * step) / DEGREES;
    const bool open = index < _unlocked;
    auto pin = pictureOr(_world->getLevelPin() + (open ? "-visited.png" : "-normal.png"), PIN_SIZE,
                         open ? engine::Color4B(250, 190, 60, 255) : engine::Color4B(150, 150, 160, 255));
    pin->setName("pin" + std::to_string(index));
    // Anchored at its foot, the pin stands on the circle and, with the rotation below, points
    // outwards.
    pin->setAnchorPoint(engine::Vec2(0.5f, 0));
    pin->setCascadeOpacityEnabled(true);
    const engine::Size size = getContentSize();
    pin->setPosition(size.width / 2 + radius * std::cos(theta), size.height / 2 + radius * std::sin(theta));
    pin->setRotation(float(index) * step);
    // pinAt() centres its touch square on this same height of 38, so the two must change together.
    const engine::Vec2 label(pin->getContentSize().width / 2, 38);
    auto number = engine::Label::createWithTTF(std::to_string(level.getIndex()), PIN_FONT, 12);
    number->setName("number");
    number->setTextColor(engine::Color4B::WHITE);
    number->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2));
    number->setPosition(label);
    pin->addChild(number, 2);
    addEggs(*pin, label, level.getProgress().bestEggs);
    addChild(pin, 5);
    // _pins and _levels grow together, which lets one index address both.
    _pins.push_back(pin);
    _levels.push_back(&level);
}

void Planet::addEggs(engine::Node& pin, const engine::Vec2& label, int bestEggs) {
    const engine::Vec2 at[] = {{label.x - 25, label.y + 22}, {label.x, label.y + 38}, {label.x + 25, label.y + 22}};
    const float turn[] = {-15, 0, 15};
    for (int i = 0; i < 3; ++i) {
        auto egg = pictureOr("space-leveleggs.png", engine::Size(12, 16), engine::Color4B(255, 255, 240, 255));
        egg->setName("egg" + std::to_string(i));
        egg->setPosition(at[i]);
        egg->setRotation(turn[i]);
        // All three with 3 eggs; the ones not earned are dim; with none, none shows.
        egg->setVisible(bestEggs > 0);
        // With bestEggs at 2, marks 0 and 1 get 255 and mark 2 gets 64.
        egg->setOpacity(i < bestEggs ? 255 : 64);
        pin.addChild(egg, 1);
    }
}

void Planet::addDecorations(float radius) {
    const engine::Vec2 centre(getContentSize().width / 2, getContentSize().height / 2);
    for (const Orbit& o : orbitsOf(_world->getId())) {
        auto image = ImageManager::getInstance()->createImage(o.image);
        // A decoration whose picture cannot be created is left out; the others still appear.
        if (!image) continue;
        auto holder = engine::Node::create();
        holder->setName("orbit");
        holder->setPosition(centre);
        holder->setRotation(o.start);
        image->setScale(o.scale);
        const float h = image->getContentSize().height;
        // An anchor below the picture pushes it away from the holder's centre. With radius 100, k
        // 1.42 and height 50 the anchor is -2.84, or 142 units under the bottom edge, which a
        // scale of 0.65 shrinks to about 92. A picture without height gets 0 instead of a division
        // by zero.
        image->setAnchorPoint(engine::Vec2(o.ax, h > 0 ? -o.k * radius / h : 0));
        holder->addChild(image);
        // The holder turns, not the picture, so the picture is carried round the planet. Holders
        // of one world share a speed and keep their 120 degrees apart.
        holder->runAction(engine::RepeatForever::create(engine::RotateBy::create(o.seconds, 360)));
        addChild(holder, 6);
    }
}

// Null until turnToLevel() or arrive() has first set _active.
LevelProperty* Planet::getActiveLevel() const { return _active >= 0 ? _levels[size_t(_active)] : nullptr; }

// An index out of range gives null; setPinState() relies on this while _active is still -1.
engine::Node* Planet::getPin(int index) const {
    return index >= 0 && index < int(_pins.size()) ? _pins[size_t(index)].get() : nullptr;
}

void Planet::setPinState(int index, bool active) {
    engine::Node* pin = getPin(index);
    // Locked pins keep their "-normal" picture, even when the planet stops at them.
    if (!pin || index >= _unlocked) return;
    auto sprite = dynamic_cast<engine::Sprite*>(pin);
    auto frame = ImageFactory::findSpriteFrame(_world->getLevelPin() + (active ? "-active.png" : "-visited.png"));
    if (sprite && frame) sprite->setSpriteFrame(frame);
}

// Jumps to a level without animation and without calling _onActive. A level that is not on this
// planet changes nothing.
void Planet::turnToLevel(LevelProperty* level) {
    int index = -1;
    for (size_t i = 0; i < _levels.size(); ++i)
        if (_levels[i] == level) index = int(i);
    if (index < 0) return;
    setRotation(-float(index) * getStep());
    setPinState(_active, false);
    _active = index;
    setPinState(index, true);
    _highlight->setRotation(_pins[size_t(index)]->getRotation());
    _highlight->setPosition(_pins[size_t(index)]->getPosition());
    _highlight->setVisible(true);
}

// Completes a snap or fling. It does not turn the planet, so the rotation must already rest on
// `index`. _onActive runs before _active changes, so getActiveLevel() still gives the previous
// level inside the callback.
void Planet::arrive(int index) {
    if (_onActive) _onActive(_levels[size_t(index)]);
    _highlight->setRotation(_pins[size_t(index)]->getRotation());
    _highlight->setPosition(_pins[size_t(index)]->getPosition());
    _highlight->setVisible(true);
    // The old pin is reset first: when both indices are equal, the other order would leave the pin
    // shown as merely visited.
    setPinState(_active, false);
    _active = index;
    setPinState(index, true);
}

void Planet::turnToNearestLevel(bool animated) {
    const Snap snap = snapOf(getRotation(), getLevelCount());
    const int index = snap.index;
    // Without animation the rotation is left alone; startMotion() uses this once its fling has
    // ended on a whole step.
    if (!animated) {
        arrive(index);
        return;
    }
    stopActionByTag(SNAP_TAG);
    // The callback holds a weak reference, since a strong one would keep the planet alive as long
    // as the action exists.
    engine::WeakRef<Planet> weak(this);
    auto turn = engine::Sequence::create(
        eased(engine::RotateTo::create(snapSeconds(getRotation() - snap.rotation), snap.rotation)),
        engine::CallFunc::create([weak, index] {
            if (Planet* p = weak.get()) p->arrive(index);
        }));
    turn->setTag(SNAP_TAG);
    runAction(turn);
}

// Clears the marks even if no snap is running. _active keeps its value, so the last level remains
// the active one during a drag.
void Planet::stopTurningToNearestLevel() {
    _highlight->setVisible(false);
    setPinState(_active, false);
    stopActionByTag(SNAP_TAG);
}

// Adds up the travel of a decaying speed, then rounds the end to a whole step. At 600 the sum is
// about 18.7 degrees, turned against the sign of `v`; from rotation 0 with 10 levels that rounds
// to -36 and takes 0.36 s. Ignored while a fling is running.
void Planet::startMotion(float v) {
    if (_moving) return;
    _moving = true;
    // An infinite speed would never decay below 10 and the loop would not end. The replacement 10
    // becomes 9.5 at the first step, so the planet only settles.
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) v = 10;
    float travel = 0;
    for (float s = v * 0.95f; std::fabs(s) >= 10; s *= 0.95f) travel -= s / 600;
    const float step = getStep();
    const float target = std::round((getRotation() + travel) / step) * step;
    const float by = target - getRotation();
    engine::WeakRef<Planet> weak(this);
    auto fling = engine::Sequence::create(eased(engine::RotateBy::create(std::fabs(by * 0.01f), by)),
                                          engine::CallFunc::create([weak] {
                                              if (Planet* p = weak.get()) {
                                                  p->_moving = false;
                                                  p->turnToNearestLevel(false);
                                              }
                                          }));
    fling->setTag(FLING_TAG);
    runAction(fling);
}

// Stopping the action also drops its final callback, so _moving has to be cleared here or later
// flings would be ignored.
void Planet::stopMotion() {
    stopActionByTag(FLING_TAG);
    _moving = false;
}

bool Planet::angleAt(const engine::Vec2& location, float& angle) const {
    const engine::Vec2 d(location.x - _centre.x, location.y - _centre.y);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Written as a negation so that a NaN length is refused too. `angle` is left untouched then,
    // which touchEnded() relies on.
    if (!(length >= DEAD_RADIUS)) return false;  // at the centre the angle means nothing
    angle = std::atan2(d.y / length, d.x / length);
    return true;
}

// Tests in each pin's own space, so the 64-unit square turns with the pin. Where squares overlap,
// the lowest index wins.
int Planet::pinAt(const engine::Vec2& location) const {
    for (size_t i = 0; i < _pins.size(); ++i) {
        const engine::Vec2 p = _pins[i]->convertToNodeSpace(location);
        const float cx = _pins[i]->getContentSize().width / 2;
        if (std::fabs(p.x - cx) <= PIN_BUTTON / 2 && std::fabs(p.y - 38) <= PIN_BUTTON / 2) return int(i);
    }
    return -1;
}

bool Planet::touchBegan(const engine::Vec2& location) {
    // The planet may have moved since the last touch (entry animation, a switch): measure it again.
    _centre = convertToWorldSpace(engine::Vec2(getContentSize().width / 2, getContentSize().height / 2));
    float angle = 0;
    // Refused before anything is stopped, so a touch at the centre leaves a running turn alone.
    if (!angleAt(location, angle)) return false;
    _touchStart = location;
    _previousAngle = _segmentStart = angle;
    _tracking = true;
    _dragged = false;
    _pressedPin = pinAt(location);
    stopMotion();
    stopTurningToNearestLevel();
    _lastStep = 0;
    _lastMoveTime = _touchStartTime = _clock;
    return true;
}

void Planet::touchMoved(const engine::Vec2& location) {
    if (!_tracking) return;
    if (!_dragged) {
        const float dx = location.x - _touchStart.x, dy = location.y - _touchStart.y;
        // A touch on a pin becomes a turn only past the scroll threshold.
        if (_pressedPin >= 0 && dx * dx + dy * dy < SCROLL_THRESHOLD * SCROLL_THRESHOLD) return;
        _dragged = true;
    }
    float angle = 0;
    // Inside the dead radius the move is skipped; the next usable one is measured from the last
    // good angle.
    if (!angleAt(location, angle)) return;
    const float step = stepDegrees(_previousAngle, angle);
    // Touch angles grow anticlockwise and node rotation clockwise, hence the minus.
    setRotation(getRotation() - step);
    _previousAngle = angle;
    // A change of direction starts a new segment, so the swing at release covers only the last
    // direction.
    if (step * _lastStep < 0) _segmentStart = angle;
    _lastStep = step;
    _lastMoveTime = _clock;
}

void Planet::touchEnded(const engine::Vec2& location) {
    if (!_tracking) return;
    _tracking = false;
    const int tapped = !_dragged ? _pressedPin : -1;
    float angle = _previousAngle;
    angleAt(location, angle);
    const float swing = stepDegrees(_segmentStart, angle);
    // Here the threshold is read as degrees: a swing below 10 snaps back to the nearest pin.
    if (std::fabs(swing) < SCROLL_THRESHOLD || !_dragged) {
        stopMotion();
        turnToNearestLevel(true);
    } else if (_clock - _lastMoveTime < 0.1) {
        const double held = _clock - _touchStartTime;
        // Speed is twice the swing over the whole touch time: 30 degrees in 0.2 s give 300. The
        // floor of 1 ms avoids dividing by zero.
        startMotion(float(swing * 2 / (held > 1e-3 ? held : 1e-3)));
    } else {
        turnToNearestLevel(true);
    }
    // Called last, when the planet's own state is settled, and only if the finger lifts over the
    // pin it pressed.
    if (tapped >= 0 && tapped == pinAt(location) && _onSelected) _onSelected(_levels[size_t(tapped)]);
}

void Planet::onEnter() {
    Node::onEnter();
    scheduleUpdate();
    engine::WeakRef<Planet> weak(this);
    _touches = engine::EventListenerTouchOneByOne::create();
    _touches->setSwallowTouches(true);
    _touches->onTouchBegan = [weak](engine::Touch* t, engine::Event*) {
        Planet* p = weak.get();
        if (!p || !p->isVisible()) return false;
        const engine::Vec2 local = p->getParent()->convertToNodeSpace(t->getLocation());
        // Inside the planet's box in its parent's space, as its scroll view counts it.
        const engine::Rect box = p->getBoundingBox();
        if (!box.containsPoint(local)) return false;
        return p->touchBegan(t->getLocation());
    };
    _touches->onTouchMoved = [weak](engine::Touch* t, engine::Event*) {
        if (Planet* p = weak.get()) p->touchMoved(t->getLocation());
    };
    _touches->onTouchEnded = [weak](engine::Touch* t, engine::Event*) {
        // A strong reference holds the planet through the call, because the selection callback may
        // release it.
        engine::RefPtr<Planet> p(weak.get());
        if (p) p->touchEnded(t->getLocation());
    };
    // A cancelled touch must settle the planet as well, or it would stay tracking between two
    // pins.
    _touches->onTouchCancelled = _touches->onTouchEnded;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touches, this);
}

void Planet::onExit() {
    stopMotion();
    if (_touches) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_touches.get());
    _touches = nullptr;
    unscheduleUpdate();
    Node::onExit();
}

void Planet::update(float dt) { _clock += dt; }
