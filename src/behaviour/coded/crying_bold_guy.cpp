/*
 * Switches a monster from its punch animation to its crying one, by registering as the animation
 * component's listener at init and withdrawing on destruction.
 */
#include "behaviour/coded/crying_bold_guy.hpp"

#include "game/components/animation/animation_component.hpp"
#include "quenda/entity.hpp"

AiCryingBoldGuy::~AiCryingBoldGuy() {
    AnimationComponent* animation = _animation.get();
    // Another listener may have been set since, and that one must stay.
    if (animation && animation->getListener() == this) animation->clearListener();
}

void AiCryingBoldGuy::init() {
    AiProtocol::init();
    Quenda::Entity* entity = getEntity();
    AnimationComponent* animation = entity ? entity->getComponent<AnimationComponent>() : nullptr;
    _animation = engine::WeakRef<AnimationComponent>(animation);
    if (animation) animation->setListener(static_cast<AnimationListenerProtocol*>(this), this);
}

bool AiCryingBoldGuy::onAnimationFinished(AnimationComponent* component, AnimationState* state) {
    // False leaves the end of other animations, or of an unbound behaviour, unhandled here.
    if (!component || !state || state->getName() != PUNCH || !isBound()) return false;
    // Back before its first frame, so that a later punch starts from the beginning.
    state->frameIndex = -1;
    state->elapsed = state->getDelay() - 0.1f;
    component->changeAnimation(CRY);
    return true;
}
