#include "engine/actions/animate.hpp"

#include <cmath>

#include "engine/scene/sprite.hpp"

namespace engine {

RefPtr<Animate> Animate::create(const RefPtr<Animation>& animation) {
    if (!animation) return nullptr;
    return RefPtr<Animate>(new Animate(animation, animation->getLoops() > 0 ? animation->getLoops() : 1));
}

Animate::Animate(const RefPtr<Animation>& animation, unsigned loops)
    : ActionInterval(animation->getDuration() * static_cast<float>(loops)), _animation(animation), _loops(loops) {}

RefPtr<Action> Animate::reverse() const {
    auto reversed = Animation::create();
    const auto& frames = _animation->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) reversed->addSpriteFrame(it->frame, it->delayUnits);
    reversed->setDelayPerUnit(_animation->getDelayPerUnit());
    reversed->setLoops(_animation->getLoops());
    reversed->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(reversed);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _shown = -1;
    auto* sprite = dynamic_cast<Sprite*>(target);
    _originalFrame = sprite && _animation->getRestoreOriginalFrame() ? sprite->getSpriteFrame() : nullptr;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const auto& frames = _animation->getFrames();
    const float units = _animation->getTotalDelayUnits();
    if (!sprite || frames.empty()) return;
    int index = static_cast<int>(frames.size()) - 1;
    if (t < 1 && units > 0) {
        // Where in the current loop, in delay units.
        float position = std::fmod(std::max(0.0f, t) * static_cast<float>(_loops), 1.0f) * units;
        float end = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            end += frames[i].delayUnits;
            if (position < end) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    if (index != _shown && frames[static_cast<size_t>(index)].frame) {
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)].frame);
        _shown = index;
    }
}

void Animate::stop() {
    if (auto* sprite = dynamic_cast<Sprite*>(_target); sprite && _originalFrame) sprite->setSpriteFrame(_originalFrame);
    _originalFrame = nullptr;
    ActionInterval::stop();
}

}  // namespace engine
