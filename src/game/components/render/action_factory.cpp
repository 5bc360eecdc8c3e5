/*
 * Turns nested data descriptions into engine actions. ActionFactory::create picks a builder by
 * "type"; Repeat, Sequence and Spawn call back into create for the actions inside them, so
 * descriptions can nest. Failure travels upward as null: a Repeat without a usable body yields
 * null, while a Sequence or Spawn drops unusable members and yields null only when none remain.
 */
#include "game/components/render/action_factory.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "data/animation_property.hpp"
#include "data/value_map_utils.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/actions/animate.hpp"
#include "engine/base/random.hpp"

using Lirana::ValueMapUtils;

namespace {

// Content durations: negative, NaN or endless ones read 0.
float seconds(const DataValue& v) {
    const float s = v.asFloat();
    return std::isfinite(s) && s > 0 ? s : 0.0f;
}

// A missing duration reads 0, like an unusable one.
float duration(const DataMap& d) {
    const DataValue* v = ValueMapUtils::find("duration", d);
    return v ? seconds(*v) : 0.0f;
}

// The default covers a missing key and a value that is not finite. Negative numbers pass, unlike
// in seconds, since angles and offsets may point either way.
float number(const DataMap& d, const char* key, float def) {
    const float v = ValueMapUtils::tryGetFloat(key, d, def);
    return std::isfinite(v) ? v : def;
}

// A fixed duration, or [min, max] drawn uniformly (bounds given the wrong way round are swapped).
float delayDuration(const DataMap& d) {
    const DataValue* v = ValueMapUtils::find("duration", d);
    if (!v) return 0.0f;
    if (!v->isVector()) return seconds(*v);
    const DataList& range = v->asValueVector();
    if (range.empty()) return 0.0f;
    float lo = seconds(range[0]);
    // A list with one entry is a fixed delay; entries after the second are ignored.
    float hi = range.size() > 1 ? seconds(range[1]) : lo;
    if (lo > hi) std::swap(lo, hi);
    // For [3, 1] the swap gives lo 1 and hi 3, and a draw of 0.25 yields 1 + 2 * 0.25 = 1.5
    // seconds. The draw is made once, when the action is built.
    return lo + (hi - lo) * engine::random01();
}

engine::RefPtr<engine::Action> inner(const DataMap& d) {
    const DataValue* v = ValueMapUtils::find("innerAction", d);
    return v && v->isMap() ? ActionFactory::create(v->asValueMap()) : nullptr;
}

// The members that can be built; members that cannot are left out.
std::vector<engine::RefPtr<engine::Action>> members(const DataMap& d) {
    std::vector<engine::RefPtr<engine::Action>> actions;
    const DataValue* v = ValueMapUtils::find("innerActions", d);
    if (!v || !v->isVector()) return actions;
    // List order is kept, which decides the order in which a Sequence runs its members.
    for (const DataValue& member : v->asValueVector()) {
        if (!member.isMap()) continue;
        engine::RefPtr<engine::Action> action = ActionFactory::create(member.asValueMap());
        // Composites take only actions with an end.
        if (dynamic_cast<engine::FiniteTimeAction*>(action.get())) actions.push_back(std::move(action));
    }
    return actions;
}

engine::RefPtr<engine::Action> animate(const DataMap& d) {
    const DataValue* v = ValueMapUtils::find("animation", d);
    if (!v || !v->isMap()) return nullptr;
    return engine::Animate::create(AnimationProperty::createEngineAnimation(v->asValueMap()));
}

engine::RefPtr<engine::Action> scaleTo(const DataMap& d) {
    const float s = number(d, "s", 0);
    // Separate axes need both keys: {"s": 2, "sx": 3} has no "sy", so it scales evenly to 2. With
    // both present, s stands in for an axis whose value is not finite.
    if (ValueMapUtils::find("sx", d) && ValueMapUtils::find("sy", d))
        return engine::ScaleTo::create(duration(d), number(d, "sx", s), number(d, "sy", s));
    return engine::ScaleTo::create(duration(d), s);
}

engine::RefPtr<engine::Action> repeat(const DataMap& d) {
    engine::RefPtr<engine::Action> body = inner(d);
    if (!body) return nullptr;
    const int count = ValueMapUtils::tryGetInt("count", d, 0);
    // A missing count reads 0 and so repeats without end, as does a negative one, which therefore
    // never reaches the unsigned cast below. A count of 3 gives a Repeat of 3.
    if (count <= 0) return engine::RepeatForever::create(body);
    return engine::Repeat::create(body, static_cast<unsigned>(count));
}

}  // namespace

engine::RefPtr<engine::Action> ActionFactory::create(const DataMap& description) {
    const std::string type = ValueMapUtils::tryGetString("type", description, "");
    if (type == "Animate") return animate(description);
    if (type == "RotateBy") return engine::RotateBy::create(duration(description), number(description, "angle", 0));
    if (type == "MoveBy")
        return engine::MoveBy::create(duration(description),
                                      engine::Vec2(number(description, "dx", 0), number(description, "dy", 0)));
    if (type == "ScaleTo") return scaleTo(description);
    if (type == "Delay") return engine::DelayTime::create(delayDuration(description));
    if (type == "Repeat") return repeat(description);
    if (type == "Sequence" || type == "Spawn") {
        std::vector<engine::RefPtr<engine::Action>> actions = members(description);
        // Null rather than an empty composite, so an enclosing Sequence or Spawn leaves this one
        // out as well.
        if (actions.empty()) return nullptr;
        if (type == "Sequence") return engine::Sequence::create(actions);
        return engine::Spawn::create(actions);
    }
    // Reached by an unknown or missing type.
    return nullptr;
}
