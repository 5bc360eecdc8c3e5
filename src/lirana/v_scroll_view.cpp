/*
 * Scrolls a content node vertically under a finger and lets it coast after a quick release. Touch
 * moves and update() both shift the content's y, hold it between _lowestY (top of the content in
 * view) and _highestY (bottom in view), and pass it on to updatePad(). A release may start a
 * fling, which schedules update() until the speed dies away or a bound is reached. The bounds are
 * stored, not live: after the content changes height, refresh() or a new touch has to bring them
 * up to date.
 */
#include "lirana/v_scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/base/clock.hpp"
#include "engine/core/touch.hpp"

namespace Lirana {

namespace {

// A release at the very instant of the touch would fling at an infinite speed.
constexpr double MIN_DRAG_SECONDS = 0.001;

}  // namespace

engine::RefPtr<VScrollView> VScrollView::create(const engine::Size& viewSize,
                                                const engine::RefPtr<engine::Node>& content) {
    engine::RefPtr<VScrollView> view(new VScrollView());
    return view->init(viewSize, content) ? view : nullptr;
}

bool VScrollView::init(const engine::Size& viewSize, const engine::RefPtr<engine::Node>& content) {
    if (!Node::init()) return false;
    setContentSize(viewSize);
    // Adding content does not compute the bounds. They stay 0 and the content sits at y 0 until
    // refresh() lines up the tops.
    if (content) setContentNode(content);
    return true;
}

void VScrollView::setContentNode(const engine::RefPtr<engine::Node>& content) {
    // Going on with the same node would throw away its scroll position, as the position is reset
    // below.
    if (content == _content) return;
    if (_content) _content->removeFromParent();
    _content = content;
    if (!_content) return;
    _content->setAnchorPoint(engine::Vec2(0, 0));
    _content->setPosition(0, 0);
    clippedParent()->addChild(_content, 0);
}

void VScrollView::updateBounds() {
    const float contentHeight = _content ? _content->getContentSize().height : 0;
    const float viewHeight = getContentSize().height;
    // View 300 and content 1000 give bounds -700 and 0; at -700 the content's top is at 300, the
    // top of the view. Content 200 gives 100 for both. The lower bound never exceeds the upper
    // one, which std::clamp requires.
    _lowestY = viewHeight - contentHeight;
    // Short content stays pinned to the top.
    _highestY = contentHeight >= viewHeight ? 0 : _lowestY;
}

void VScrollView::refresh() {
    updateBounds();
    if (!_content) return;
    _content->setPositionY(_lowestY);
    updatePad(_lowestY);
}

bool VScrollView::onTouchBegan(engine::Touch* touch) {
    if (!isInsideView(touch)) return false;
    if (_moving) stopMotion();
    const engine::Vec2 at = touch->getLocation();
    // With no previous step the first move's product is 0, so the swing is measured from that
    // move. Touching at 100 and moving to 110, 130 and 125 puts the swing's start at 110, 110 and
    // then 125.
    _lastStep = 0;
    _lastX = _startX = at.x;
    _lastY = _segmentStartY = at.y;
    updateBounds();
    _lastMoveTime = _touchStartTime = engine::Clock::nowMicros();
    // Has to follow stopMotion(), whose fade-out of the pad it cancels.
    showPad();
    return true;
}

void VScrollView::onTouchMoved(engine::Touch* touch) {
    if (!_content) return;
    const engine::Vec2 at = touch->getLocation();
    const uint64_t now = engine::Clock::nowMicros();
    if (_touchStartTime == 0) {
        // A fling ended the previous drag: this finger starts a new one.
        _lastY = _segmentStartY = at.y;
        _startX = at.x;
        _touchStartTime = now;
    }
    const float step = at.y - _lastY;
    const float y = std::clamp(_content->getPositionY() + step, _lowestY, _highestY);
    _content->setPositionY(y);
    _lastX = at.x;
    // Recorded even when the content is held at a bound, so the list follows at once when the
    // finger turns back.
    _lastY = at.y;
    // A turn of direction starts a new swing.
    if (step * _lastStep <= 0) _segmentStartY = at.y;
    _lastStep = step;
    _lastMoveTime = now;
    updatePad(y);
}

void VScrollView::onTouchEnded(engine::Touch* touch) {
    const engine::Vec2 at = touch->getLocation();
    // Only the last swing counts: a long pull followed by a short one back stays under SWING_MIN
    // and does not fling.
    const float swing = at.y - _segmentStartY;
    if (std::fabs(swing) < SWING_MIN) {
        if (std::fabs(at.x - _startX) < SWING_MIN) {
            stopMotion();  // a tap holds the list still
        } else {
            hidePad();
        }
        return;
    }
    const uint64_t now = engine::Clock::nowMicros();
    // The times are unsigned, so std::min turns a clock reading earlier than the stored one into 0
    // instead of a huge difference.
    const double sinceMove = double(now - std::min(now, _lastMoveTime)) / 1e6;
    if (sinceMove < FLICK_WINDOW && _touchStartTime != 0) {
        const double held = std::max(MIN_DRAG_SECONDS, double(now - std::min(now, _touchStartTime)) / 1e6);
        // Twice the swing's distance over the time since the touch began: 100 points in 0.2
        // seconds give 1000 points per second. Time spent before the swing lowers the speed.
        startMotion(float(swing * 2 / held));
        // Marks the drag as over: another release cannot fling, and another move starts a fresh
        // drag.
        _touchStartTime = 0;
        return;
    }
    // A slow release leaves the content where it is; the pad goes as after any drag.
    hidePad();
}

void VScrollView::startMotion(float velocity) {
    if (_moving) return;
    _velocity = velocity;
    scheduleUpdate();
    _moving = true;
    showPad();
}

void VScrollView::stopMotion() {
    // The pad fades even when no fling was running, which is what a tap in onTouchEnded() relies
    // on.
    if (_moving) {
        unscheduleUpdate();
        _velocity = 0;
        _moving = false;
    }
    hidePad();
}

void VScrollView::update(float dt) {
    if (!_moving || !_content) return;
    // The decay is per call and ignores dt, so the coasting time depends on the frame rate. A
    // fling at 1000 points per second lasts about 140 frames.
    _velocity *= FLING_DECAY;
    float y = _content->getPositionY();
    if (std::fabs(_velocity) < FLING_MIN_SPEED) {
        stopMotion();
    } else {
        y += _velocity * dt;
    }
    if (y < _lowestY || y > _highestY) {
        // From -5, a step of 9.5 gives 4.5, past an upper bound of 0: the fling ends and the
        // content lands exactly on 0.
        stopMotion();
        y = std::clamp(y, _lowestY, _highestY);
    }
    _content->setPositionY(y);
    updatePad(y);
}

// --- scroll pad ---

void VScrollView::setScrollPad(const engine::RefPtr<engine::Node>& pad, float offset, bool fromLeft,
                               bool alwaysVisible) {
    if (_pad) _pad->removeFromParent();
    _pad = pad;
    _padOffset = offset;
    _padFromLeft = fromLeft;
    _padAlwaysVisible = alwaysVisible;
    if (!_pad) return;
    _pad->setAnchorPoint(engine::Vec2(0, 0));
    addChild(_pad, 1);
    placePad();
    // Resets the range to the whole height, so setScrollPadBounds() has to be called after the pad
    // is set. A later change of the view's size moves the pad but leaves this range alone.
    _padLowY = 0;
    _padRange = getContentSize().height;
    if (!alwaysVisible) _pad->setOpacity(0);
}

void VScrollView::setScrollPadBounds(float low, float high) {
    _padLowY = low;
    _padRange = high - low;
    // Puts the pad at the top of the new range until the next updatePad().
    if (_pad) _pad->setPositionY(high - _pad->getContentSize().height);
}

void VScrollView::setContentSize(const engine::Size& size) {
    Node::setContentSize(size);
    placePad();
}

void VScrollView::placePad() {
    if (!_pad) return;
    const engine::Size& view = getContentSize();
    const engine::Size& pad = _pad->getContentSize();
    _pad->setPosition(_padFromLeft ? _padOffset : view.width - _padOffset - pad.width, view.height - pad.height);
}

void VScrollView::showPad() {
    if (!_pad) return;
    _pad->stopAllActions();
    _pad->setOpacity(255);
}

void VScrollView::hidePad() {
    if (!_pad || _padAlwaysVisible) return;
    _pad->stopAllActions();
    _pad->setOpacity(255);
    _pad->runAction(engine::FadeOut::create(PAD_FADE_SECONDS));
}

void VScrollView::updatePad(float contentY) {
    if (!_pad) return;
    const float span = _highestY - _lowestY;
    // Nothing to scroll: the pad rests at the top of its range.
    const float fraction = span > 0 ? contentY / span : -1;
    // The fraction runs from -1 at the top of the content to 0 at the bottom. With a range of 300
    // from 0 and a pad of 50, that is y 250 down to 0, and 125 halfway.
    _pad->setPositionY(_padLowY - fraction * (_padRange - _pad->getContentSize().height));
}

}  // namespace Lirana
