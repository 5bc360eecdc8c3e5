#pragma once

#include "engine/actions/action.hpp"
#include "engine/assets/animation.hpp"
#include "engine/assets/sprite_frame.hpp"

namespace engine {

// Shows the frames of an animation on a sprite, each for its share of the time, for all its loops.
// Targets that are not sprites are left alone.
class Animate : public ActionInterval {
public:
    // Empty without an animation.
    static RefPtr<Animate> create(const RefPtr<Animation>& animation);
    RefPtr<Action> clone() const override { return create(_animation); }
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Puts the frame the sprite had back when the animation asks for it.
    void stop() override;
    Animation* getAnimation() const { return _animation.get(); }

protected:
    explicit Animate(RefPtr<Animation> animation);

    RefPtr<Animation> _animation;
    unsigned _loops;
    RefPtr<SpriteFrame> _originalFrame;
    int _shown = -1;  // index of the frame last set, so each is set once per loop
    unsigned _loop = 0;
};

}  // namespace engine
