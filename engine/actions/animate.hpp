#pragma once

#include <vector>

#include "engine/actions/action.hpp"
#include "engine/assets/animation.hpp"

namespace engine {

class Sprite;

// Shows an animation's frames on a sprite, each for its share of the duration (loops × one cycle).
// A start time shifts the cycle, so the first frame shown is the one at that time and the frames wrap
// around; repeated, the shift stays, which keeps neighbours from animating in step.
class Animate : public ActionInterval {
public:
    // Empty without an animation or without frames.
    static RefPtr<Animate> create(const RefPtr<Animation>& animation);

    RefPtr<Action> clone() const override;
    // The frames in reverse order.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // Seconds into one cycle, taken modulo the cycle.
    void setStartTime(float seconds);
    float getStartTime() const { return _startTime; }

    Animation* getAnimation() const { return _animation.get(); }
    // The frame shown last, -1 before the first.
    int getCurrentFrameIndex() const { return _currentFrame; }

protected:
    explicit Animate(const RefPtr<Animation>& animation);

private:
    int frameAt(float cycleFraction) const;

    RefPtr<Animation> _animation;
    std::vector<float> _splitTimes;  // where each frame starts within one cycle, 0..1
    float _startTime = 0;
    int _currentFrame = -1;
    Sprite* _sprite = nullptr;  // the target, when it is a sprite
    RefPtr<SpriteFrame> _originalFrame;
};

}  // namespace engine
