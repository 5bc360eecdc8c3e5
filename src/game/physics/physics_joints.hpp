#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>

#include <string>

#include "data/data_value.hpp"

// Joints from group joint records: "prismatic", "revolute", "distance" or "motor" between body A and B.
class PhysicsJoints {
public:
    // None for an unknown type; none and a data error for a joint Box2D would reject (the same body
    // twice, limits out of order, numbers that are not finite) or a locked world.
    static b2Joint* createFromRecord(const DataMap& record, b2Body* bodyA, b2Body* bodyB, const std::string& label);
};
