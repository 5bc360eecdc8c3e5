#pragma once

#include "engine/actions/action.hpp"
#include "engine/assets/animation.hpp"

namespace engine {

class SpriteFrame;

// Shows an animation's frames on a sprite, each for its share of the duration, for the animation's loops.
// A target that is not a sprite is left alone.
class Animate : public ActionInterval {
public:
    // Empty for a missing animation or one without frames.
    static RefPtr<Animate> create(const RefPtr<Animation>& animation);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return _animation.get(); }

protected:
    Animate(const RefPtr<Animation>& animation, float duration);

    RefPtr<Animation> _animation;
    RefPtr<SpriteFrame> _original;
    int _shown = -1;
};

}  // namespace engine
