/*
 * Steps a sprite through an animation's frames as progress runs from 0 to 1. Starting remembers
 * the sprite's current frame if the animation wants it back, each update works out loop and frame
 * from the progress alone, and stopping puts the remembered frame back. The sprite is touched only
 * when the frame or the loop changes.
 */
#include "engine/actions/action_animate.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/sprite.hpp"

namespace engine {

RefPtr<Animate> Animate::create(const RefPtr<Animation>& animation) {
    if (!animation) return nullptr;
    return RefPtr<Animate>(new Animate(animation));
}

// _animation is declared before _loops, so the loop count is read from the member already moved
// in. A count of 0 plays once.
Animate::Animate(RefPtr<Animation> animation)
    : ActionInterval(0), _animation(std::move(animation)), _loops(std::max(1u, _animation->getLoops())) {
    setDuration(static_cast<float>(static_cast<double>(_animation->getDuration()) * _loops));
}

RefPtr<Action> Animate::reverse() const {
    auto backwards = Animation::create();
    const auto& frames = _animation->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) backwards->addSpriteFrame(it->frame, it->delayUnits);
    backwards->setDelayPerUnit(_animation->getDelayPerUnit());
    backwards->setLoops(_animation->getLoops());
    backwards->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(backwards);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* sprite = dynamic_cast<Sprite*>(target);
    _originalFrame = sprite && _animation->getRestoreOriginalFrame() ? sprite->getSpriteFrame() : nullptr;
    _shown = -1;
    _loop = 0;
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    const auto& frames = _animation->getFrames();
    if (!sprite || frames.empty()) return;
    // Which loop, and how far into it.
    double along = std::clamp(static_cast<double>(t), 0.0, 1.0) * _loops;
    // With 2 loops, progress 0.75 gives 1.5: loop 1, half way in. Progress 1 gives 2, which min()
    // pulls back to the last loop.
    unsigned loop = std::min(_loops - 1, static_cast<unsigned>(along));
    double inLoop = t >= 1 ? 1.0 : along - loop;
    if (loop != _loop) {
        _loop = loop;
        _shown = -1;
    }
    // The last frame whose start has been reached.
    const double total = _animation->getTotalDelayUnits();
    const double reached = inLoop * total;
    int index = 0;
    double start = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        // Delays of 1, 2 and 1 units at half a loop reach 2; the starts are 0, 1 and 3, so frame 1
        // shows.
        if (start > reached + 1e-9) break;
        index = static_cast<int>(k);
        start += frames[k].delayUnits;
    }
    if (t >= 1) index = static_cast<int>(frames.size()) - 1;
    if (index != _shown) {
        _shown = index;
        sprite->setSpriteFrame(frames[static_cast<size_t>(index)].frame);
    }
}

void Animate::stop() {
    // Restoring needs _target, so it comes before the base stop() clears it.
    if (_originalFrame) {
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_originalFrame);
        _originalFrame = nullptr;
    }
    ActionInterval::stop();
}

}  // namespace engine
