#pragma once

#include <string>

#include "data/animation_property.hpp"
#include "engine/assets/animation.hpp"
#include "engine/base/ref.hpp"

// One named frame animation of an animation component, with where it stands in its cycle.
class AnimationState : public engine::Ref {
public:
    // None when the animation has no frame that can be shown: such a state could never play.
    static engine::RefPtr<AnimationState> create(const std::string& name, AnimationProperty* animation);

    const std::string& getName() const { return _name; }
    AnimationProperty* getAnimation() const { return _animation.get(); }
    int getFrameCount() const { return _count; }
    float getDelay() const { return _delay; }
    bool isLooped() const { return _looped; }
    // Seconds of one cycle.
    float getDuration() const { return getDelay() * static_cast<float>(getFrameCount()); }
    // None outside [0, frame count).
    engine::SpriteFrame* getFrame(int index) const;

    // The frame last shown; -1 before the first.
    int frameIndex = -1;
    // Seconds accumulated towards the next frame.
    float elapsed = 0;

private:
    AnimationState() = default;

    // Read every frame: kept here, beside the fields above, rather than behind two pointers.
    int _count = 0;
    float _delay = 0;
    bool _looped = true;
    engine::RefPtr<engine::Animation> _frames;
    engine::RefPtr<AnimationProperty> _animation;
    std::string _name;
};
