/*
 * Turns calls into touch and key events queued on the director, each followed by a frame when
 * stepping is on. The compound gestures are built from the single events, so they take one frame
 * per event.
 */
#include "tests/support/input_injector.hpp"

#include "engine/core/director.hpp"
#include "tests/support/manual_director.hpp"

namespace testing_support {

using engine::Director;
using engine::EventTouch;

// With stepping off, events stay queued until the caller steps the director itself, so several can
// be waiting for the same frame.
void InputInjector::frame() {
    if (_step) Director::getInstance()->step(ManualDirector::FRAME);
}

void InputInjector::touchDown(int id, engine::Vec2 at) {
    Director::getInstance()->queueTouches(EventTouch::Code::BEGAN, {{id, at}});
    frame();
}

void InputInjector::touchMove(int id, engine::Vec2 to) {
    Director::getInstance()->queueTouches(EventTouch::Code::MOVED, {{id, to}});
    frame();
}

void InputInjector::touchUp(int id, engine::Vec2 at) {
    Director::getInstance()->queueTouches(EventTouch::Code::ENDED, {{id, at}});
    frame();
}

void InputInjector::touchCancel(int id, engine::Vec2 at) {
    Director::getInstance()->queueTouches(EventTouch::Code::CANCELLED, {{id, at}});
    frame();
}

void InputInjector::tap(engine::Vec2 at, int id) {
    touchDown(id, at);
    touchUp(id, at);
}

// Going from x = 0 to 100 in 4 steps moves to 25, 50, 75 and 100, then lifts at 100: six events in
// all. The last move lands on the target, and zero steps gives no moves.
void InputInjector::drag(engine::Vec2 from, engine::Vec2 to, int steps, int id) {
    touchDown(id, from);
    for (int i = 1; i <= steps; ++i) touchMove(id, engine::Vec2::lerp(from, to, static_cast<float>(i) / steps));
    touchUp(id, to);
}

void InputInjector::keyDown(engine::KeyCode key) {
    Director::getInstance()->queueKey(key, true);
    frame();
}

void InputInjector::keyUp(engine::KeyCode key) {
    Director::getInstance()->queueKey(key, false);
    frame();
}

void InputInjector::pressKey(engine::KeyCode key) {
    keyDown(key);
    keyUp(key);
}

}  // namespace testing_support
