#include "mirel/shadows/blur.hpp"

#include "mirel/shadows/shadow_sprite.hpp"

namespace Mirel::Shadow {

using engine::RefPtr;

RefPtr<Blur> Blur::create(float duration, float from, float to) { return RefPtr<Blur>(new Blur(duration, from, to)); }

RefPtr<engine::Action> Blur::clone() const { return create(_duration, _from, _to); }

RefPtr<engine::Action> Blur::reverse() const { return create(_duration, _to, _from); }

void Blur::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<ShadowSprite*>(target);
    if (!sprite) return;
    // Each start reads the sprite afresh, so a clone or a repeat starts where the sprite is then.
    _start = _from < 0 ? sprite->getBlurRadius() : _from;
    _delta = _to - _start;
    sprite->setBlurRadius(_start);
}

void Blur::update(float t) {
    if (auto* sprite = dynamic_cast<ShadowSprite*>(_target)) sprite->setBlurRadius(_start + t * _delta);
}

}  // namespace Mirel::Shadow
