/*
 * Ties a body to static anchor bodies with joints according to its data: rotation about a point, a
 * spring at its centre, sliding along an axis, and also a starting spin. setUp reads each setting
 * from the init map or the instance's prefixed key. The joints carry their anchor's pointer in
 * their user data, which is how countAnchors and destroyBodyWithAnchors find the anchors later.
 * setUp and destroyBodyWithAnchors must run outside a world step, since they create and destroy
 * bodies and joints.
 */
#include "game/physics/physics_anchors.hpp"

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/collision_filters.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_shapes.hpp"
#include "game/physics/physics_units.hpp"

using Lirana::ValueMapUtils;

namespace {

const std::string OVERRIDE = "physics_";

b2Body* createAnchor(b2World& world, const b2Vec2& position) {
    b2Body* anchor = PhysicsFactory::createSolidBox(world, {1, 1}, b2_staticBody, BodyUserData::none(), false);
    if (!anchor) return nullptr;
    // Zero category and mask bits stop the anchor from colliding, so it can overlap the body it
    // holds.
    for (b2Fixture* f = anchor->GetFixtureList(); f; f = f->GetNext()) f->SetFilterData(CollisionFilters::anchor());
    anchor->SetTransform(position, 0);
    return anchor;
}

void holdAnchor(b2Joint* joint, b2Body* anchor) {
    if (joint) joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(anchor);
}

b2Vec2 toB2(const engine::Vec2& v) { return b2Vec2(v.x, v.y); }

// The anchor a joint holds, if it is one: one of the joint's own bodies, not `body`, owned by nothing.
b2Body* anchorOf(b2Joint* joint, b2Body* body) {
    auto held = reinterpret_cast<b2Body*>(joint->GetUserData().pointer);
    if (!held || held == body) return nullptr;
    // Compared with the joint's own bodies before it is dereferenced, as the value in user data
    // may not be a body at all.
    if (held != joint->GetBodyA() && held != joint->GetBodyB()) return nullptr;
    if (BodyUserData::of(held).getKind() != BodyUserData::Kind::NONE) return nullptr;
    return held;
}

std::vector<b2Body*> collectAnchors(b2Body* body) {
    std::vector<b2Body*> anchors;
    for (b2JointEdge* e = body->GetJointList(); e; e = e->next) {
        b2JointType t = e->joint->GetType();
        if (t != e_revoluteJoint && t != e_prismaticJoint && t != e_distanceJoint) continue;
        b2Body* a = anchorOf(e->joint, body);
        // The spring and its slide share one anchor, so duplicates are dropped; destroying the
        // same body twice would be invalid.
        if (a && std::find(anchors.begin(), anchors.end(), a) == anchors.end()) anchors.push_back(a);
    }
    return anchors;
}

}  // namespace

void PhysicsAnchors::setUp(b2Body* body, const DataMap& init, const DataMap* instance, const std::string& label) {
    if (!body) return;
    b2World& world = *body->GetWorld();
    if (world.IsLocked()) {
        reportDataError(label, "physics init", "physics world is locked (inside a step); the work must be deferred");
        return;
    }
    auto instanceFloat = [&](const char* key) {
        return instance ? ValueMapUtils::tryGetFloat(key, *instance, 0) : 0.0f;
    };
    float x = instanceFloat("x"), y = instanceFloat("y");
    float width = instanceFloat("width"), height = instanceFloat("height");
    // x and y give a corner in pixels, so half the size is added: with x = 2 * PTM_RATIO and width
    // = PTM_RATIO, centre.x is 2 + 0.5 = 2.5.
    b2Vec2 centre(x / PTM_RATIO + width / (2 * PTM_RATIO), y / PTM_RATIO + height / (2 * PTM_RATIO));
    if (!PhysicsShapes::isUsable(centre)) {
        reportDataError(label, "instance x, y, width, height", "not finite or out of range");
        return;
    }

    bool rotateAtCenter =
        ValueMapUtils::tryGetBool("rotateAtCenter", init, OVERRIDE + "rotateAtCenter", instance, false);
    bool rotateAtPoint = ValueMapUtils::tryGetBool("rotateAtPoint", init, OVERRIDE + "rotateAtPoint", instance, false);
    if (rotateAtCenter || rotateAtPoint) {
        b2Vec2 p(0, 0);
        // With rotateAtCenter alone p stays zero, which is the centre; when both flags are set the
        // point wins.
        if (rotateAtPoint) {
            DataMap pointRecord;
            const DataValue* own = instance ? ValueMapUtils::find(OVERRIDE + "rotatePoint", *instance) : nullptr;
            // The instance's value counts only as a string that starts with '@', which is looked
            // up through DataIndexManager; otherwise the prototype's map is used.
            if (own && own->isString() && own->asString().rfind('@', 0) == 0) {
                pointRecord =
                    DataIndexManager::getValueOrMap(OVERRIDE + "rotatePoint", *instance, DataValue()).asValueMap();
            } else if (const DataValue* proto = ValueMapUtils::find("rotatePoint", init)) {
                pointRecord = proto->asValueMap();
            }
            b2Vec2 anchor = toB2(ValueMapUtils::tryGetVec2("anchor", pointRecord, engine::Vec2::ZERO));
            b2Vec2 offset = toB2(ValueMapUtils::tryGetVec2("offset", pointRecord, engine::Vec2::ZERO));
            // anchor is a fraction of the size measured from the centre, while offset is already
            // in world units: anchor.x = 0.5 with no offset reaches the right edge.
            p = offset + b2Vec2(anchor.x * width / PTM_RATIO, anchor.y * height / PTM_RATIO);
        }
        float torque = ValueMapUtils::tryGetFloat("torque", init, OVERRIDE + "torque", instance, 0);
        if (!PhysicsShapes::isUsable(p) || !std::isfinite(torque)) {
            reportDataError(label, "physics rotatePoint / torque", "not finite or out of range");
        } else if (b2Body* anchor = createAnchor(world, centre + p)) {
            b2RevoluteJointDef def;
            def.bodyA = anchor;
            def.bodyB = body;
            def.localAnchorA.SetZero();
            // The anchor stands at centre + p, so its own origin and the body's local p name the
            // same world point, provided the body is at centre and unrotated.
            def.localAnchorB = p;
            def.enableLimit = false;
            if (torque != 0) {
                def.enableMotor = true;
                def.motorSpeed = torque;
                def.maxMotorTorque = 1000;
            }
            holdAnchor(world.CreateJoint(&def), anchor);
        }
    }

    if (ValueMapUtils::tryGetBool("springAtCenter", init, OVERRIDE + "springAtCenter", instance, false)) {
        if (b2Body* anchor = createAnchor(world, centre)) {
            // A spring cannot move a body without mass, and Box2D's distance solver turns one into NaN.
            if (body->GetType() == b2_dynamicBody) {
                b2DistanceJointDef spring;
                spring.bodyA = anchor;
                spring.bodyB = body;
                spring.length = 0;
                // Box2D works out stiffness and damping from the masses for 1 Hz and a damping
                // ratio of 1, which is critical damping: the body returns without swinging back
                // and forth.
                b2LinearStiffness(spring.stiffness, spring.damping, 1.0f, 1.0f, anchor, body);
                holdAnchor(world.CreateJoint(&spring), anchor);
            }
            // A prismatic joint also locks rotation relative to the anchor, so this one leaves the
            // body just vertical movement.
            b2PrismaticJointDef slide;
            slide.bodyA = anchor;
            slide.bodyB = body;
            slide.localAxisA.Set(0, 1);
            slide.enableLimit = false;
            holdAnchor(world.CreateJoint(&slide), anchor);
        }
    }

    engine::Vec2 c =
        ValueMapUtils::tryGetVec2("constraints", init, OVERRIDE + "constraints", instance, engine::Vec2::ZERO);
    b2Vec2 axis = toB2(c);
    if (!axis.IsValid()) {
        reportDataError(label, "physics constraints", "not finite");
    } else if (axis.x != 0 || axis.y != 0) {
        if (b2Body* anchor = createAnchor(world, centre)) {
            axis.Normalize();  // leaves vectors shorter than epsilon as they are
            b2PrismaticJointDef slide;
            slide.bodyA = anchor;
            slide.bodyB = body;
            // Only the direction matters, as no limit is set: (3, 4) becomes (0.6, 0.8), and (-3,
            // -4) allows the same line.
            slide.localAxisA = axis;
            slide.enableLimit = false;
            holdAnchor(world.CreateJoint(&slide), anchor);
        }
    }

    float spin = ValueMapUtils::tryGetFloat("angularVelocity", init, OVERRIDE + "angularVelocity", instance, 0);
    if (!std::isfinite(spin)) {
        reportDataError(label, "physics angularVelocity", "not finite");
    } else if (spin != 0 && body->GetType() != b2_staticBody) {
        body->SetAwake(true);
        body->SetAngularVelocity(spin);
    }
}

int PhysicsAnchors::countAnchors(b2Body* body) { return body ? static_cast<int>(collectAnchors(body).size()) : 0; }

void PhysicsAnchors::destroyBodyWithAnchors(b2Body* body) {
    if (!body) return;
    b2World* world = body->GetWorld();
    // The anchors go first: Box2D destroys a body's joints with it, and the joints hold the record
    // of which anchors belong to the body. collectAnchors returns a finished list, so the joint
    // list may change during the loop.
    for (b2Body* anchor : collectAnchors(body)) world->DestroyBody(anchor);
    world->DestroyBody(body);
}
