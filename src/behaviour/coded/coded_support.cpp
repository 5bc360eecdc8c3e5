/*
 * Reads the tuning of coded behaviours out of an entity's data component, and answers ray casts
 * that look for ground. The typed readers share one lookup that answers null for a missing
 * component as well as a missing key, so both end in the caller's default. The per-instance reader
 * tries the placed object's own properties before that lookup, and the period reader adds a range
 * check with a reported error.
 */
#include "behaviour/coded/coded_support.hpp"

#include <cmath>
#include <cstdlib>

#include "behaviour/behaviour_support.hpp"
#include "data/data_enums.hpp"
#include "data/data_error.hpp"
#include "game/components/data/data_component.hpp"
#include "game/physics/body_user_data.hpp"
#include "quenda/entity.hpp"

namespace coded {

namespace {

const DataValue* dataValue(const Quenda::Entity& entity, const char* key) {
    auto* data = entity.getComponent<DataComponent>();
    if (!data) return nullptr;
    auto it = data->getData().find(key);
    // Points into the component's own map, so the readers below copy the value out at once and
    // keep no pointer.
    return it == data->getData().end() ? nullptr : &it->second;
}

// Map object properties may come as text.
bool numberOf(const DataValue& v, float& out) {
    if (v.isNumber()) {
        out = v.asFloat();
        return true;
    }
    if (!v.isString()) return false;
    const std::string& s = v.asString();
    char* end = nullptr;
    const float parsed = std::strtof(s.c_str(), &end);
    // strtof stops at the first character it cannot use, so "12px" leaves the end short and is
    // refused. Empty text needs its own test, since its end equals its start.
    if (s.empty() || end != s.c_str() + s.size()) return false;
    out = parsed;
    return true;
}

}  // namespace

float tuning(const Quenda::Entity& entity, const char* key, float def) {
    const DataValue* v = dataValue(entity, key);
    return v && v->isNumber() ? v->asFloat() : def;
}

float instanceFirst(const Quenda::Entity& entity, const char* key, float def) {
    if (auto* data = entity.getComponent<DataComponent>()) {
        auto it = data->getInstanceProperties().find(key);
        float out = 0;
        // Text that is no number falls through to the data map instead of counting as 0.
        if (it != data->getInstanceProperties().end() && numberOf(it->second, out)) return out;
    }
    return tuning(entity, key, def);
}

b2Vec2 tuningPair(const Quenda::Entity& entity, const char* key, const b2Vec2& def) {
    const DataValue* v = dataValue(entity, key);
    if (!v || !v->isVector() || v->asValueVector().size() != 2) return def;
    const DataValue& x = v->asValueVector()[0];
    const DataValue& y = v->asValueVector()[1];
    if (!x.isNumber() || !y.isNumber()) return def;
    return behaviour::clampData(b2Vec2(x.asFloat(), y.asFloat()));
}

std::string tuningString(const Quenda::Entity& entity, const char* key) {
    const DataValue* v = dataValue(entity, key);
    return v && v->isString() ? v->asString() : std::string();
}

DataMap tuningMap(const Quenda::Entity& entity, const char* key) {
    const DataValue* v = dataValue(entity, key);
    return v && v->isMap() ? v->asValueMap() : DataMap();
}

bool hasTuning(const Quenda::Entity& entity, const char* key) { return dataValue(entity, key) != nullptr; }

float period(const Quenda::Entity& entity, const char* key, float def, float fallback) {
    const float value = tuning(entity, key, def);
    // Zero is refused too: a timer that subtracts its period would then fire on every update.
    if (std::isfinite(value) && value > 0) return behaviour::clampData(value);
    reportDataError("data", key, "must be a positive, finite number of seconds");
    return fallback;
}

float GroundProbe::ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float f) {
    // Box2D takes -1 as "ignore this fixture", so the ray passes through whatever is not ground.
    if (getFixtureTag(fixture) != static_cast<int>(PhysicsTag::Ground)) return -1.0f;
    met = true;
    fraction = f;
    // Clipping to the hit makes the last one reported the nearest.
    return f;
}

}  // namespace coded
