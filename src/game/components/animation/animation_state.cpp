/*
 * Builds a state from an animation that has frames, copying its count, delay and loop flag, and
 * gives out frames by index.
 */
#include "game/components/animation/animation_state.hpp"

engine::RefPtr<AnimationState> AnimationState::create(const std::string& name, AnimationProperty* animation) {
    engine::RefPtr<engine::Animation> frames = animation ? animation->getEngineAnimation() : nullptr;
    if (!frames || frames->getFrames().empty()) return nullptr;
    engine::RefPtr<AnimationState> state(new AnimationState());
    state->_name = name;
    state->_animation = animation;
    state->_frames = std::move(frames);
    // Counted through the member, as the local pointer was moved from above.
    state->_count = static_cast<int>(state->_frames->getFrames().size());
    state->_delay = animation->getDelay();
    state->_looped = animation->isLooped();
    return state;
}

engine::SpriteFrame* AnimationState::getFrame(int index) const {
    const auto& frames = _frames->getFrames();
    // Covers the -1 of a state that has shown nothing yet.
    if (index < 0 || index >= static_cast<int>(frames.size())) return nullptr;
    return frames[static_cast<size_t>(index)].frame.get();
}
