/*
 * Keeps an on/off state and the frame that shows it, and flips both when a touch is lifted inside
 * the button. The two delegates made in init lead to onPressed, which toggles through setOn and
 * then calls the callback. A call to setOn from outside changes state and picture silently, so the
 * callback may itself call it without starting a loop.
 */
#include "lirana/toggle_button.hpp"

#include <algorithm>

#include "lirana/frame_lookup.hpp"

namespace Lirana {

using engine::RefPtr;
using engine::SpriteFrame;

RefPtr<ToggleButton> ToggleButton::createWithSpriteFrame(const RefPtr<SpriteFrame>& on, const RefPtr<SpriteFrame>& off,
                                                         ToggleCallback callback, bool multitouch) {
    RefPtr<ToggleButton> button(new ToggleButton());
    return button->init(on, off, std::move(callback), multitouch) ? button : nullptr;
}

RefPtr<ToggleButton> ToggleButton::createWithFile(const std::string& on, const std::string& off,
                                                  ToggleCallback callback, bool multitouch) {
    RefPtr<SpriteFrame> onFrame = FrameLookup::fromFile(on);
    // A missing on picture skips the second lookup; the null frames then make init refuse.
    RefPtr<SpriteFrame> offFrame = onFrame ? FrameLookup::fromFile(off) : nullptr;
    return createWithSpriteFrame(onFrame, offFrame, std::move(callback), multitouch);
}

RefPtr<ToggleButton> ToggleButton::createWithSpriteFrameName(const std::string& on, const std::string& off,
                                                             ToggleCallback callback, bool multitouch) {
    RefPtr<SpriteFrame> onFrame = FrameLookup::fromName(on);
    RefPtr<SpriteFrame> offFrame = onFrame ? FrameLookup::fromName(off) : nullptr;
    return createWithSpriteFrame(onFrame, offFrame, std::move(callback), multitouch);
}

bool ToggleButton::init(const RefPtr<SpriteFrame>& on, const RefPtr<SpriteFrame>& off, ToggleCallback callback,
                        bool multitouch) {
    if (!on || !off) return false;
    _onFrame = on;
    _offFrame = off;
    _callback = std::move(callback);
    // Matches the off frame given to the base below. setOn skips equal states, so a mismatch here
    // would leave the wrong picture showing.
    _on = false;
    engine::WeakRef<ToggleButton> weak(this);
    // Both modes get their delegate, so a later change of mode still toggles. Only a lifted touch
    // toggles: a cancelled one was no press.
    SingleTouchDelegate single = [weak](Button*, engine::Touch* touch, TouchPhase phase) {
        ToggleButton* self = weak.get();
        if (self && phase == TouchPhase::ENDED && self->isInsideBounds(touch)) self->onPressed();
        return true;
    };
    MultiTouchDelegate multi = [weak](Button*, const std::vector<engine::Touch*>& touches, TouchPhase phase) {
        ToggleButton* self = weak.get();
        if (!self || phase != TouchPhase::ENDED) return;
        // Several fingers lifted together toggle once, not once each; one of them inside the
        // bounds is enough.
        if (std::any_of(touches.begin(), touches.end(), [self](engine::Touch* t) { return self->isInsideBounds(t); }))
            self->onPressed();
    };
    if (!Button::init(off, single, multi, multitouch, false)) return false;
    return true;
}

void ToggleButton::setOn(bool on) {
    if (on == _on) return;
    _on = on;
    // The frame is set directly because replaceSpriteFrame does nothing in this class.
    setSpriteFrame(on ? _onFrame : _offFrame);
}

void ToggleButton::onPressed() {
    RefPtr<ToggleButton> hold(this);  // the callback may remove the button
    toggle();
    // The copy keeps the function alive while it runs, and _on is read after the toggle, so the
    // callback gets the new state.
    ToggleCallback callback = _callback;
    if (callback) callback(this, _on);
}

}  // namespace Lirana
