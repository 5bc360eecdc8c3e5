/*
 * Turns one data record into a Box2D joint between two existing bodies. A record first passes the
 * checks shared by the joint types (type name, bodies, world, anchors), then a branch for its type
 * fills a Box2D definition, refuses values the solver cannot take and asks the world for the
 * joint. Refusals go through one lambda that reports a data error and answers null. No state is
 * kept between calls; the world of the two bodies owns the joint that comes out.
 */
#include "game/physics/physics_joints.hpp"

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_motor_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <initializer_list>

#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "game/physics/physics_shapes.hpp"

using Lirana::ValueMapUtils;

namespace {

// The record's numbers go to Box2D as they stand, with no scaling from pixels, so records hold
// metres.
b2Vec2 readPoint(const DataMap& r, const char* key, b2Vec2 def) {
    engine::Vec2 v = ValueMapUtils::tryGetVec2(key, r, engine::Vec2(def.x, def.y));
    return b2Vec2(v.x, v.y);
}

// Tests for NaN and infinity only; a huge but finite value passes.
bool allFinite(std::initializer_list<float> values) {
    for (float v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// The order of the first checks matters: the body pointers are tested before GetWorld is called on
// them, and the world before anything is built.
b2Joint* PhysicsJoints::createFromRecord(const DataMap& r, b2Body* bodyA, b2Body* bodyB, const std::string& label) {
    const std::string type = ValueMapUtils::tryGetString("type", r, "");
    const std::string field = "joints (" + type + ")";
    auto reject = [&](const char* reason) -> b2Joint* {
        reportDataError(label, field, reason);
        return nullptr;
    };
    // A missing or unknown type ends here without a data error. The last branch below has no test
    // of its own and relies on this list, so a new type needs both an entry here and a branch
    // above the motor code.
    if (type != "prismatic" && type != "revolute" && type != "distance" && type != "motor") return nullptr;
    if (!bodyA || !bodyB) return reject("a member has no body");
    if (bodyA == bodyB) return reject("both ends are the same body");
    b2World* world = bodyA->GetWorld();
    if (world != bodyB->GetWorld()) return reject("bodies of different worlds");
    // Box2D asserts when a joint is created during a step. Nothing is queued here; the caller has
    // to defer the call itself.
    if (world->IsLocked()) return reject("physics world is locked (inside a step); the work must be deferred");

    bool collide = ValueMapUtils::tryGetBool("collide", r, false);
    // Read and range-checked for motor records too, although only the other three types use the
    // anchors.
    b2Vec2 anchorA = readPoint(r, "anchorA", {0, 0}), anchorB = readPoint(r, "anchorB", {0, 0});
    if (!PhysicsShapes::isUsable(anchorA) || !PhysicsShapes::isUsable(anchorB))
        return reject("anchor not finite or out of range");

    auto fill = [&](b2JointDef& def) {
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.collideConnected = collide;
    };

    if (type == "prismatic") {
        b2PrismaticJointDef def;
        fill(def);
        def.localAnchorA = anchorA;
        def.localAnchorB = anchorB;
        // Absent keys keep the value that the definition's own constructor set.
        def.enableLimit = ValueMapUtils::tryGetBool("limit", r, def.enableLimit);
        def.lowerTranslation = ValueMapUtils::tryGetFloat("lower", r, def.lowerTranslation);
        def.upperTranslation = ValueMapUtils::tryGetFloat("upper", r, def.upperTranslation);
        def.enableMotor = ValueMapUtils::tryGetBool("motor", r, def.enableMotor);
        def.motorSpeed = ValueMapUtils::tryGetFloat("motorSpeed", r, def.motorSpeed);
        def.maxMotorForce = ValueMapUtils::tryGetFloat("maxMotorForce", r, def.maxMotorForce);
        // Taken as given, not normalised; absent is (0, 0).
        def.localAxisA = readPoint(r, "axis", {0, 0});
        // Must come before the order test below, since a comparison with NaN is false and would
        // let it through.
        if (!def.localAxisA.IsValid() ||
            !allFinite({def.lowerTranslation, def.upperTranslation, def.motorSpeed, def.maxMotorForce}))
            return reject("value not finite");
        if (def.lowerTranslation > def.upperTranslation) {
            // Box2D asserts on the order even when the limit is off; unused limits can simply go.
            if (def.enableLimit) return reject("lower limit above upper");
            // With the limit off, lower 3 and upper 1 become 0 and 0 and the joint is still made.
            def.lowerTranslation = def.upperTranslation = 0;
        }
        // Box2D copies the definition, so the local one may go. The joint is destroyed along with
        // either of its bodies, which leaves a kept pointer dangling.
        return world->CreateJoint(&def);
    }
    if (type == "revolute") {
        b2RevoluteJointDef def;
        fill(def);
        def.localAnchorA = anchorA;
        def.localAnchorB = anchorB;
        // Angles count from the pose where both bodies have equal rotation, not from their pose
        // when the joint is made.
        def.referenceAngle = 0;
        def.enableLimit = ValueMapUtils::tryGetBool("limit", r, false);
        def.lowerAngle = ValueMapUtils::tryGetFloat("lower", r, 0);
        def.upperAngle = ValueMapUtils::tryGetFloat("upper", r, 0);
        def.enableMotor = ValueMapUtils::tryGetBool("motor", r, false);
        def.motorSpeed = ValueMapUtils::tryGetFloat("motorSpeed", r, 0);
        def.maxMotorTorque = ValueMapUtils::tryGetFloat("maxMotorTorque", r, 0);
        if (!allFinite({def.lowerAngle, def.upperAngle, def.motorSpeed, def.maxMotorTorque}))
            return reject("value not finite");
        // Reversed angles matter only with the limit on; with it off they are passed along
        // unchanged, unlike the prismatic translations.
        if (def.enableLimit && def.lowerAngle > def.upperAngle) return reject("lower limit above upper");
        return world->CreateJoint(&def);
    }
    if (type == "distance") {
        b2DistanceJointDef def;
        fill(def);
        def.localAnchorA = anchorA;
        def.localAnchorB = anchorB;
        def.length = ValueMapUtils::tryGetFloat("length", r, 1);
        float dampingRatio = ValueMapUtils::tryGetFloat("dampingRatio", r, 0);
        float frequency = ValueMapUtils::tryGetFloat("frequency", r, 0);
        // Checks the raw inputs; the stiffness and damping derived from them can still overflow
        // and are tested separately below.
        if (!allFinite({def.length, dampingRatio, frequency})) return reject("value not finite");
        // Between two bodies without mass Box2D's distance solver divides by zero.
        if (bodyA->GetType() != b2_dynamicBody && bodyB->GetType() != b2_dynamicBody)
            return reject("distance joint without a dynamic body");
        // Box2D takes a spring's stiffness and damping now; a frequency of 0 stays a rigid rod, which
        // needs the length as both limits (its default limits leave a slack rope).
        b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, bodyA, bodyB);
        // At frequency 0 stiffness and damping both come out as 0, whatever the damping ratio, so
        // the limits alone hold the bodies: length 2 gives minimum 2 and maximum 2.
        if (frequency == 0) def.minLength = def.maxLength = def.length;
        // An infinite spring makes the solver's numbers NaN.
        if (!allFinite({def.stiffness, def.damping})) return reject("spring too stiff (frequency or dampingRatio)");
        return world->CreateJoint(&def);
    }
    // Only "motor" gets this far.
    b2MotorJointDef def;
    fill(def);
    def.angularOffset = ValueMapUtils::tryGetFloat("angularOffset", r, 0);
    def.linearOffset = readPoint(r, "linearOffset", {0, 0});
    def.correctionFactor = ValueMapUtils::tryGetFloat("correctionFactor", r, 0.3f);
    def.maxForce = ValueMapUtils::tryGetFloat("maxForce", r, 1);
    def.maxTorque = ValueMapUtils::tryGetFloat("maxTorque", r, 1);
    // Offsets far beyond the level overflow the solver into NaN.
    if (!PhysicsShapes::isUsable(def.linearOffset) || !PhysicsShapes::isUsable(def.angularOffset))
        return reject("offset not finite or out of range");
    // The offsets had to be within the coordinate range; these three need only be finite.
    if (!allFinite({def.correctionFactor, def.maxForce, def.maxTorque})) return reject("value not finite");
    return world->CreateJoint(&def);
}
