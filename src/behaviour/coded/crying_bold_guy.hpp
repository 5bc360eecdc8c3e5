#pragma once

#include "behaviour/ai_protocol.hpp"
#include "game/components/animation/animation_listener_protocol.hpp"

class AnimationComponent;

// A monster that cries when its punch ends. It listens to its animation component weakly and lets go
// when it goes, so a replaced protocol is never called.
class AiCryingBoldGuy : public AiProtocol, public AnimationListenerProtocol {
public:
    static constexpr const char* PUNCH = "punch";
    static constexpr const char* CRY = "cry";

    using AiProtocol::AiProtocol;
    ~AiCryingBoldGuy() override;

    void init() override;
    bool onAnimationFinished(AnimationComponent* component, AnimationState* state) override;

private:
    engine::WeakRef<AnimationComponent> _animation;
};
