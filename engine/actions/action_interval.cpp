/*
 * Moves, scales, turns, fades, tints and blinks nodes over time. Starting an action records the
 * node's current state, and each update computes the new value from that record and the progress
 * t, not from the previous step. The movers are the exception: they share one update in MoveBy,
 * which also takes in position changes made by others, and differ in the path that offsetAt
 * returns. The "To" kinds know only their goal when created and work out the difference on start,
 * so the base start has to run before it.
 */
#include "engine/actions/action_interval.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.hpp"

namespace engine {

namespace {
// Works in float and clamps last, because an eased t may pass 1 and a tint may aim beyond a byte.
// From 200 to 255 at t = 1.2 gives 266, stored as 255; without the clamp the cast would wrap it to
// 10. From 0 to 255 at t = 0.5 gives 127.5, which rounds to 128.
uint8_t lerpByte(int from, int to, float t) {
    float v = static_cast<float>(from) + static_cast<float>(to - from) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
}  // namespace

// --- MoveBy / MoveTo ---

RefPtr<MoveBy> MoveBy::create(float duration, const Vec2& delta) { return RefPtr<MoveBy>(new MoveBy(duration, delta)); }
RefPtr<Action> MoveBy::clone() const { return create(_duration, _delta); }
RefPtr<Action> MoveBy::reverse() const { return create(_duration, -_delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // All three begin at the node's position. _previous has to match it, or the first update would
    // take the gap for a push by another mover. _start may shift later, while _origin stays put
    // until the next start.
    _start = _previous = _origin = target ? target->getPosition() : Vec2();
    _started = true;
}

void MoveBy::update(float t) {
    if (!_target) return;
    // Whatever moved the node since our last update (another mover) shifts our path too.
    Vec2 current = _target->getPosition();
    // Say the node started at x = 0 with a delta of 100, and we wrote 50 at t = 0.5. If another
    // mover then takes it to 60, the start shifts to 10, and t = 0.6 writes 70, keeping both
    // movements.
    _start += current - _previous;
    Vec2 next = _start + offsetAt(t);
    _target->setPosition(next);
    _previous = next;
}

RefPtr<MoveTo> MoveTo::create(float duration, const Vec2& p) { return RefPtr<MoveTo>(new MoveTo(duration, p)); }
RefPtr<Action> MoveTo::clone() const { return create(_duration, _end); }
// After a start this leads back to where the node was found. Before one that place is unknown, so
// the reverse just goes to the same goal.
RefPtr<Action> MoveTo::reverse() const { return create(_duration, _started ? _origin : _end); }
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs the _start that the base call has just read. Since other movers shift _start but not
    // _delta, the node ends at _end plus whatever they added.
    _delta = _end - _start;
}

// --- JumpBy / JumpTo ---

RefPtr<JumpBy> JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return RefPtr<JumpBy>(new JumpBy(duration, delta, height, jumps));
}
RefPtr<Action> JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }
// Only the travel is negated; the height keeps its sign, so the hops still rise on the way back.
RefPtr<Action> JumpBy::reverse() const { return create(_duration, -_delta, _height, _jumps); }

Vec2 JumpBy::offsetAt(float t) const {
    // The fraction of the current hop that is done. With 2 jumps, t = 0.25 gives 0.5, the top of
    // the first arc, where 4 * 0.5 * 0.5 = 1 yields the full height.
    float frac = std::fmod(t * static_cast<float>(_jumps), 1.0f);
    // Puts the node on the plain line at the end, and keeps an eased t above 1 from beginning
    // another hop.
    if (t >= 1) frac = 0;
    float y = _height * 4 * frac * (1 - frac) + _delta.y * t;
    return {_delta.x * t, y};
}

RefPtr<JumpTo> JumpTo::create(float duration, const Vec2& p, float height, int jumps) {
    return RefPtr<JumpTo>(new JumpTo(duration, p, height, jumps));
}
RefPtr<Action> JumpTo::clone() const { return create(_duration, _end, _height, _jumps); }
RefPtr<Action> JumpTo::reverse() const { return create(_duration, _started ? _origin : _end, _height, _jumps); }
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    _delta = _end - _start;
}

// --- BezierBy / BezierTo ---

namespace {
// A cubic Bezier on one axis. The four weights add up to 1: at t = 0.5 they are 1/8, 3/8, 3/8 and
// 1/8, so points 0, 20, 80 and 100 give 50.
float cubic(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

RefPtr<BezierBy> BezierBy::create(float duration, const BezierConfig& c) {
    return RefPtr<BezierBy>(new BezierBy(duration, c));
}
RefPtr<Action> BezierBy::clone() const { return create(_duration, _config); }
RefPtr<Action> BezierBy::reverse() const {
    // Walk the same curve from its end back to the start.
    BezierConfig r;
    // The old end becomes the new zero point, so it is subtracted from the control points, which
    // also swap places. On one axis, 20, 80 and end 100 become -20, -80 and end -100.
    r.controlPoint1 = _config.controlPoint2 - _config.endPosition;
    r.controlPoint2 = _config.controlPoint1 - _config.endPosition;
    r.endPosition = -_config.endPosition;
    return create(_duration, r);
}
Vec2 BezierBy::offsetAt(float t) const {
    return {cubic(0, _config.controlPoint1.x, _config.controlPoint2.x, _config.endPosition.x, t),
            cubic(0, _config.controlPoint1.y, _config.controlPoint2.y, _config.endPosition.y, t)};
}

RefPtr<BezierTo> BezierTo::create(float duration, const BezierConfig& c) {
    return RefPtr<BezierTo>(new BezierTo(duration, c));
}
// Copies the absolute points, because _config is rewritten relative to the node on each start.
RefPtr<Action> BezierTo::clone() const { return create(_duration, _absolute); }
RefPtr<Action> BezierTo::reverse() const {
    BezierConfig r;
    r.controlPoint1 = _absolute.controlPoint2;
    r.controlPoint2 = _absolute.controlPoint1;
    r.endPosition = _started ? _origin : _absolute.endPosition;
    return create(_duration, r);
}
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    // Computed from _absolute each time, so a restart from another position still passes to the
    // same end point.
    _config.controlPoint1 = _absolute.controlPoint1 - _start;
    _config.controlPoint2 = _absolute.controlPoint2 - _start;
    _config.endPosition = _absolute.endPosition - _start;
    _delta = _config.endPosition;
}

// --- ScaleTo / ScaleBy ---

RefPtr<ScaleTo> ScaleTo::create(float duration, float sx, float sy) {
    return RefPtr<ScaleTo>(new ScaleTo(duration, sx, sy));
}
RefPtr<Action> ScaleTo::clone() const { return create(_duration, _endX, _endY); }
// Before the first start these fields hold the end scale, so an early reverse scales to that same
// value.
RefPtr<Action> ScaleTo::reverse() const { return create(_duration, _startX, _startY); }
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}
void ScaleTo::update(float t) {
    if (_target) _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
}

RefPtr<ScaleBy> ScaleBy::create(float duration, float sx, float sy) {
    return RefPtr<ScaleBy>(new ScaleBy(duration, sx, sy));
}
RefPtr<Action> ScaleBy::clone() const { return create(_duration, _endX, _endY); }
RefPtr<Action> ScaleBy::reverse() const {
    // The inverse factor undoes the scaling: 4 becomes 0.25. A factor of 0 has no inverse, so 0 is
    // used to avoid the division.
    return create(_duration, _endX != 0 ? 1 / _endX : 0, _endY != 0 ? 1 / _endY : 0);
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Replaces the deltas that ScaleTo has just set, since here _endX and _endY are factors. From
    // scale 2 with factor 3 the delta is 2 * 3 - 2 = 4, which ends at 6.
    _deltaX = _startX * _endX - _startX;
    _deltaY = _startY * _endY - _startY;
}

// --- RotateTo / RotateBy ---

RefPtr<RotateTo> RotateTo::create(float duration, float degrees) {
    return RefPtr<RotateTo>(new RotateTo(duration, degrees));
}
RefPtr<Action> RotateTo::clone() const { return create(_duration, _end); }
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target ? target->getRotation() : 0;
    // From 350 to 10 the raw difference is -340, which becomes 20. The node turns through 360 at
    // the halfway point, and update then writes 10 at the end, not 370.
    _diff = std::remainder(_end - _start, 360.0f);  // within [-180, 180]
}
void RotateTo::update(float t) {
    if (!_target) return;
    // Land on the asked angle itself, not on an equivalent one 360 away.
    _target->setRotation(t >= 1 ? _end : _start + _diff * t);
}

RefPtr<RotateBy> RotateBy::create(float duration, float degrees) {
    return RefPtr<RotateBy>(new RotateBy(duration, degrees));
}
RefPtr<Action> RotateBy::clone() const { return create(_duration, _delta); }
RefPtr<Action> RotateBy::reverse() const { return create(_duration, -_delta); }
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target ? target->getRotation() : 0;
}
void RotateBy::update(float t) {
    // The delta is used in full, so 720 makes two whole turns, where RotateTo would reduce it.
    if (_target) _target->setRotation(_start + _delta * t);
}

// --- fades ---

RefPtr<FadeTo> FadeTo::create(float duration, uint8_t opacity) { return RefPtr<FadeTo>(new FadeTo(duration, opacity)); }
RefPtr<Action> FadeTo::clone() const { return create(_duration, _to); }
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Fades begin from the opacity the node has now, FadeIn included: it does not set the node to
    // 0 first.
    _from = target ? target->getOpacity() : 255;
}
void FadeTo::update(float t) {
    if (_target) _target->setOpacity(lerpByte(_from, _to, t));
}

RefPtr<FadeIn> FadeIn::create(float duration) { return RefPtr<FadeIn>(new FadeIn(duration)); }
RefPtr<Action> FadeIn::clone() const { return create(_duration); }
RefPtr<Action> FadeIn::reverse() const { return FadeOut::create(_duration); }

RefPtr<FadeOut> FadeOut::create(float duration) { return RefPtr<FadeOut>(new FadeOut(duration)); }
RefPtr<Action> FadeOut::clone() const { return create(_duration); }
RefPtr<Action> FadeOut::reverse() const { return FadeIn::create(_duration); }

// --- tints ---

RefPtr<TintTo> TintTo::create(float duration, const Color3B& c) { return RefPtr<TintTo>(new TintTo(duration, c)); }
RefPtr<Action> TintTo::clone() const { return create(_duration, _to); }
void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}
void TintTo::update(float t) {
    if (!_target) return;
    _target->setColor(Color3B(lerpByte(_from.r, _to.r, t), lerpByte(_from.g, _to.g, t), lerpByte(_from.b, _to.b, t)));
}

RefPtr<TintBy> TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return RefPtr<TintBy>(new TintBy(duration, dr, dg, db));
}
RefPtr<Action> TintBy::clone() const { return create(_duration, _dr, _dg, _db); }
RefPtr<Action> TintBy::reverse() const {
    return create(_duration, static_cast<int16_t>(-_dr), static_cast<int16_t>(-_dg), static_cast<int16_t>(-_db));
}
void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}
void TintBy::update(float t) {
    if (!_target) return;
    // The goal may lie outside a byte, so a channel can reach its limit early: 200 with +100 is
    // 250 at t = 0.5 and stays at 255 from about t = 0.55 on.
    _target->setColor(Color3B(lerpByte(_from.r, _from.r + _dr, t), lerpByte(_from.g, _from.g + _dg, t),
                              lerpByte(_from.b, _from.b + _db, t)));
}

// --- Blink, DelayTime ---

RefPtr<Blink> Blink::create(float duration, int times) { return RefPtr<Blink>(new Blink(duration, times)); }
RefPtr<Action> Blink::clone() const { return create(_duration, _times); }
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target ? target->isVisible() : true;
}
void Blink::update(float t) {
    if (!_target) return;
    if (t >= 1) {
        // The end is handled apart, so the node finishes in its original state whatever the
        // rounding of the last slice.
        _target->setVisible(_originalVisible);
        return;
    }
    // One blink per slice, original state first and the opposite in its second half. With 2 blinks
    // a slice is 0.5, so the state is switched between 0.25 and 0.5 and again between 0.75 and 1.
    float slice = 1.0f / static_cast<float>(_times);
    float m = std::fmod(t, slice);
    _target->setVisible(m > slice / 2 ? !_originalVisible : _originalVisible);
}
void Blink::stop() {
    // A blink can be stopped in a switched half, so the visibility is put back here, before the
    // base class ends its work with the target.
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

RefPtr<DelayTime> DelayTime::create(float duration) { return RefPtr<DelayTime>(new DelayTime(duration)); }

}  // namespace engine
