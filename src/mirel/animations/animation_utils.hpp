#pragma once

#include <cstdint>
#include <functional>

#include "engine/actions/action.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/scene/node.hpp"

namespace Mirel::Animations {

// From-to tweens: each puts the node into its start state at the call (so a delayed tween shows the start
// value while it waits) and builds, or builds and runs, the tween to the end state.
class AnimationUtils {
public:
    static engine::RefPtr<engine::ActionInterval> create_xFromTo(engine::Node* node, float from, float to,
                                                                 float duration, int tag);
    static engine::RefPtr<engine::ActionInterval> create_yFromTo(engine::Node* node, float from, float to,
                                                                 float duration, int tag);
    static engine::RefPtr<engine::ActionInterval> create_xyFromTo(engine::Node* node, const engine::Vec2& from,
                                                                  const engine::Vec2& to, float duration, int tag);
    static engine::RefPtr<engine::ActionInterval> create_fadeIn(engine::Node* node, float duration, int tag);
    static engine::RefPtr<engine::ActionInterval> create_fadeOut(engine::Node* node, float duration, int tag);
    static engine::RefPtr<engine::ActionInterval> create_fadeFromTo(engine::Node* node, uint8_t from, uint8_t to,
                                                                    float duration, int tag);
    static engine::RefPtr<engine::ActionInterval> create_scaleFromTo(engine::Node* node, float from, float to,
                                                                     float duration, int tag);
    static engine::RefPtr<engine::ActionInterval> create_scaleFromTo(engine::Node* node, const engine::Vec2& from,
                                                                     const engine::Vec2& to, float duration, int tag);

    // The eased action, behind a delay when the delay is positive; the tag goes on the outermost action,
    // so stopping by tag also cancels a tween that has not started yet.
    template <typename Ease>
    static engine::RefPtr<engine::Action> ifDelay(float delay, const engine::RefPtr<engine::ActionInterval>& action,
                                                  int tag) {
        if (!action) return nullptr;
        engine::RefPtr<engine::Action> eased = Ease::create(action);
        if (!eased) return nullptr;
        if (delay > 0) {
            engine::RefPtr<engine::Action> delayed = engine::Sequence::create(engine::DelayTime::create(delay), eased);
            delayed->setTag(tag);
            return delayed;
        }
        eased->setTag(tag);
        return eased;
    }

    template <typename Ease>
    static engine::Action* xFromTo(engine::Node* node, float from, float to, float duration, float delay, int tag) {
        return runOn(node, ifDelay<Ease>(delay, create_xFromTo(node, from, to, duration, 0), tag));
    }
    template <typename Ease>
    static engine::Action* yFromTo(engine::Node* node, float from, float to, float duration, float delay, int tag) {
        return runOn(node, ifDelay<Ease>(delay, create_yFromTo(node, from, to, duration, 0), tag));
    }
    template <typename Ease>
    static engine::Action* fadeFromTo(engine::Node* node, uint8_t from, uint8_t to, float duration, float delay,
                                      int tag) {
        return runOn(node, ifDelay<Ease>(delay, create_fadeFromTo(node, from, to, duration, 0), tag));
    }

    // Runs the callback after the delay, as one tagged sequence on the node.
    static engine::Action* runWithDelay(engine::Node* node, float delay, std::function<void()> callback, int tag);

private:
    static engine::Action* runOn(engine::Node* node, const engine::RefPtr<engine::Action>& action);
};

}  // namespace Mirel::Animations
