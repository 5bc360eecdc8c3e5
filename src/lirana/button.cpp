/*
 * Creates buttons, switches their touch listener on and off, tests points against their bounds and
 * plays the pop-out effect. The factories lead through make to init, which stores the delegates
 * and has setMultitouch build a listener of the right kind; setTouchEnabled then registers it with
 * the dispatcher. Changing the kind discards the listener and leaves touch off, whereas disabling
 * touch keeps the listener for later use. The pop-out is a hidden child sprite with the same
 * frame, which onTouchEffect shows and scales.
 */
#include "lirana/button.hpp"

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/touch.hpp"
#include "lirana/frame_lookup.hpp"

namespace Lirana {

using engine::RefPtr;
using engine::SpriteFrame;

// --- creation ---

template <typename Delegate>
RefPtr<Button> Button::make(const RefPtr<SpriteFrame>& frame, Delegate delegate, bool popout) {
    RefPtr<Button> button(new Button());
    bool ok;
    // The delegate's type picks the slot and the mode at compile time; the other slot stays empty.
    if constexpr (std::is_same_v<Delegate, SingleTouchDelegate>) {
        ok = button->init(frame, std::move(delegate), nullptr, false, popout);
    } else {
        ok = button->init(frame, nullptr, std::move(delegate), true, popout);
    }
    return ok ? button : nullptr;
}

RefPtr<Button> Button::create(SingleTouchDelegate delegate, bool popout) {
    return make(nullptr, std::move(delegate), popout);
}

RefPtr<Button> Button::create(MultiTouchDelegate delegate, bool popout) {
    return make(nullptr, std::move(delegate), popout);
}

RefPtr<Button> Button::createWithSpriteFrame(const RefPtr<SpriteFrame>& frame, SingleTouchDelegate delegate,
                                             bool popout) {
    // A null frame is refused here, while make accepts one for a frameless button. The file and
    // name variants rely on this to return null when their lookup finds nothing.
    return frame ? make(frame, std::move(delegate), popout) : nullptr;
}

RefPtr<Button> Button::createWithSpriteFrame(const RefPtr<SpriteFrame>& frame, MultiTouchDelegate delegate,
                                             bool popout) {
    return frame ? make(frame, std::move(delegate), popout) : nullptr;
}

RefPtr<Button> Button::createWithFile(const std::string& file, SingleTouchDelegate delegate, bool popout) {
    return createWithSpriteFrame(FrameLookup::fromFile(file), std::move(delegate), popout);
}

RefPtr<Button> Button::createWithFile(const std::string& file, MultiTouchDelegate delegate, bool popout) {
    return createWithSpriteFrame(FrameLookup::fromFile(file), std::move(delegate), popout);
}

RefPtr<Button> Button::createWithSpriteFrameName(const std::string& name, SingleTouchDelegate delegate, bool popout) {
    return createWithSpriteFrame(FrameLookup::fromName(name), std::move(delegate), popout);
}

RefPtr<Button> Button::createWithSpriteFrameName(const std::string& name, MultiTouchDelegate delegate, bool popout) {
    return createWithSpriteFrame(FrameLookup::fromName(name), std::move(delegate), popout);
}

Button::SingleTouchDelegate Button::createSimpleDelegate(std::function<void()> callback) {
    return [callback = std::move(callback)](Button* button, engine::Touch* touch, TouchPhase phase) {
        // The bounds are tested only on the lift, so a finger may slide out and back in and still
        // press.
        if (phase == TouchPhase::ENDED && callback && button->isInsideBounds(touch)) {
            std::function<void()> copy = callback;  // the call may drop this delegate
            copy();
        }
        return true;
    };
}

bool Button::init(const RefPtr<SpriteFrame>& frame, SingleTouchDelegate single, MultiTouchDelegate multi,
                  bool multitouch, bool popout) {
    if (frame ? !initWithSpriteFrame(frame) : !Sprite::init()) return false;
    // Stored directly, since the unforced multi-touch setter would ignore its delegate while the
    // button is still marked single-touch.
    storeDelegates(std::move(single), std::move(multi));
    _multitouch = multitouch;
    // Without this, a second init with the same mode would make setMultitouch return early and
    // keep the old listener and its touch state.
    dropListener();
    setMultitouch(multitouch);
    setPopout(popout);
    return true;
}

Button::~Button() { dropListener(); }

void Button::storeDelegates(SingleTouchDelegate single, MultiTouchDelegate multi) {
    _singleDelegate = std::move(single);
    _multiDelegate = std::move(multi);
}

// --- settings ---

void Button::setSingleTouchDelegate(SingleTouchDelegate delegate, bool force) {
    if (_multitouch && !force) return;
    _singleDelegate = std::move(delegate);
    // Reached only when forced. The switch discards the listener, so touch has to be enabled
    // again; on a button already single-touch the swap leaves touch as it was.
    if (_multitouch) setMultitouch(false);
}

void Button::setMultiTouchDelegate(MultiTouchDelegate delegate, bool force) {
    if (!_multitouch && !force) return;
    _multiDelegate = std::move(delegate);
    if (!_multitouch) setMultitouch(true);
}

void Button::setMultitouch(bool multitouch) {
    // Asking for the current mode keeps the listener and its enabled state. A missing listener is
    // built even if the mode matches, as happens during init.
    if (multitouch == _multitouch && _listener) return;
    dropListener();
    _multitouch = multitouch;
    if (multitouch) {
        initMultiTouchListener();
    } else {
        initSingleTouchListener();
    }
}

void Button::setTouchEnabled(bool enabled) {
    // Keeps a repeated enable from registering the same listener twice.
    if (enabled == _touchEnabled && _listener) return;
    _touchEnabled = enabled;
    if (!_listener) _multitouch ? initMultiTouchListener() : initSingleTouchListener();
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    if (enabled) {
        events->addEventListenerWithSceneGraphPriority(_listener, this);
    } else {
        events->removeEventListener(_listener.get());
        // Fingers down now will end unheard: none of their ids may match a later finger.
        _tracking = false;
        _downTouches.clear();
    }
}

void Button::dropListener() {
    _touchEnabled = false;
    _tracking = false;
    _downTouches.clear();
    if (!_listener) return;
    // A button can outlive the director, so each step to the dispatcher is checked.
    if (_listener->isRegistered())
        if (engine::Director* director = engine::Director::peekInstance())
            if (engine::EventDispatcher* events = director->getEventDispatcher())
                events->removeEventListener(_listener.get());
    _listener = nullptr;
}

// Button does not override onEnter, so one that is put back into a scene stays deaf until touch is
// enabled again.
void Button::onExit() {
    Sprite::onExit();
    setTouchEnabled(false);
}

// Does nothing more if onExit has already turned touch off, since the listener object is kept.
void Button::cleanup() {
    Sprite::cleanup();
    setTouchEnabled(false);
}

// --- geometry ---

bool Button::isInsideBounds(engine::Touch* touch) const { return isInsideBounds(this, touch); }

bool Button::isInsideBounds(float x, float y) const { return isInsideBounds(this, x, y); }

bool Button::isInsideBounds(const engine::Node* node, engine::Touch* touch) {
    if (!touch) return false;
    const engine::Vec2 at = touch->getLocation();
    return isInsideBounds(node, at.x, at.y);
}

bool Button::isInsideBounds(const engine::Node* node, float x, float y) {
    if (!node || !node->getParent()) return false;
    // The bounding box is in the parent's coordinates, so the point is converted to those and not
    // to the node's own. With an unscaled, unrotated parent whose origin is at (100, 50), a touch
    // at (130, 70) is tested as (30, 20).
    const engine::Vec2 local = node->getParent()->convertToNodeSpace(engine::Vec2(x, y));
    return node->getBoundingBox().containsPoint(local);
}

bool Button::isShownInTree() const {
    // Each node's flag covers only itself, so one hidden ancestor is enough to hide the button.
    for (const engine::Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The position along the scroll axis: x for a horizontal view, y otherwise, and 0 outside a scroll
// view.
float Button::axisCoordinate(engine::Touch* touch) const {
    ScrollViewProtocol* view = getScrollView();
    if (!view) return 0;
    const engine::Vec2 at = touch->getLocation();
    return view->getOrientation() == ScrollViewProtocol::HORIZONTAL ? at.x : at.y;
}

// --- pictures and the pop-out effect ---

void Button::replaceSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    // The overlay goes even when the frame is null; the picture and the pop-out flag then stay as
    // they are.
    removePopoutOverlay();
    if (!frame) return;
    setSpriteFrame(frame);
    // Rebuilds the overlay and works out the scale again, as the new frame may have another width.
    if (_popout) setPopout(true);
}

void Button::removePopoutOverlay() {
    if (!_popoutOverlay) return;
    _popoutOverlay->removeFromParent();
    _popoutOverlay = nullptr;
}

void Button::setPopout(bool popout) {
    _popout = popout;
    removePopoutOverlay();
    // Reset first, so the early returns below leave a scale of 1 and no overlay, and onTouchEffect
    // then does nothing.
    _popoutScale = 1.0f;
    if (!popout) return;
    // A frameless button has nothing to enlarge (and a zero width to divide by).
    const engine::Size size = getContentSize();
    if (!getTexture() || size.width <= 0) return;
    _popoutOverlay = engine::Sprite::createWithSpriteFrame(getSpriteFrame());
    if (!_popoutOverlay) return;
    _popoutOverlay->setPosition(size.width / 2, size.height / 2);
    _popoutOverlay->setVisible(false);
    addChild(_popoutOverlay);
    // Enlarges by 4 units of width in total: a button 40 wide gets 44 / 40 = 1.1, and the same
    // factor applies to its height.
    _popoutScale = (size.width + 4) / size.width;
}

// Press and release run under separate tags, and starting one stops the other, so two scalings
// never compete for the overlay. A repeated phase is ignored while its action is still running;
// moves have no effect.
void Button::onTouchEffect(TouchPhase phase, bool passive) {
    engine::Sprite* overlay = _popoutOverlay.get();
    if (!_popout || !overlay) return;
    const float step = POPOUT_STEP_SECONDS;
    if (phase == TouchPhase::BEGAN) {
        if (overlay->getActionByTag(POPOUT_PRESS_TAG)) return;
        overlay->stopAllActionsByTag(POPOUT_RELEASE_TAG);
        RefPtr<engine::Action> effect;
        if (passive) {
            effect = engine::Sequence::create(engine::Show::create(), engine::ScaleTo::create(step, _popoutScale),
                                              engine::ScaleTo::create(step, 1.0f), engine::Hide::create());
            // The passive effect grows, shrinks and hides by itself in 0.2 seconds. Under the
            // release tag, a lift during that time finds it running and leaves it to finish.
            effect->setTag(POPOUT_RELEASE_TAG);
        } else {
            // Has no hiding step: the overlay stays enlarged until the touch ends or is cancelled.
            effect = engine::Sequence::create(engine::Show::create(), engine::ScaleTo::create(step, _popoutScale));
            effect->setTag(POPOUT_PRESS_TAG);
        }
        overlay->runAction(effect);
    } else if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) {
        if (overlay->getActionByTag(POPOUT_RELEASE_TAG)) return;
        overlay->stopAllActionsByTag(POPOUT_PRESS_TAG);
        // Scaling starts from the current size, so a quick tap that interrupts the growth shrinks
        // from there without a jump. Hiding comes last, once the overlay matches the button again.
        auto release = engine::Sequence::create(engine::ScaleTo::create(step, 1.0f), engine::Hide::create());
        release->setTag(POPOUT_RELEASE_TAG);
        overlay->runAction(release);
    }
}

}  // namespace Lirana
