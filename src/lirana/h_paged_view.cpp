/*
 * Moves a row of pages under a finger and settles it on one of them with a timed animation. A
 * touch runs through onTouchBegan, onTouchMoved and onTouchEnded into settle, which picks a page
 * and calls animateTo; update then drives the container until stopMotion makes the target page
 * current and reports it. _moving and _halted tell a running animation from a paused one, and
 * _restingX is where the current page lies at rest. Page n rests at minus n view widths, so a
 * width of 320 puts page 2 at -640.
 */
#include "lirana/h_paged_view.hpp"

#include <cmath>
#include <limits>

#include "engine/core/touch.hpp"

namespace Lirana {

namespace {

// Infinity compares equal to itself and is no real container position, so it can mark the absence
// of a drag without a separate flag.
constexpr float UNSET = std::numeric_limits<float>::infinity();

}  // namespace

engine::RefPtr<HPagedView> HPagedView::create(const engine::Size& viewSize, PageChangedCallback callback) {
    engine::RefPtr<HPagedView> view(new HPagedView());
    return view->init(viewSize, std::move(callback)) ? view : nullptr;
}

bool HPagedView::init(const engine::Size& viewSize, PageChangedCallback callback) {
    if (!Node::init()) return false;
    setContentSize(viewSize);
    _callback = std::move(callback);
    _dragStartX = UNSET;
    _container = engine::Node::create();
    _container->setAnchorPoint(engine::Vec2(0, 0));
    _container->setPosition(0, 0);
    // The width starts at 0 because addContentPage reads it as the place for the next page.
    _container->setContentSize(engine::Size(0, viewSize.height));
    _container->setCascadeOpacityEnabled(true);
    addChild(_container, 0);
    return true;
}

void HPagedView::addContentPage(const engine::RefPtr<engine::Node>& page) {
    if (!page) return;
    const engine::Size size = _container->getContentSize();
    page->setAnchorPoint(engine::Vec2(0, 0));
    page->setPosition(size.width, 0);
    _container->addChild(page);
    // Grows by the view's width whatever the page's own size: at 320 the pages land at 0, 320 and
    // 640.
    _container->setContentSize(engine::Size(size.width + getContentSize().width, size.height));
    _pages.push_back(page);
    if (_pages.size() == 1) {
        _currentPage = _targetPage = 0;
    }
}

void HPagedView::report(int oldPage, int newPage) {
    PageChangedCallback callback = _callback;  // it may replace itself
    if (callback) callback(this, oldPage, newPage);
}

void HPagedView::setCurrentPage(int page) {
    const int old = _currentPage;
    _container->setPositionX(pageX(page));
    // The resting place has to move along, or the next short drag would slide back to the old
    // page.
    _startX = _targetX = _restingX = pageX(page);
    _currentPage = _targetPage = page;
    report(old, page);
}

void HPagedView::setCurrentPageByScrolling(int page) {
    if (_pages.empty()) return;
    if (page == _currentPage) {
        // No drag to read a direction from: back to where the current page rests.
        _targetPage = _currentPage;
        animateTo(_restingX);
        return;
    }
    // The remaining distance is passed to settle as if a finger had dragged that far, and settle
    // turns one page at a time. From page 0 at rest toward page 3 at width 320 it is -960, and
    // page 1 becomes the target.
    settle(pageX(page) - _container->getPositionX());
}

void HPagedView::quickSet() {
    // Read before stopMotion, since the callback it runs may start another motion and change
    // _targetX.
    const float to = _targetX;
    if (_halted) _moving = true;  // a paused animation is committed too
    stopMotion();
    _container->setPositionX(to);
}

bool HPagedView::onTouchBegan(engine::Touch* touch) {
    if (_pages.empty() || !isInsideView(touch)) return false;
    // Halting instead of stopping reports nothing and keeps _elapsed and _direction, which
    // resumeMotion and settle need.
    if (_moving) haltMotion();
    const engine::Vec2 at = touch->getLocation();
    _touchStartX = _lastTouchX = at.x;
    _touchStartY = at.y;
    _dragStartX = _container->getPositionX();
    return true;
}

void HPagedView::onTouchMoved(engine::Touch* touch) {
    const float x = touch->getLocation().x;
    _container->setPositionX(_container->getPositionX() + x - _lastTouchX);
    _lastTouchX = x;
}

void HPagedView::onTouchEnded(engine::Touch* touch) {
    const engine::Vec2 at = touch->getLocation();
    // Only the end point counts, not the path: a finger that goes 50 points out and comes back to
    // within 10 has tapped.
    if (std::fabs(at.x - _touchStartX) < TAP_SLOP) {
        _dragStartX = UNSET;
        // A halted animation goes on; a page nudged by a few points goes back to rest, so the pager
        // never stays between pages (also after a vertical swipe).
        if (_halted) {
            resumeMotion();
        } else if (!_moving && _container->getPositionX() != _restingX) {
            _targetPage = _currentPage;
            animateTo(_restingX);
        }
        return;
    }
    if (_dragStartX == UNSET) _dragStartX = _restingX;
    const float diff = _container->getPositionX() - _dragStartX;
    _dragStartX = UNSET;
    settle(diff);
}

// Takes the target of a motion that was cut short as the current page, so that a further drag the
// same way counts on from there. The callback is not run here.
void HPagedView::commitInterrupted() {
    _restingX = _targetX;
    _currentPage = _targetPage;
}

void HPagedView::settle(float diff) {
    // stopMotion sets _direction back to NONE, so another value here comes from a motion that did
    // not finish.
    const Direction last = _direction;
    const int lastPage = int(_pages.size()) - 1;
    float to;
    if (diff < 0) {
        // If a slide from page 0 to 1 is caught and dragged left again by 80 points, page 1 is
        // committed first and page 2 becomes the target.
        if (last == LEFTWARD) commitInterrupted();
        // For a drag left from rest on page 1 of 3 at width 320, a diff of -50 slides back to
        // -320, while -80 goes on to page 2 at -640. The last page has nothing after it and slides
        // back.
        if (_currentPage >= lastPage || (diff > -PAGE_SWITCH_DRAG && last != RIGHTWARD)) {
            _targetPage = _currentPage;
            to = _restingX;
            _direction = RIGHTWARD;
        } else {
            _targetPage = _currentPage + 1;
            to = pageX(_targetPage);
            _direction = LEFTWARD;
        }
    } else {
        if (last == RIGHTWARD) commitInterrupted();
        if (_currentPage <= 0 || (diff < PAGE_SWITCH_DRAG && last == RIGHTWARD)) {
            _targetPage = _currentPage;
            to = _restingX;
            _direction = LEFTWARD;
        } else {
            _targetPage = _currentPage - 1;
            to = pageX(_targetPage);
            _direction = RIGHTWARD;
        }
    }
    animateTo(to);
}

void HPagedView::animateTo(float to) {
    const float from = _container->getPositionX();
    const float width = getContentSize().width;
    // Time follows distance: at width 320 a slide of 160 points takes 0.25 seconds. A width of 0
    // gives no duration instead of a division by zero, and the next update ends the motion.
    const float duration = width > 0 ? std::fabs(to - from) / width * SECONDS_PER_PAGE : 0;
    // A running or halted animation gives way to the new one.
    _moving = false;
    _targetX = to;
    startMotion(duration, to - from, from, to);
}

void HPagedView::startMotion(float duration, float distance, float from, float to) {
    if (_moving) return;
    _duration = duration;
    _distance = distance;
    _startX = from;
    _targetX = to;
    _elapsed = 0;
    scheduleUpdate();
    _halted = false;
    _moving = true;
}

void HPagedView::update(float dt) {
    if (!_moving) return;
    _elapsed += dt;
    if (_elapsed >= _duration) {
        // The container is put exactly on the target before stopMotion, so the callback sees it in
        // its final place.
        _container->setPositionX(_targetX);
        stopMotion();
        return;
    }
    const float t = _elapsed / _duration;
    // The factor rises from 0 to 1 and slows toward the end: at t = 0.5 it is -0.5 * -1.5 = 0.75,
    // three quarters of the way.
    _container->setPositionX(_startX + _distance * (-t * (t - 2)));
}

void HPagedView::stopMotion() {
    if (!_moving) return;
    unscheduleUpdate();
    _elapsed = 0;
    _moving = false;
    _halted = false;
    _direction = NONE;
    _restingX = _targetX;
    const int old = _currentPage;
    _currentPage = _targetPage;
    // Reported last, when the state is settled, so the callback may start a new motion. A slide
    // back to the same page is reported too, with both numbers equal.
    report(old, _currentPage);
}

void HPagedView::haltMotion() {
    unscheduleUpdate();
    _moving = false;
    _halted = true;
}

void HPagedView::resumeMotion() {
    if (_moving) return;
    // update works out the position from _startX and _elapsed, so a small shift made by the
    // tapping finger is gone at the next step.
    scheduleUpdate();
    _halted = false;
    _moving = true;
}

}  // namespace Lirana
