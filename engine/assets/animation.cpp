/*
 * Builds animations from sprite frames and keeps them by name in a lazily created, process-wide
 * cache. Delays are cleaned as frames come in, so the total that durations and frame start times
 * are derived from stays free of negative and NaN terms.
 */
#include "engine/assets/animation.hpp"

#include <cmath>
#include <memory>

namespace engine {

RefPtr<Animation> Animation::create() { return RefPtr<Animation>(new Animation()); }

RefPtr<Animation> Animation::createWithSpriteFrames(const std::vector<RefPtr<SpriteFrame>>& frames, float delayPerUnit,
                                                    unsigned loops) {
    RefPtr<Animation> a(new Animation());
    for (const auto& f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(std::isfinite(delayPerUnit) ? delayPerUnit : 0);
    a->_loops = loops;
    return a;
}

void Animation::addSpriteFrame(const RefPtr<SpriteFrame>& frame, float delayUnits) {
    if (!frame) return;
    // A frame with an unusable delay stays in the list with no time of its own; only null frames
    // are dropped.
    if (!std::isfinite(delayUnits) || delayUnits < 0) delayUnits = 0;
    _frames.push_back({frame, delayUnits});
}

float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (const auto& f : _frames) total += f.delayUnits;
    return total;
}

static std::unique_ptr<AnimationCache> instance;

AnimationCache& AnimationCache::getInstance() {
    if (!instance) instance.reset(new AnimationCache());
    return *instance;
}

// References from getInstance dangle after this; the next getInstance starts an empty cache.
void AnimationCache::freeInstance() { instance.reset(); }

void AnimationCache::addAnimation(const RefPtr<Animation>& animation, const std::string& name) {
    // An animation already stored under the name is replaced; a null one leaves it in place.
    if (animation) _animations[name] = animation;
}

RefPtr<Animation> AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

}  // namespace engine
