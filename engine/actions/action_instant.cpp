/*
 * Carries out the one-step actions: each update ignores its progress argument and makes its whole
 * change at once. Those that act on a node test the target first, so without one they do nothing.
 * The factories wrap a new object in a RefPtr straight away, which gives it an owner from the
 * start.
 */
#include "engine/actions/action_instant.hpp"

#include "engine/scene/node.hpp"
#include "engine/scene/sprite.hpp"

namespace engine {

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) { return RefPtr<CallFunc>(new CallFunc(std::move(fn))); }
void CallFunc::update(float) {
    // A copy: the callback may stop this action and so release the stored function.
    if (auto fn = _fn) fn();
}

RefPtr<Place> Place::create(const Vec2& p) { return RefPtr<Place>(new Place(p)); }
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

RefPtr<Show> Show::create() { return RefPtr<Show>(new Show()); }
// Defined here because the header declares Hide only after Show.
RefPtr<Action> Show::reverse() const { return Hide::create(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

RefPtr<Hide> Hide::create() { return RefPtr<Hide>(new Hide()); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

RefPtr<ToggleVisibility> ToggleVisibility::create() { return RefPtr<ToggleVisibility>(new ToggleVisibility()); }
void ToggleVisibility::update(float) {
    if (_target) _target->setVisible(!_target->isVisible());
}

RefPtr<FlipX> FlipX::create(bool flipped) { return RefPtr<FlipX>(new FlipX(flipped)); }
void FlipX::update(float) {
    // The cast yields null both for a missing target and for a node that is not a Sprite, so one
    // test covers the two cases.
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedX(_flipped);
}

RefPtr<FlipY> FlipY::create(bool flipped) { return RefPtr<FlipY>(new FlipY(flipped)); }
void FlipY::update(float) {
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedY(_flipped);
}

RefPtr<RemoveSelf> RemoveSelf::create() { return RefPtr<RemoveSelf>(new RemoveSelf()); }
void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(true);
}

}  // namespace engine
