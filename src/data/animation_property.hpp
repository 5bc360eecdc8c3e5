#pragma once

#include <string>
#include <vector>

#include "data/data_value.hpp"
#include "data/property_protocol.hpp"
#include "engine/actions/action.hpp"
#include "engine/assets/animation.hpp"

// A named frame animation: frames, seconds per frame and whether it loops.
class AnimationProperty : public PropertyProtocol {
public:
    // Marks the one frame-animation action a sprite runs.
    static constexpr int DefaultActionTag = -18465;
    static constexpr float DEFAULT_DELAY = 1.0f / 60.0f;
    // Numbered frames beyond this are content errors, not animations.
    static constexpr int MAX_FRAMES = 4096;

    // Invalid (none) without frames, with an empty prefix, or with a delay that is not positive.
    bool init(const DataMap& record) override;
    // The record's own "name" is replaced by the given one (catalogue members, animating images).
    bool initWithName(const std::string& name, const DataMap& record);

    const std::string& getName() const { return _name; }
    const std::vector<std::string>& getFrames() const { return _frames; }
    float getDelay() const { return _delay; }
    bool isLooped() const { return _looped; }

    // The engine animation, built once (one loop) and kept in the animation cache under the name.
    // None when none of the frames can be found.
    engine::RefPtr<engine::Animation> getEngineAnimation() const;
    // The frame animation, repeated forever when looped; none when the animation cannot be built.
    engine::RefPtr<engine::Action> createAction() const;
    // An engine animation straight from a record; none when the record is invalid.
    static engine::RefPtr<engine::Animation> createEngineAnimation(const DataMap& record);

private:
    engine::RefPtr<engine::Animation> buildAnimation() const;

    std::string _name;
    std::vector<std::string> _frames;
    float _delay = DEFAULT_DELAY;
    bool _looped = true;
};
