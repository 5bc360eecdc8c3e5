// Button's two listeners: one-by-one with swallowing (single touch) and all-at-once (multi-touch), and
// the hand-over of a dragged press to the enclosing scroll view.
#include <algorithm>
#include <cmath>

#include "engine/core/event_listener.hpp"
#include "engine/core/touch.hpp"
#include "lirana/button.hpp"

namespace Lirana {

using engine::RefPtr;
using engine::Touch;

// Builds and stores the listener without registering it. The bool from onTouchBegan tells the
// dispatcher whether this button claims the touch, so a hidden or missed button must answer false.
void Button::initSingleTouchListener() {
    auto listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Weak, and held for the call: the listener outlives nothing, but a delegate may drop the button.
    engine::WeakRef<Button> weak(this);
    listener->onTouchBegan = [weak](Touch* touch, engine::Event*) {
        RefPtr<Button> self(weak.get());
        return self && self->onTouchBegan(touch);
    };
    listener->onTouchMoved = [weak](Touch* touch, engine::Event*) {
        if (RefPtr<Button> self{weak.get()}) self->onTouchMoved(touch);
    };
    listener->onTouchEnded = [weak](Touch* touch, engine::Event*) {
        if (RefPtr<Button> self{weak.get()}) self->onTouchEnded(touch, TouchPhase::ENDED);
    };
    listener->onTouchCancelled = [weak](Touch* touch, engine::Event*) {
        if (RefPtr<Button> self{weak.get()}) self->onTouchEnded(touch, TouchPhase::CANCELLED);
    };
    _listener = listener;
}

void Button::initMultiTouchListener() {
    auto listener = engine::EventListenerTouchAllAtOnce::create();
    engine::WeakRef<Button> weak(this);
    listener->onTouchesBegan = [weak](const std::vector<Touch*>& touches, engine::Event*) {
        if (RefPtr<Button> self{weak.get()}) self->onTouchesBegan(touches);
    };
    listener->onTouchesMoved = [weak](const std::vector<Touch*>& touches, engine::Event*) {
        RefPtr<Button> self(weak.get());
        // While the button is shown, hears passes each move, whichever finger made it. Once
        // hidden, a move counts if it includes a finger listed in _downTouches.
        if (!self || !self->hears(touches)) return;
        self->callMulti(touches, TouchPhase::MOVED);
        self->onTouchEffect(TouchPhase::MOVED, false);
    };
    listener->onTouchesEnded = [weak](const std::vector<Touch*>& touches, engine::Event*) {
        if (RefPtr<Button> self{weak.get()}) self->onTouchesEnded(touches, TouchPhase::ENDED);
    };
    listener->onTouchesCancelled = [weak](const std::vector<Touch*>& touches, engine::Event*) {
        if (RefPtr<Button> self{weak.get()}) self->onTouchesEnded(touches, TouchPhase::CANCELLED);
    };
    _listener = listener;
}

bool Button::callSingle(Touch* touch, TouchPhase phase) {
    SingleTouchDelegate delegate = _singleDelegate;  // it may replace itself or remove the button
    // An unset delegate gives false, the same answer as one that refuses the touch, and that sends
    // onTouchBegan on to its passive path.
    return delegate && delegate(this, touch, phase);
}

void Button::callMulti(const std::vector<Touch*>& touches, TouchPhase phase) {
    MultiTouchDelegate delegate = _multiDelegate;
    if (delegate) delegate(this, touches, phase);
}

// --- single touch ---

bool Button::onTouchBegan(Touch* touch) {
    // _passive marks a press whose moves and end no longer go to the delegate, _handedOver one for
    // which the scroll view has been sent BEGAN. Both belong to a single press and are cleared
    // before the first early return.
    _passive = false;
    _handedOver = false;
    // Hidden controls (a hidden HUD, a covered panel) take nothing.
    if (!isShownInTree()) return false;
    ScrollViewProtocol* view = getScrollView();
    // A button partly scrolled out of its view takes no press on the part that lies outside the
    // view's box.
    if (view && !isIgnoringScrollView() && !view->isInsideView(touch)) return false;
    if (!isInsideBounds(touch)) return false;
    // The threshold test in onTouchMoved measures from this coordinate.
    if (view) _startCoordinate = axisCoordinate(touch);
    if (callSingle(touch, TouchPhase::BEGAN)) {
        onTouchEffect(TouchPhase::BEGAN, false);
        return true;
    }
    // The scroll view is asked for again because the delegate has just run and may have moved the
    // button elsewhere in the tree.
    if (isIgnoringScrollView() || !getScrollView()) return false;
    // Held only to hand on to the scroll view, should it become a drag.
    _passive = true;
    onTouchEffect(TouchPhase::BEGAN, true);
    return true;
}

// A move has at most one receiver: the scroll view once the press is handed over, or the delegate
// while the press is neither passive nor handed over. A passive press that stays within the
// threshold goes to neither.
void Button::onTouchMoved(Touch* touch) {
    const float coordinate = axisCoordinate(touch);
    ScrollViewProtocol* view = getScrollView();
    bool handled = false;
    if (view && !isIgnoringScrollView()) {
        if (_handedOver) {
            view->takeTouch(touch, TouchPhase::MOVED);
            handled = true;
        } else if (std::fabs(_startCoordinate - coordinate) > view->getScrollThreshold()) {
            // The view gets BEGAN with the touch as it is now, so its drag starts here and not
            // where the finger first went down. With a threshold of 5 and a start at 100, a
            // coordinate of 105 stays with the button and 106 is handed over.
            view->takeTouch(touch, TouchPhase::BEGAN);
            // Marking the press passive makes onTouchEnded send the end to the view, so ABANDONED
            // below is the last the delegate hears of it.
            _passive = true;
            _handedOver = true;
            handled = true;
            onTouchEffect(TouchPhase::CANCELLED, false);
            callSingle(touch, TouchPhase::ABANDONED);
        }
    }
    if (!_passive && !handled && _singleDelegate) {
        callSingle(touch, TouchPhase::MOVED);
        onTouchEffect(TouchPhase::MOVED, false);
    }
}

// The flags are copied and cleared before anything is called, so the press is already over if the
// view or the delegate sets off something new.
void Button::onTouchEnded(Touch* touch, TouchPhase phase) {
    const bool passive = _passive;
    const bool handedOver = _handedOver;
    _passive = false;
    _handedOver = false;
    if (passive) {
        ScrollViewProtocol* view = getScrollView();
        // The view had its BEGAN in onTouchMoved, so only the closing phase is due. If the button
        // has left its scroll view meanwhile, the end goes to nobody.
        if (view && handedOver) {
            view->takeTouch(touch, phase);
        } else if (view && !isIgnoringScrollView()) {
            // A tap the view never saw begin: it gets the whole of it, never an end alone.
            view->takeTouch(touch, TouchPhase::BEGAN);
            view->takeTouch(touch, phase);
        }
        return;
    }
    if (_singleDelegate) {
        callSingle(touch, phase);
        onTouchEffect(phase, false);
    }
}

// --- multi-touch ---

bool Button::hears(const std::vector<Touch*>& touches) const {
    if (isShownInTree()) return true;
    // Hidden: only the touches that began while it was shown, so none is left half-pressed.
    return std::any_of(touches.begin(), touches.end(), [this](Touch* t) {
        return std::find(_downTouches.begin(), _downTouches.end(), t->getId()) != _downTouches.end();
    });
}

void Button::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (!isShownInTree()) return;
    if (!_acceptingAllTouches) {
        // One finger inside the bounds is enough, and the first one found becomes the finger
        // onTouchesEnded waits for. With id 4 outside and id 7 inside, 7 is tracked, yet the
        // delegate gets both.
        auto inside = std::find_if(touches.begin(), touches.end(), [this](Touch* t) { return isInsideBounds(t); });
        if (inside == touches.end()) return;
        _trackedTouchId = (*inside)->getId();
        _tracking = true;
    }
    // The whole batch is remembered, fingers outside the bounds included, and each id once. hears
    // needs these ids to let the matching ends through after the button is hidden.
    for (Touch* t : touches)
        if (std::find(_downTouches.begin(), _downTouches.end(), t->getId()) == _downTouches.end())
            _downTouches.push_back(t->getId());
    callMulti(touches, TouchPhase::BEGAN);
    onTouchEffect(TouchPhase::BEGAN, false);
}

void Button::onTouchesEnded(const std::vector<Touch*>& touches, TouchPhase phase) {
    // Asked before the ids are erased: for a hidden button hears looks them up in _downTouches and
    // would no longer find them.
    const bool heard = hears(touches);
    for (Touch* t : touches)
        _downTouches.erase(std::remove(_downTouches.begin(), _downTouches.end(), t->getId()), _downTouches.end());
    if (!heard) return;
    if (!_acceptingAllTouches) {
        const int id = _trackedTouchId;
        const bool followed =
            _tracking && std::any_of(touches.begin(), touches.end(), [id](Touch* t) { return t->getId() == id; });
        // With id 7 tracked, lifting 4 alone tells the delegate nothing, while lifting 4 and 7
        // together passes both on.
        if (!followed) return;
        _tracking = false;
    }
    callMulti(touches, phase);
    onTouchEffect(phase, false);
}

}  // namespace Lirana
