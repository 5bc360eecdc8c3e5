#pragma once

class AnimationComponent;
class AnimationState;

// Told by the render system as an animation component's current state moves on. Each answer of true
// vetoes the default: the frame stays, the last frame stays, or the finished state stays current.
class AnimationListenerProtocol {
public:
    virtual ~AnimationListenerProtocol() = default;

    // Before moving to the next frame.
    virtual bool onAnimationStepped(AnimationComponent* /*component*/, AnimationState* /*state*/,
                                    int /*nextFrameIndex*/) {
        return false;
    }
    // A looping animation passed its last frame.
    virtual bool onAnimationLooped(AnimationComponent* /*component*/, AnimationState* /*state*/) { return false; }
    // A non-looping animation passed its last frame.
    virtual bool onAnimationFinished(AnimationComponent* /*component*/, AnimationState* /*state*/) { return false; }
};
