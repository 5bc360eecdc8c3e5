#include "engine/actions/animate.hpp"

#include <cmath>

#include "engine/scene/sprite.hpp"

namespace engine {

RefPtr<Animate> Animate::create(const RefPtr<Animation>& animation) {
    if (!animation || animation->getFrames().empty()) return nullptr;
    float duration = animation->getDuration() * static_cast<float>(animation->getLoops() ? animation->getLoops() : 1);
    return RefPtr<Animate>(new Animate(animation, duration));
}

Animate::Animate(const RefPtr<Animation>& animation, float duration)
    : ActionInterval(duration), _animation(animation) {}

RefPtr<Action> Animate::clone() const { return create(_animation); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _shown = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    _original = sprite && _animation->getRestoreOriginalFrame() ? sprite->getSpriteFrame() : nullptr;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite) return;
    const auto& frames = _animation->getFrames();
    unsigned loops = _animation->getLoops() ? _animation->getLoops() : 1;
    float total = _animation->getTotalDelayUnits();
    // Progress within the current loop, in delay units.
    float loopT = t * static_cast<float>(loops);
    float within = loopT - std::floor(loopT);
    if (t >= 1.0f) within = 1.0f;
    float units = within * total;
    int index = static_cast<int>(frames.size()) - 1;
    float start = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (units < start + frames[i].delayUnits) {
            index = static_cast<int>(i);
            break;
        }
        start += frames[i].delayUnits;
    }
    if (index != _shown) {
        _shown = index;
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)].frame);
    }
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(_target); sprite && _original) sprite->setSpriteFrame(_original);
    ActionInterval::stop();
}

}  // namespace engine
