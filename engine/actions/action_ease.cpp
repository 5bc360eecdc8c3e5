/*
 * Turns the steady progress of an interval action into curved progress and feeds it to a wrapped
 * action. On each update ActionEase passes its t through easeProgress, which picks a formula by
 * kind, and hands the result to the inner action. Start and stop are passed on to the inner action
 * too, so it has its start state before the first eased value arrives. Some curves leave 0..1 on
 * the way, so inner actions have to cope with progress below 0 or above 1.
 */
#include "engine/actions/action_ease.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float PI = std::numbers::pi_v<float>;
// Sets how far the BACK kinds swing past their ends. At t = 0.5 BACK_IN gives 2.70158 * 0.125 -
// 1.70158 * 0.25, about -0.088, so the inner action first runs slightly backwards.
constexpr float BACK = 1.70158f;

float power(float t, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}
float polyIn(float t, int n) { return power(t, n); }
// The in curve mirrored in both axes: for n = 2, t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
float polyOut(float t, int n) { return 1 - power(1 - t, n); }
// Two half-size curves that meet at 0.5. For n = 3, t = 0.25 gives 4 * 0.015625 = 0.0625 and t =
// 0.75 gives 1 - 0.125 / 2 = 0.9375.
float polyInOut(float t, int n) { return t < 0.5f ? power(2, n - 1) * power(t, n) : 1 - power(-2 * t + 2, n) / 2; }

// Four parabolas that touch 1 where they join. n is d squared, so the first one ends at n * (1 /
// d) * (1 / d) = 1; the others are centred on their own low points of 0.75, 0.9375 and 0.984375.
// Changing one constant alone breaks the joins.
float bounceOut(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Curves that take a root or a fractional power see only 0..1 (nested eases may overshoot).
float unit(float t) { return std::clamp(t, 0.0f, 1.0f); }

float elasticIn(float t, float p) {
    // The decaying power does not reach zero, so both ends are returned exactly instead of being
    // computed.
    if (t <= 0 || t >= 1) return unit(t);
    // A quarter period of phase makes the sine -1 at t = 1, where the formula then gives 1 and
    // meets the pinned end without a jump.
    float s = p / 4;
    return -std::pow(2.0f, 10 * (t - 1)) * std::sin((t - 1 - s) * 2 * PI / p);
}
float elasticOut(float t, float p) {
    if (t <= 0 || t >= 1) return unit(t);
    float s = p / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * PI / p) + 1;
}
}  // namespace

float easeProgress(EaseKind kind, float t, float param) {
    switch (kind) {
        case EaseKind::LINEAR: return t;
        case EaseKind::QUAD_IN: return polyIn(t, 2);
        case EaseKind::QUAD_OUT: return polyOut(t, 2);
        case EaseKind::QUAD_IN_OUT: return polyInOut(t, 2);
        case EaseKind::CUBIC_IN: return polyIn(t, 3);
        case EaseKind::CUBIC_OUT: return polyOut(t, 3);
        case EaseKind::CUBIC_IN_OUT: return polyInOut(t, 3);
        case EaseKind::QUART_IN: return polyIn(t, 4);
        case EaseKind::QUART_OUT: return polyOut(t, 4);
        case EaseKind::QUART_IN_OUT: return polyInOut(t, 4);
        case EaseKind::QUINT_IN: return polyIn(t, 5);
        case EaseKind::QUINT_OUT: return polyOut(t, 5);
        case EaseKind::QUINT_IN_OUT: return polyInOut(t, 5);
        case EaseKind::SINE_IN: return 1 - std::cos(t * PI / 2);
        case EaseKind::SINE_OUT: return std::sin(t * PI / 2);
        case EaseKind::SINE_IN_OUT: return -(std::cos(PI * t) - 1) / 2;
        // At t = 0 the power would still be 2^-10, about 0.001, so the start is pinned to 0.
        case EaseKind::EXPO_IN: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case EaseKind::EXPO_OUT: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case EaseKind::EXPO_IN_OUT:
            if (t <= 0 || t >= 1) return unit(t);
            return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
        case EaseKind::CIRC_IN: t = unit(t); return 1 - std::sqrt(1 - t * t);
        case EaseKind::CIRC_OUT: t = unit(t); return std::sqrt(1 - (t - 1) * (t - 1));
        case EaseKind::CIRC_IN_OUT:
            t = unit(t);
            return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - power(-2 * t + 2, 2)) + 1) / 2;
        case EaseKind::BACK_IN: return (BACK + 1) * t * t * t - BACK * t * t;
        case EaseKind::BACK_OUT: {
            float u = t - 1;
            return 1 + (BACK + 1) * u * u * u + BACK * u * u;
        }
        case EaseKind::BACK_IN_OUT: {
            constexpr float c = BACK * 1.525f;
            return t < 0.5f ? (4 * t * t * ((c + 1) * 2 * t - c)) / 2
                            : ((2 * t - 2) * (2 * t - 2) * ((c + 1) * (t * 2 - 2) + c) + 2) / 2;
        }
        case EaseKind::ELASTIC_IN: return elasticIn(t, param > 0 ? param : 0.3f);
        case EaseKind::ELASTIC_OUT: return elasticOut(t, param > 0 ? param : 0.3f);
        case EaseKind::ELASTIC_IN_OUT: {
            float p = param > 0 ? param : 0.3f;
            return t < 0.5f ? elasticIn(2 * t, p) / 2 : elasticOut(2 * t - 1, p) / 2 + 0.5f;
        }
        // Bounces at the start by running the out curve from its far end: 1 - t goes in and the
        // result is flipped.
        case EaseKind::BOUNCE_IN: t = unit(t); return 1 - bounceOut(1 - t);
        case EaseKind::BOUNCE_OUT: return bounceOut(unit(t));
        case EaseKind::BOUNCE_IN_OUT:
            t = unit(t);
            return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
        case EaseKind::RATE_IN: return param > 0 ? std::pow(unit(t), param) : t;
        // The inverse function of RATE_IN: with param 2, 0.25 becomes 0.5 here, and RATE_IN turns
        // 0.5 back into 0.25.
        case EaseKind::RATE_OUT: return param > 0 ? std::pow(unit(t), 1 / param) : t;
        case EaseKind::RATE_IN_OUT: {
            if (param <= 0) return t;
            t = unit(t) * 2;
            return t < 1 ? 0.5f * std::pow(t, param) : 1 - 0.5f * std::pow(2 - t, param);
        }
    }
    return t;
}

RefPtr<ActionEase> ActionEase::create(EaseKind kind, const RefPtr<Action>& inner, float param) {
    auto interval = dynamicRefCast<ActionInterval>(inner);
    // The result is null when the action is not an interval, so callers have to check it before
    // use.
    if (!interval) return nullptr;
    return RefPtr<ActionEase>(new ActionEase(kind, std::move(interval), param));
}

RefPtr<Action> ActionEase::clone() const {
    auto inner = _inner->clone();
    return inner ? create(_kind, inner, _param) : nullptr;
}

RefPtr<Action> ActionEase::reverse() const {
    auto inner = _inner->reverse();
    // The curve has to be swapped along with the inner action, or the way back would have its slow
    // part at the wrong end. The parameter stays as it is, since RATE_OUT takes 1 / param itself.
    return inner ? create(reverseEase(_kind), inner, _param) : nullptr;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::update(float t) {
    if (_target) _inner->update(easeProgress(_kind, t, _param));
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

}  // namespace engine
