#pragma once

#include <box2d/b2_math.h>
#include <box2d/b2_world_callbacks.h>

#include <string>

#include "data/data_value.hpp"

namespace Quenda {
class Entity;
}

// Tuning of the coded behaviour classes, read from the entity's data component: wrong types and absent
// keys take the default.
namespace coded {

// The data map's number, else the default; the value is as written (it may not be finite).
float tuning(const Quenda::Entity& entity, const char* key, float def);
// The instance properties' number (or numeric text) first, then the data map's, else the default.
float instanceFirst(const Quenda::Entity& entity, const char* key, float def);
// A list of exactly two numbers, each cut to the data limit; anything else is the default.
b2Vec2 tuningPair(const Quenda::Entity& entity, const char* key, const b2Vec2& def);
std::string tuningString(const Quenda::Entity& entity, const char* key);
// An inline map (a prototype record); empty when absent or not a map.
DataMap tuningMap(const Quenda::Entity& entity, const char* key);
bool hasTuning(const Quenda::Entity& entity, const char* key);

// A period that must be positive and finite: otherwise a data error names the key and `fallback` is
// answered (0 means "never").
float period(const Quenda::Entity& entity, const char* key, float def, float fallback);

// Looks only for fixtures tagged Ground: whether one was met, and the fraction of the nearest.
class GroundProbe : public b2RayCastCallback {
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    bool met = false;
    float fraction = 0;
};

}  // namespace coded
