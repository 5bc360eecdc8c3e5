#pragma once

#include <box2d/b2_body.h>

#include <string>

#include "data/data_value.hpp"

// Static anchor bodies that hold an entity's body in place: rotating about its centre or a point,
// bobbing on a vertical spring, or sliding along a line. Each anchor joint keeps its anchor body in its
// user data so that the anchor goes with the body.
class PhysicsAnchors {
public:
    // The set-up after assembly from the physics "init" record, with the instance's "physics_" keys
    // winning: rotateAtCenter / rotateAtPoint (with torque), springAtCenter, constraints, angularVelocity.
    static void setUp(b2Body* body, const DataMap& init, const DataMap* instance, const std::string& label);

    // Destroys the anchor bodies hanging on the body (each once, also when joints share one), then the body.
    static void destroyBodyWithAnchors(b2Body* body);
    // The anchor bodies the body's joints hold.
    static int countAnchors(b2Body* body);
};
