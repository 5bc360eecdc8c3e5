#pragma once

#include <box2d/b2_math.h>

#include <functional>
#include <initializer_list>

#include "data/data_enums.hpp"

class GameDriver;

namespace Quenda {
class Entity;
}

// The radial search around a point: rays out from the centre find every body with a fixture of the
// tags, each once, nearest first along each ray (a ray goes on through what it meets).
class EntitySearch {
public:
    static constexpr int MAX_RAYS = 3600;
    using Visit = std::function<void(Quenda::Entity* entity, float distance)>;

    // The i-th ray at floor(i * 360 / rays) degrees; `visit` runs afterwards, in the order found, for
    // bodies with an entity. Nothing for rays or radius <= 0 or not finite; rays clamp to 3600.
    static void enumerate(GameDriver& driver, std::initializer_list<PhysicsTag> tags, const b2Vec2& centre, int rays,
                          float radius, const Visit& visit);
};
