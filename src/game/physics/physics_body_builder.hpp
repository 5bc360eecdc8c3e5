#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <string>

#include "data/data_value.hpp"

// Builds an entity's body and fixtures from the "body" member of a prototype's physics record, with the
// instance record's "physics_body_" keys winning. Fixtures that cannot be built safely are skipped and
// reported; a record without "body" builds nothing.
class PhysicsBodyBuilder {
public:
    // `label` names the prototype in data error reports.
    static b2Body* build(b2World& world, const DataMap& physicsRecord, const DataMap* instance,
                         const std::string& label);
    // Adds one fixture record to the body; false (reported) when it is skipped.
    static bool addFixture(b2Body* body, const DataMap& fixture, const DataMap* instance, const std::string& label);
};
