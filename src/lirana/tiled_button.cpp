/*
 * Builds buttons that swap between two frames as touches begin and end. The create methods resolve
 * their pictures and meet in make, which picks the touch mode from the delegate's type and runs
 * init. From then on onTouchEffect does the swapping: the pressed frame goes on at the start of a
 * touch and the normal one comes back when it ends, is cancelled or, for a passive touch, when a
 * tagged timer runs out. _normal is the frame every return leads to, so replacing the picture must
 * update it as well.
 */
#include "lirana/tiled_button.hpp"

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "lirana/frame_lookup.hpp"

namespace Lirana {

using engine::RefPtr;
using engine::SpriteFrame;

namespace {

// An empty name is no pressed picture; a name that is missing is.
bool optionalFrame(const std::string& name, RefPtr<SpriteFrame> (*lookup)(const std::string&),
                   RefPtr<SpriteFrame>& out) {
    // out stays null here, and onTouchEffect then leaves the picture unchanged on a press.
    if (name.empty()) return true;
    out = lookup(name);
    return static_cast<bool>(out);
}

}  // namespace

// Delegate is one of the two delegate types. The choice is made at compile time because each
// delegate fits only its own parameter of init; the other one gets null, and the last argument
// turns multitouch on or off to match.
template <typename Delegate>
RefPtr<TiledButton> TiledButton::make(const RefPtr<SpriteFrame>& normal, const RefPtr<SpriteFrame>& pressed,
                                      Delegate delegate) {
    if (!normal) return nullptr;
    RefPtr<TiledButton> button(new TiledButton());
    bool ok;
    if constexpr (std::is_same_v<Delegate, SingleTouchDelegate>) {
        ok = button->init(normal, pressed, std::move(delegate), nullptr, false);
    } else {
        ok = button->init(normal, pressed, nullptr, std::move(delegate), true);
    }
    return ok ? button : nullptr;
}

RefPtr<TiledButton> TiledButton::createWithSpriteFrame(const RefPtr<SpriteFrame>& normal,
                                                       const RefPtr<SpriteFrame>& pressed,
                                                       SingleTouchDelegate delegate) {
    return make(normal, pressed, std::move(delegate));
}

RefPtr<TiledButton> TiledButton::createWithSpriteFrame(const RefPtr<SpriteFrame>& normal,
                                                       const RefPtr<SpriteFrame>& pressed,
                                                       MultiTouchDelegate delegate) {
    return make(normal, pressed, std::move(delegate));
}

RefPtr<TiledButton> TiledButton::createWithFile(const std::string& normal, const std::string& pressed,
                                                SingleTouchDelegate delegate) {
    RefPtr<SpriteFrame> down;
    RefPtr<SpriteFrame> up = FrameLookup::fromFile(normal);
    // The normal picture is tested first, so when it is missing the pressed one is not looked up
    // at all.
    if (!up || !optionalFrame(pressed, &FrameLookup::fromFile, down)) return nullptr;
    return make(up, down, std::move(delegate));
}

RefPtr<TiledButton> TiledButton::createWithFile(const std::string& normal, const std::string& pressed,
                                                MultiTouchDelegate delegate) {
    RefPtr<SpriteFrame> down;
    RefPtr<SpriteFrame> up = FrameLookup::fromFile(normal);
    if (!up || !optionalFrame(pressed, &FrameLookup::fromFile, down)) return nullptr;
    return make(up, down, std::move(delegate));
}

RefPtr<TiledButton> TiledButton::createWithSpriteFrameName(const std::string& normal, const std::string& pressed,
                                                           SingleTouchDelegate delegate) {
    RefPtr<SpriteFrame> down;
    RefPtr<SpriteFrame> up = FrameLookup::fromName(normal);
    if (!up || !optionalFrame(pressed, &FrameLookup::fromName, down)) return nullptr;
    return make(up, down, std::move(delegate));
}

RefPtr<TiledButton> TiledButton::createWithSpriteFrameName(const std::string& normal, const std::string& pressed,
                                                           MultiTouchDelegate delegate) {
    RefPtr<SpriteFrame> down;
    RefPtr<SpriteFrame> up = FrameLookup::fromName(normal);
    if (!up || !optionalFrame(pressed, &FrameLookup::fromName, down)) return nullptr;
    return make(up, down, std::move(delegate));
}

bool TiledButton::init(const RefPtr<SpriteFrame>& normal, const RefPtr<SpriteFrame>& pressed,
                       SingleTouchDelegate single, MultiTouchDelegate multi, bool multitouch) {
    // Both frames are kept here because the base is given only the normal one, as the picture to
    // start with.
    _normal = normal;
    _pressed = pressed;
    return Button::init(normal, std::move(single), std::move(multi), multitouch, false);
}

void TiledButton::replaceSpriteFrame(const RefPtr<SpriteFrame>& frame) {
    Button::replaceSpriteFrame(frame);
    // A null frame does not overwrite _normal, so there is still a picture to return to. With a
    // new frame, the end of a running press shows the new picture and not the one it started from.
    if (frame) _normal = frame;
}

void TiledButton::showNormal() {
    // Uses setSpriteFrame and not replaceSpriteFrame, since showing a frame must not change which
    // one counts as normal.
    if (_normal) setSpriteFrame(_normal);
}

void TiledButton::onTouchEffect(TouchPhase phase, bool passive) {
    if (phase == TouchPhase::BEGAN) {
        if (_pressed) setSpriteFrame(_pressed);
        // A timer left from an earlier passive touch would end this press too soon: with passive
        // touches at 0 and 0.1 seconds, the picture would revert at 0.25 instead of 0.35.
        stopAllActionsByTag(REVERT_TAG);
        // An active press has no timer; its frame stays until the touch ends or is cancelled.
        if (!passive) return;
        // The callback holds the button weakly, so the waiting action does not keep it alive.
        engine::WeakRef<TiledButton> weak(this);
        auto revert =
            engine::Sequence::create(engine::DelayTime::create(PASSIVE_PRESS_SECONDS), engine::CallFunc::create([weak] {
                                         if (TiledButton* self = weak.get()) self->showNormal();
                                     }));
        // The tag lets both stop calls find this action without touching others that run on the
        // button.
        revert->setTag(REVERT_TAG);
        runAction(revert);
    } else if (phase == TouchPhase::ENDED || phase == TouchPhase::CANCELLED) {
        // The timer is stopped first, as the normal frame is shown right away and a late revert
        // has nothing left to do.
        stopAllActionsByTag(REVERT_TAG);
        showNormal();
    }
}

}  // namespace Lirana
