/*
 * Gives the hero short-lived powers as pairs of two independent things: a power state in his
 * PowerComponent that changes a number, and a timed effect in his TimingComponent. Small local
 * helpers look up each component on each call and silently do nothing when it is missing, so a
 * trigger may fire without a living hero.
 */
#include "game/encounters/hero_powers.hpp"

#include <cmath>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "game/driver/game_driver.hpp"
#include "game/powers/power_component.hpp"
#include "game/timing/effect_timings.hpp"
#include "game/timing/timing_component.hpp"
#include "quenda/entity.hpp"

namespace {
constexpr int SLOW_TINT_TAG = 4352;
// A timed state longer than a level is a data slip.
constexpr float MAX_SECONDS = 3600.0f;

PowerComponent* powers(GameDriver& d) {
    Quenda::Entity* hero = d.getHero();
    return hero && !hero->isDeleted() ? hero->getComponent<PowerComponent>() : nullptr;
}

TimingComponent* timings(GameDriver& d) { return TimingComponent::obtain(d.getHero()); }

// NaN and infinities become 0, as do negative times; 5000 becomes 3600 and 5 stays 5.
float seconds(float s) { return std::isfinite(s) ? std::fmax(0.0f, std::fmin(s, MAX_SECONDS)) : 0.0f; }

template <typename T>
void effect(GameDriver& d, float s) {
    if (TimingComponent* t = timings(d)) t->addOrExtend<T>(seconds(s));
}

// Puts the flag for a harmful state last so that it can default to false; addState itself takes it
// before the seconds.
void power(GameDriver& d, PowerClass c, float value, bool additive, float s, bool negative = false) {
    if (PowerComponent* p = powers(d)) p->addState(c, value, additive, negative, s, true);
}
}  // namespace

void HeroPowers::flash(GameDriver& d) {
    power(d, PowerClass::Speed, 2, false, 5);
    effect<FlashTiming>(d, 5);
}

void HeroPowers::hancock(GameDriver& d) {
    power(d, PowerClass::JumpForce, 6, true, 5);
    effect<HancockTiming>(d, 5);
}

void HeroPowers::magneto(GameDriver& d) {
    power(d, PowerClass::Magnet, 5, true, 8);
    effect<MagnetTiming>(d, 8);
}

void HeroPowers::spinach(GameDriver& d, float s) {
    effect<GiantTiming>(d, s);
    effect<ShieldTiming>(d, s);
}

void HeroPowers::hollow(GameDriver& d, float s) { effect<InvisibleTiming>(d, s); }

void HeroPowers::bubbleShield(GameDriver& d) {
    effect<ShieldTiming>(d, 3);
    effect<BubbleTiming>(d, 3);
}

void HeroPowers::slowDown(GameDriver& d) {
    power(d, PowerClass::Speed, 0, false, 3, true);
    power(d, PowerClass::JumpForce, 0.4f, false, 3, true);
    engine::SkeletonAnimation* skeleton = d.getHeroSkeleton();
    if (!skeleton) return;
    // A second slowdown within the first one's tint must end that tint, or two actions would set
    // the colour at once.
    skeleton->stopActionByTag(SLOW_TINT_TAG);
    // Darkens for half a second and returns to full colour in the next, so the tint lasts 1 s of
    // the 3 s slowdown.
    auto tint =
        engine::Sequence::create(engine::TintTo::create(0.5f, 64, 64, 64), engine::TintTo::create(0.5f, 255, 255, 255));
    tint->setTag(SLOW_TINT_TAG);
    skeleton->runAction(tint);
}

bool HeroPowers::addState(GameDriver& d, const PowerStateData& data) {
    PowerComponent* p = powers(d);
    if (!p) return false;
    p->addState(data, true);
    return true;
}
