/*
 * Builds tweens that begin at a given value: each builder first writes that value into the node,
 * then returns a tagged action that holds only the end value and still has to be run. The eased
 * one-call variants in the header pass a builder's result through ifDelay and end in runOn, which
 * hands the action to the node. Since a builder changes the node at once, a tween that is built
 * and then dropped still leaves the node at its start value.
 */
#include "mirel/animations/animation_utils.hpp"

#include "engine/actions/action_instant.hpp"

namespace Mirel::Animations {

using engine::ActionInterval;
using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {
// The action must not be empty, since the tag is written through it unchecked.
RefPtr<ActionInterval> tagged(RefPtr<ActionInterval> action, int tag) {
    action->setTag(tag);
    return action;
}
}  // namespace

RefPtr<ActionInterval> AnimationUtils::create_xFromTo(Node* node, float from, float to, float duration, int tag) {
    if (!node) return nullptr;
    // MoveTo takes a whole point, so the y of this moment is fixed in the end point. If the node's
    // y changes before the tween runs, the tween still ends at this one.
    const float y = node->getPositionY();
    node->setPositionX(from);
    return tagged(engine::MoveTo::create(duration, Vec2(to, y)), tag);
}

RefPtr<ActionInterval> AnimationUtils::create_yFromTo(Node* node, float from, float to, float duration, int tag) {
    if (!node) return nullptr;
    const float x = node->getPositionX();
    node->setPositionY(from);
    return tagged(engine::MoveTo::create(duration, Vec2(x, to)), tag);
}

RefPtr<ActionInterval> AnimationUtils::create_xyFromTo(Node* node, const Vec2& from, const Vec2& to, float duration,
                                                       int tag) {
    if (!node) return nullptr;
    node->setPosition(from);
    return tagged(engine::MoveTo::create(duration, to), tag);
}

RefPtr<ActionInterval> AnimationUtils::create_fadeIn(Node* node, float duration, int tag) {
    if (!node) return nullptr;
    node->setOpacity(0);
    return tagged(engine::FadeIn::create(duration), tag);
}

RefPtr<ActionInterval> AnimationUtils::create_fadeOut(Node* node, float duration, int tag) {
    if (!node) return nullptr;
    // Starts from full opacity whatever the node had, so a half-transparent node jumps to 255
    // first.
    node->setOpacity(255);
    return tagged(engine::FadeOut::create(duration), tag);
}

RefPtr<ActionInterval> AnimationUtils::create_fadeFromTo(Node* node, uint8_t from, uint8_t to, float duration,
                                                         int tag) {
    if (!node) return nullptr;
    node->setOpacity(from);
    return tagged(engine::FadeTo::create(duration, to), tag);
}

RefPtr<ActionInterval> AnimationUtils::create_scaleFromTo(Node* node, float from, float to, float duration, int tag) {
    if (!node) return nullptr;
    node->setScale(from);
    return tagged(engine::ScaleTo::create(duration, to), tag);
}

RefPtr<ActionInterval> AnimationUtils::create_scaleFromTo(Node* node, const Vec2& from, const Vec2& to, float duration,
                                                          int tag) {
    if (!node) return nullptr;
    node->setScale(from.x, from.y);
    return tagged(engine::ScaleTo::create(duration, to.x, to.y), tag);
}

engine::Action* AnimationUtils::runWithDelay(Node* node, float delay, std::function<void()> callback, int tag) {
    if (!node) return nullptr;
    RefPtr<ActionInterval> action =
        engine::Sequence::create(engine::DelayTime::create(delay), engine::CallFunc::create(std::move(callback)));
    // The tag sits on the whole sequence, so stopping by tag during the wait also drops the
    // callback.
    return runOn(node, tagged(action, tag));
}

engine::Action* AnimationUtils::runOn(Node* node, const RefPtr<ActionInterval>& action) {
    // An empty action comes from a builder or ifDelay that had nothing to build. Accepting it here
    // lets the one-call variants nest those calls without checks of their own.
    if (!node || !action) return nullptr;
    return node->runAction(action);
}

}  // namespace Mirel::Animations
