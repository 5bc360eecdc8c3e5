#pragma once

#include "engine/actions/action.hpp"
#include "engine/assets/animation.hpp"

namespace engine {

// Shows the frames of an animation on a sprite, for as many loops as the animation asks (at least one).
class Animate : public ActionInterval {
public:
    // Empty without an animation.
    static RefPtr<Animate> create(const RefPtr<Animation>& animation);
    RefPtr<Action> clone() const override { return create(_animation); }
    // The frames in the opposite order.
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return _animation.get(); }

protected:
    Animate(const RefPtr<Animation>& animation, unsigned loops);

    RefPtr<Animation> _animation;
    unsigned _loops;
    int _shown = -1;
    RefPtr<SpriteFrame> _originalFrame;
};

}  // namespace engine
