/*
 * Holds a frame sequence with its timing, and a cache that shares such sequences by name. A
 * frame's time is its delay units times the delay per unit, so changing the latter rescales the
 * whole animation while the proportions stay. The loop count and the restore flag are only stored
 * here; the action that plays the animation applies them.
 */
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/sprite_frame.hpp"

namespace engine {

// Frames shown one after another, each for `delayUnits` times the delay per unit.
struct AnimationFrame {
    RefPtr<SpriteFrame> frame;
    float delayUnits = 1;
};

class Animation : public Ref {
public:
    static RefPtr<Animation> create();
    // Every frame for `delayPerUnit` seconds, played `loops` times.
    static RefPtr<Animation> createWithSpriteFrames(const std::vector<RefPtr<SpriteFrame>>& frames,
                                                    float delayPerUnit = 0, unsigned loops = 1);

    void addSpriteFrame(const RefPtr<SpriteFrame>& frame, float delayUnits = 1);
    const std::vector<AnimationFrame>& getFrames() const { return _frames; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    // NaN fails the comparison too and becomes 0, like a negative delay.
    void setDelayPerUnit(float delay) { _delayPerUnit = delay >= 0 ? delay : 0; }
    unsigned getLoops() const { return _loops; }
    // 0 is stored as it is; Animate plays it as one loop.
    void setLoops(unsigned loops) { _loops = loops; }
    float getTotalDelayUnits() const;
    // One loop, in seconds.
    float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }

private:
    // Private, so that instances come from the create functions, already held by a RefPtr.
    Animation() = default;
    std::vector<AnimationFrame> _frames;
    float _delayPerUnit = 0;
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

class AnimationCache {
public:
    static AnimationCache& getInstance();
    static void freeInstance();

    void addAnimation(const RefPtr<Animation>& animation, const std::string& name);
    RefPtr<Animation> getAnimation(const std::string& name) const;
    // Drops only the cache's reference; an Animate that holds the animation keeps it.
    void removeAnimation(const std::string& name) { _animations.erase(name); }
    size_t size() const { return _animations.size(); }

private:
    AnimationCache() = default;
    std::unordered_map<std::string, RefPtr<Animation>> _animations;
};

}  // namespace engine
