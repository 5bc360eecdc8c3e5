/*
 * Declares the set of easing curves, the function that evaluates them and the action that applies
 * one to another interval action. ActionEase does all the work at run time, choosing its curve by
 * a stored EaseKind. The templates below it only supply a fixed kind, and for some curves a
 * parameter, to ActionEase::create. Reversing an ease relies on reverseEase, which pairs each in
 * kind with its out kind.
 */
#pragma once

#include <cstdint>

#include "engine/actions/action.hpp"

namespace engine {

// For the usual shapes, IN has its slow or swinging part at the start, OUT at the end, and IN_OUT
// half of it at each. A new kind needs a case in easeProgress, or it runs as linear, and a pair of
// cases in reverseEase if its two halves differ.
enum class EaseKind : uint8_t {
    LINEAR,
    QUAD_IN,
    QUAD_OUT,
    QUAD_IN_OUT,
    CUBIC_IN,
    CUBIC_OUT,
    CUBIC_IN_OUT,
    QUART_IN,
    QUART_OUT,
    QUART_IN_OUT,
    QUINT_IN,
    QUINT_OUT,
    QUINT_IN_OUT,
    SINE_IN,
    SINE_OUT,
    SINE_IN_OUT,
    EXPO_IN,
    EXPO_OUT,
    EXPO_IN_OUT,
    CIRC_IN,
    CIRC_OUT,
    CIRC_IN_OUT,
    BACK_IN,
    BACK_OUT,
    BACK_IN_OUT,
    ELASTIC_IN,
    ELASTIC_OUT,
    ELASTIC_IN_OUT,
    BOUNCE_IN,
    BOUNCE_OUT,
    BOUNCE_IN_OUT,
    RATE_IN,
    RATE_OUT,
    RATE_IN_OUT,  // t to the power of a rate
};

// The eased progress. `param` is the rate of the RATE kinds and the period of the ELASTIC kinds.
float easeProgress(EaseKind kind, float t, float param = 0);
// The kind that plays the same curve backwards (in <-> out).
constexpr EaseKind reverseEase(EaseKind kind) {
    // Take a move eased with QUAD_IN, which at t = 0.75 is 0.5625 of the way. Reversed, a quarter
    // of the time in, QUAD_OUT gives 0.4375 of the way back, which is the same point. The in-out
    // kinds are symmetric about the middle and so serve both directions.
    switch (kind) {
        case EaseKind::QUAD_IN: return EaseKind::QUAD_OUT;
        case EaseKind::QUAD_OUT: return EaseKind::QUAD_IN;
        case EaseKind::CUBIC_IN: return EaseKind::CUBIC_OUT;
        case EaseKind::CUBIC_OUT: return EaseKind::CUBIC_IN;
        case EaseKind::QUART_IN: return EaseKind::QUART_OUT;
        case EaseKind::QUART_OUT: return EaseKind::QUART_IN;
        case EaseKind::QUINT_IN: return EaseKind::QUINT_OUT;
        case EaseKind::QUINT_OUT: return EaseKind::QUINT_IN;
        case EaseKind::SINE_IN: return EaseKind::SINE_OUT;
        case EaseKind::SINE_OUT: return EaseKind::SINE_IN;
        case EaseKind::EXPO_IN: return EaseKind::EXPO_OUT;
        case EaseKind::EXPO_OUT: return EaseKind::EXPO_IN;
        case EaseKind::CIRC_IN: return EaseKind::CIRC_OUT;
        case EaseKind::CIRC_OUT: return EaseKind::CIRC_IN;
        case EaseKind::BACK_IN: return EaseKind::BACK_OUT;
        case EaseKind::BACK_OUT: return EaseKind::BACK_IN;
        case EaseKind::ELASTIC_IN: return EaseKind::ELASTIC_OUT;
        case EaseKind::ELASTIC_OUT: return EaseKind::ELASTIC_IN;
        case EaseKind::BOUNCE_IN: return EaseKind::BOUNCE_OUT;
        case EaseKind::BOUNCE_OUT: return EaseKind::BOUNCE_IN;
        case EaseKind::RATE_IN: return EaseKind::RATE_OUT;
        case EaseKind::RATE_OUT: return EaseKind::RATE_IN;
        default: return kind;  // linear and the symmetric in-out kinds
    }
}

// Runs an interval action along an eased curve of its progress.
class ActionEase : public ActionInterval {
public:
    // Gives null when `inner` is not an interval action. With `param` left at 0 the ELASTIC kinds
    // use a period of 0.3 and the RATE kinds run as linear; the remaining kinds ignore it.
    static RefPtr<ActionEase> create(EaseKind kind, const RefPtr<Action>& inner, float param = 0);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    EaseKind getKind() const { return _kind; }
    // A borrowed pointer: the ease holds the reference, so it is good only while the ease or
    // another owner lives.
    ActionInterval* getInnerAction() const { return _inner.get(); }

protected:
    // Reads `inner` without a null check, which is why create tests it first. The base class is
    // built before the members, so the duration is read before `inner` is moved from. It is read
    // only once: the ease does not follow a later change of the inner duration.
    ActionEase(EaseKind kind, RefPtr<ActionInterval> inner, float param)
        : ActionInterval(inner->getDuration()), _kind(kind), _param(param), _inner(std::move(inner)) {}

    EaseKind _kind;
    // Kept as passed in, even when 0; easeProgress puts in the fallback on each call, so clones
    // and reverses carry the same raw value.
    float _param;
    RefPtr<ActionInterval> _inner;
};

// One named type per curve, for callers that pick the ease as a type: `EaseQuadOut::create(move)`.
template <EaseKind K>
class Ease : public ActionEase {
public:
    // Hides the base create and its parameter. The object made is a plain ActionEase, not an
    // Ease<K>, so tell curves apart with getKind, not with a cast to the named type.
    static RefPtr<ActionEase> create(const RefPtr<Action>& inner) { return ActionEase::create(K, inner); }
};

using EaseLinear = Ease<EaseKind::LINEAR>;
using EaseQuadIn = Ease<EaseKind::QUAD_IN>;
using EaseQuadOut = Ease<EaseKind::QUAD_OUT>;
using EaseQuadInOut = Ease<EaseKind::QUAD_IN_OUT>;
using EaseCubicIn = Ease<EaseKind::CUBIC_IN>;
using EaseCubicOut = Ease<EaseKind::CUBIC_OUT>;
using EaseCubicInOut = Ease<EaseKind::CUBIC_IN_OUT>;
using EaseQuartIn = Ease<EaseKind::QUART_IN>;
using EaseQuartOut = Ease<EaseKind::QUART_OUT>;
using EaseQuartInOut = Ease<EaseKind::QUART_IN_OUT>;
using EaseQuintIn = Ease<EaseKind::QUINT_IN>;
using EaseQuintOut = Ease<EaseKind::QUINT_OUT>;
using EaseQuintInOut = Ease<EaseKind::QUINT_IN_OUT>;
using EaseSineIn = Ease<EaseKind::SINE_IN>;
using EaseSineOut = Ease<EaseKind::SINE_OUT>;
using EaseSineInOut = Ease<EaseKind::SINE_IN_OUT>;
using EaseExpoIn = Ease<EaseKind::EXPO_IN>;
using EaseExpoOut = Ease<EaseKind::EXPO_OUT>;
using EaseExpoInOut = Ease<EaseKind::EXPO_IN_OUT>;
using EaseCircIn = Ease<EaseKind::CIRC_IN>;
using EaseCircOut = Ease<EaseKind::CIRC_OUT>;
using EaseCircInOut = Ease<EaseKind::CIRC_IN_OUT>;
using EaseBackIn = Ease<EaseKind::BACK_IN>;
using EaseBackOut = Ease<EaseKind::BACK_OUT>;
using EaseBackInOut = Ease<EaseKind::BACK_IN_OUT>;
using EaseBounceIn = Ease<EaseKind::BOUNCE_IN>;
using EaseBounceOut = Ease<EaseKind::BOUNCE_OUT>;
using EaseBounceInOut = Ease<EaseKind::BOUNCE_IN_OUT>;

// Elastic curves with a period (0.3 by default).
template <EaseKind K>
class EaseElastic : public ActionEase {
public:
    // Equal to the fallback that easeProgress uses when the period is 0 or less. Change both
    // together, or the two ways of asking for the default will differ.
    static constexpr float DEFAULT_PERIOD = 0.3f;
    static RefPtr<ActionEase> create(const RefPtr<Action>& inner, float period = DEFAULT_PERIOD) {
        return ActionEase::create(K, inner, period);
    }
};
using EaseElasticIn = EaseElastic<EaseKind::ELASTIC_IN>;
using EaseElasticOut = EaseElastic<EaseKind::ELASTIC_OUT>;
using EaseElasticInOut = EaseElastic<EaseKind::ELASTIC_IN_OUT>;

// t to the power of `rate` (in), of 1/rate (out), or both halves mirrored (in-out).
template <EaseKind K>
class EaseRate : public ActionEase {
public:
    // The rate has no default here; 0 or less makes the curve linear, as does 1.
    static RefPtr<ActionEase> create(const RefPtr<Action>& inner, float rate) {
        return ActionEase::create(K, inner, rate);
    }
};
using EaseIn = EaseRate<EaseKind::RATE_IN>;
using EaseOut = EaseRate<EaseKind::RATE_OUT>;
using EaseInOut = EaseRate<EaseKind::RATE_IN_OUT>;

}  // namespace engine
