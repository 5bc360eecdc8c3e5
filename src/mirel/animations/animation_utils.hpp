#pragma once

#include <cstdint>
#include <functional>

#include "engine/actions/action.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/base/geometry.hpp"
#include "engine/base/ref.hpp"
#include "engine/scene/node.hpp"

namespace Mirel::Animations {

// From-to tweens. Each puts the node in its start state at once (so a delayed tween shows the start
// value while it waits) and builds, or builds and runs, the tween to the end state. `tag` is the
// action tag (0 when nobody stops it by tag). Without a node nothing is built.
class AnimationUtils {
public:
    // Keeps the y the node has now.
    static engine::RefPtr<engine::ActionInterval> create_xFromTo(engine::Node* node, float from, float to,
                                                                 float duration, int tag = 0);
    // Keeps the x the node has now.
    static engine::RefPtr<engine::ActionInterval> create_yFromTo(engine::Node* node, float from, float to,
                                                                 float duration, int tag = 0);
    static engine::RefPtr<engine::ActionInterval> create_xyFromTo(engine::Node* node, const engine::Vec2& from,
                                                                  const engine::Vec2& to, float duration, int tag = 0);
    static engine::RefPtr<engine::ActionInterval> create_fadeIn(engine::Node* node, float duration, int tag = 0);
    static engine::RefPtr<engine::ActionInterval> create_fadeOut(engine::Node* node, float duration, int tag = 0);
    static engine::RefPtr<engine::ActionInterval> create_fadeFromTo(engine::Node* node, uint8_t from, uint8_t to,
                                                                    float duration, int tag = 0);
    static engine::RefPtr<engine::ActionInterval> create_scaleFromTo(engine::Node* node, float from, float to,
                                                                     float duration, int tag = 0);
    static engine::RefPtr<engine::ActionInterval> create_scaleFromTo(engine::Node* node, const engine::Vec2& from,
                                                                     const engine::Vec2& to, float duration,
                                                                     int tag = 0);

    // The action eased; behind a delay when `delay` > 0. The tag goes on the outermost action, so
    // stopping by tag also cancels a tween still waiting for its delay. Not run.
    template <class Ease = engine::EaseQuadOut>
    static engine::RefPtr<engine::ActionInterval> ifDelay(float delay,
                                                          const engine::RefPtr<engine::ActionInterval>& action,
                                                          int tag = 0) {
        if (!action) return nullptr;
        engine::RefPtr<engine::ActionInterval> eased = Ease::create(action);
        if (!eased) return nullptr;
        if (delay > 0) {
            engine::RefPtr<engine::ActionInterval> delayed =
                engine::Sequence::create(engine::DelayTime::create(delay), eased);
            if (delayed) delayed->setTag(tag);
            return delayed;
        }
        eased->setTag(tag);
        return eased;
    }

    template <class Ease = engine::EaseQuadOut>
    static engine::Action* xFromTo(engine::Node* node, float from, float to, float duration, float delay = 0,
                                   int tag = 0) {
        return runOn(node, ifDelay<Ease>(delay, create_xFromTo(node, from, to, duration, 0), tag));
    }
    template <class Ease = engine::EaseQuadOut>
    static engine::Action* yFromTo(engine::Node* node, float from, float to, float duration, float delay = 0,
                                   int tag = 0) {
        return runOn(node, ifDelay<Ease>(delay, create_yFromTo(node, from, to, duration, 0), tag));
    }
    template <class Ease = engine::EaseQuadOut>
    static engine::Action* fadeFromTo(engine::Node* node, uint8_t from, uint8_t to, float duration, float delay = 0,
                                      int tag = 0) {
        return runOn(node, ifDelay<Ease>(delay, create_fadeFromTo(node, from, to, duration, 0), tag));
    }

    // Runs `callback` on the node after `delay` seconds.
    static engine::Action* runWithDelay(engine::Node* node, float delay, std::function<void()> callback, int tag = 0);

private:
    static engine::Action* runOn(engine::Node* node, const engine::RefPtr<engine::ActionInterval>& action);
};

}  // namespace Mirel::Animations
