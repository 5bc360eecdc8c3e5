/*
 * Maps the progress of an interval action to one of an animation's frames and puts that frame on a
 * sprite. The constructor turns the frame delays into start fractions of one cycle; update reduces
 * its time to a position within a cycle and looks that up. startWithTarget has to run first, as it
 * finds the sprite, and stop lets go of it again.
 */
#include "engine/actions/animate.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/sprite.hpp"

namespace engine {

RefPtr<Animate> Animate::create(const RefPtr<Animation>& animation) {
    if (!animation || animation->getFrames().empty()) return nullptr;
    return RefPtr<Animate>(new Animate(animation));
}

// A loop count of 0 plays once. The duration and start fractions are taken here a single time
// while the animation stays shared, so it should be complete before the action is made.
Animate::Animate(const RefPtr<Animation>& animation)
    : ActionInterval(animation->getDuration() * static_cast<float>(std::max(1u, animation->getLoops()))),
      _animation(animation) {
    float total = animation->getTotalDelayUnits();
    float units = 0;
    // Delays of 1, 2 and 1 units give start fractions 0, 0.25 and 0.75.
    for (const AnimationFrame& frame : animation->getFrames()) {
        // Without any delay all frames share time zero; the last one then stays.
        _splitTimes.push_back(total > 0 ? units / total : 0.0f);
        units += std::max(0.0f, frame.delayUnits);
    }
}

RefPtr<Action> Animate::clone() const {
    RefPtr<Animate> copy = create(_animation);
    copy->setStartTime(_startTime);
    return copy;
}

RefPtr<Action> Animate::reverse() const {
    RefPtr<Animation> backwards = Animation::create();
    const auto& frames = _animation->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) backwards->addSpriteFrame(it->frame, it->delayUnits);
    backwards->setDelayPerUnit(_animation->getDelayPerUnit());
    backwards->setLoops(_animation->getLoops());
    backwards->setRestoreOriginalFrame(_animation->getRestoreOriginalFrame());
    return create(backwards);
}

void Animate::setStartTime(float seconds) {
    float cycle = _animation->getDuration();
    if (!std::isfinite(seconds) || cycle <= 0) seconds = 0;
    // The second fmod brings negative times into range: with a cycle of 2 s, -0.5 becomes 1.5.
    _startTime = cycle > 0 ? std::fmod(std::fmod(seconds, cycle) + cycle, cycle) : 0;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _sprite = dynamic_cast<Sprite*>(target);
    // -1 matches no index, so the first update gets past its unchanged-frame test.
    _currentFrame = -1;
    _originalFrame = _sprite && _animation->getRestoreOriginalFrame() ? _sprite->getSpriteFrame() : nullptr;
}

void Animate::stop() {
    if (_sprite && _originalFrame) _sprite->setSpriteFrame(_originalFrame);
    _sprite = nullptr;
    _originalFrame = nullptr;
    ActionInterval::stop();
}

// Picks the last frame that starts at or before the fraction: with starts 0, 0.25 and 0.75, a
// fraction of 0.25 gives frame 1.
int Animate::frameAt(float cycleFraction) const {
    auto after = std::upper_bound(_splitTimes.begin(), _splitTimes.end(), cycleFraction);
    return std::max(0, static_cast<int>(after - _splitTimes.begin()) - 1);
}

void Animate::update(float t) {
    if (!_sprite || !_target) return;
    const int count = static_cast<int>(_splitTimes.size());
    unsigned loops = std::max(1u, _animation->getLoops());
    float cycle = _animation->getDuration();
    int index;
    // An unshifted run ends on a whole number of cycles, which the branch below would wrap to the
    // first frame.
    if (t >= 1 && _startTime == 0) {
        index = count - 1;  // the end shows the last frame
    } else {
        double cycles = static_cast<double>(std::clamp(t, 0.0f, 1.0f)) * loops;
        // Two loops of a 2 s cycle started 0.5 s in: t = 0.5 gives 1 + 0.25 cycles, so position
        // 0.25.
        if (cycle > 0) cycles += _startTime / cycle;
        double within = cycles - std::floor(cycles);
        // At the very end of a shifted run, the frame just before the start point is the last one shown.
        if (t >= 1 && within == 0) within = std::nextafter(1.0, 0.0);
        index = frameAt(static_cast<float>(within));
    }
    if (index == _currentFrame) return;
    _currentFrame = index;
    const RefPtr<SpriteFrame>& frame = _animation->getFrames()[static_cast<size_t>(index)].frame;
    if (frame) _sprite->setSpriteFrame(frame);
}

}  // namespace engine
