/*
 * Creates Box2D bodies and fixtures, checking the values before Box2D sees them. The basic calls,
 * createBody, addFixture and addChain, return null and give the cause in `reason`; the ready-made
 * boxes and platforms build on them, log the cause and remove what they had half built. Nothing
 * can be created while the world is inside a step, so callers must defer such work themselves.
 */
#include "game/physics/physics_factory.hpp"

#include <cmath>

#include "engine/base/log.hpp"
#include "game/physics/collision_filters.hpp"
#include "game/physics/physics_shapes.hpp"

namespace {

// True means locked, with `reason` filled in, so callers give up on true.
bool lockedWorld(b2World& world, std::string& reason) {
    if (!world.IsLocked()) return false;
    reason = "physics world is locked (inside a step); the work must be deferred";
    return true;
}

// Null is passed when no body exists yet. Destroying a body takes the fixtures already on it
// along, so a partly built one needs no other clean-up.
b2Body* failBody(b2World& world, b2Body* body, const char* what, const std::string& reason) {
    if (body) world.DestroyBody(body);
    reportPhysicsDataError(what, reason);
    return nullptr;
}

// Counter-clockwise from the bottom left: size (2, 1) about (0, 0) gives (-1, -0.5), (1, -0.5),
// (1, 0.5), (-1, 0.5). buildEdgeBox picks its sides by these indices.
std::vector<b2Vec2> boxCorners(const b2Vec2& size, const b2Vec2& centre) {
    float hw = size.x / 2, hh = size.y / 2;
    return {{centre.x - hw, centre.y - hh},
            {centre.x + hw, centre.y - hh},
            {centre.x + hw, centre.y + hh},
            {centre.x - hw, centre.y + hh}};
}

}  // namespace

void reportPhysicsDataError(const std::string& what, const std::string& reason) {
    engine::logError("physics data error: " + what + ": " + reason);
}

b2Fixture* PhysicsFactory::addFixture(b2Body* body, const b2Shape& shape, const FixtureSettings& s,
                                      std::string& reason) {
    if (!body) {
        reason = "no body";
        return nullptr;
    }
    if (lockedWorld(*body->GetWorld(), reason)) return nullptr;
    // Must come before the range checks below: NaN < 0 is false, so NaN would pass them.
    if (!std::isfinite(s.friction) || !std::isfinite(s.restitution) || !std::isfinite(s.density)) {
        reason = "fixture friction, restitution or density not finite";
        return nullptr;
    }
    if (s.density < 0) {
        reason = "negative density";
        return nullptr;
    }
    // Box2D mixes frictions by a square root (NaN for one negative) and a huge restitution overflows the
    // contact impulse; either turns the bodies' positions into NaN.
    if (s.friction < 0) {
        reason = "negative friction";
        return nullptr;
    }
    if (s.restitution < 0 || s.restitution > MAX_RESTITUTION) {
        reason = "restitution outside 0.." + std::to_string(static_cast<int>(MAX_RESTITUTION));
        return nullptr;
    }
    if (!PhysicsShapes::keepsMassValid(body, shape, s.density, reason)) return nullptr;
    b2FixtureDef def;
    // Box2D clones the shape in CreateFixture, so the caller's shape may be a local that goes out
    // of scope.
    def.shape = &shape;
    def.density = s.density;
    def.friction = s.friction;
    def.restitution = s.restitution;
    def.isSensor = s.sensor;
    def.filter = s.filter;
    b2Fixture* f = body->CreateFixture(&def);
    setFixtureTag(f, s.tag);
    return f;
}

// Makes two fixtures with the same settings, one for each direction of the points, because a Box2D
// chain collides on one side only. Just the first is returned, though both stay on the body. If
// the second fails the first is removed, so a chain is never left one-sided.
b2Fixture* PhysicsFactory::addChain(b2Body* body, std::vector<b2Vec2> points, bool loop, const FixtureSettings& s,
                                    std::string& reason) {
    if (!PhysicsShapes::cleanChainPoints(points, loop, reason)) return nullptr;
    b2ChainShape forward, backward;
    PhysicsShapes::makeChain(forward, points, loop);
    std::vector<b2Vec2> reversed(points.rbegin(), points.rend());
    PhysicsShapes::makeChain(backward, reversed, loop);
    b2Fixture* first = addFixture(body, forward, s, reason);
    if (!first) return nullptr;
    if (!addFixture(body, backward, s, reason)) {
        body->DestroyFixture(first);
        return nullptr;
    }
    return first;
}

// Refuses bad values instead of correcting them. A negative gravity scale is allowed; it only has
// to be finite.
b2Body* PhysicsFactory::createBody(b2World& world, const b2BodyDef& def, std::string& reason) {
    if (lockedWorld(world, reason)) return nullptr;
    if (!PhysicsShapes::isUsable(def.position) || !std::isfinite(def.angle) || !def.linearVelocity.IsValid() ||
        !std::isfinite(def.angularVelocity)) {
        reason = "body position, angle or velocity not finite or out of range";
        return nullptr;
    }
    if (!std::isfinite(def.linearDamping) || def.linearDamping < 0 || !std::isfinite(def.angularDamping) ||
        def.angularDamping < 0) {
        reason = "negative or non-finite damping";
        return nullptr;
    }
    if (!std::isfinite(def.gravityScale)) {
        reason = "gravity scale not finite";
        return nullptr;
    }
    return world.CreateBody(&def);
}

void PhysicsFactory::giveUnitMassIfMassless(b2Body* body) {
    if (!body || body->GetType() != b2_dynamicBody || body->GetMass() > 0.0f || body->GetWorld()->IsLocked()) return;
    b2MassData unit;
    unit.mass = 1.0f;
    unit.center.SetZero();
    unit.I = 0.0f;
    body->SetMassData(&unit);
}

// All four shapes are made before the first fixture, so a bad size leaves the body untouched. The
// body belongs to the caller and is not destroyed on failure.
bool PhysicsFactory::createCharacterBox(b2Body* body, const b2Vec2& size) {
    std::string reason;
    float hw = size.x / 2, hh = size.y / 2;
    b2PolygonShape octagon, foot, leftArm, rightArm;
    // For size (1, 2), hw is 0.5 and hh is 1. The octagon's flat underside is then 0.6 wide, the
    // foot spans y -1.2 to -0.8 and so reaches 0.2 below it, and the left arm spans x -0.65 to
    // -0.45, sticking out 0.15 past the side.
    bool ok = PhysicsShapes::makePolygon(octagon,
                                         {{-hw, 0.7f * hh},
                                          {-hw, -0.7f * hh},
                                          {-0.6f * hw, -hh},
                                          {0.6f * hw, -hh},
                                          {hw, -0.7f * hh},
                                          {hw, 0.7f * hh},
                                          {0.6f * hw, hh},
                                          {-0.6f * hw, hh}},
                                         reason) &&
              PhysicsShapes::makeBox(foot, {0.8f * hw, 0.2f * hh}, {0, -hh}, reason) &&
              PhysicsShapes::makeBox(leftArm, {0.2f * hw, 0.8f * hh}, {-hw - 0.05f, 0}, reason) &&
              PhysicsShapes::makeBox(rightArm, {0.2f * hw, 0.8f * hh}, {hw + 0.05f, 0}, reason);
    if (!ok) {
        reportPhysicsDataError("hero body", reason);
        return false;
    }
    FixtureSettings bodySettings;
    bodySettings.density = 1.0f;
    bodySettings.friction = 0.1f;
    bodySettings.restitution = 0.1f;
    bodySettings.filter = CollisionFilters::character();
    bodySettings.tag = TAG_CHARACTER_BODY;
    FixtureSettings sensor;
    sensor.sensor = true;
    sensor.filter = CollisionFilters::character();
    FixtureSettings footSettings = sensor, armSettings = sensor;
    footSettings.tag = TAG_CHARACTER_FOOT;
    armSettings.tag = TAG_CHARACTER_ARM;
    std::vector<b2Fixture*> made;
    for (auto [shape, settings] : {std::pair{&octagon, &bodySettings}, std::pair{&foot, &footSettings},
                                   std::pair{&leftArm, &armSettings}, std::pair{&rightArm, &armSettings}}) {
        b2Fixture* f = addFixture(body, *shape, *settings, reason);
        if (!f) {
            // Takes back the fixtures made in this call, leaving any others on the body alone.
            for (b2Fixture* m : made) body->DestroyFixture(m);
            reportPhysicsDataError("hero body", reason);
            return false;
        }
        made.push_back(f);
    }
    return true;
}

b2Body* PhysicsFactory::createCharacterBox(b2World& world, const b2Vec2& size) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = true;
    def.gravityScale = 4.5f;
    std::string reason;
    b2Body* body = createBody(world, def, reason);
    if (!body) return failBody(world, nullptr, "hero body", reason);
    // The call has already logged the cause, so the body is destroyed directly and not through
    // failBody, which would report it twice.
    if (!createCharacterBox(body, size)) {
        world.DestroyBody(body);
        return nullptr;
    }
    return body;
}

b2Body* PhysicsFactory::createSolidBox(b2World& world, const b2Vec2& size, b2BodyType type, BodyUserData userData,
                                       bool sensor) {
    std::string reason;
    b2PolygonShape box;
    // The shape comes first, so that a bad size is found before there is a body to undo.
    if (!PhysicsShapes::makeBox(box, {size.x / 2, size.y / 2}, {0, 0}, reason))
        return failBody(world, nullptr, "solid box", reason);
    b2BodyDef def;
    def.type = type;
    b2Body* body = createBody(world, def, reason);
    if (!body) return failBody(world, nullptr, "solid box", reason);
    FixtureSettings s;
    s.sensor = sensor;
    if (!addFixture(body, box, s, reason)) return failBody(world, body, "solid box", reason);
    giveUnitMassIfMassless(body);
    userData.applyTo(body);
    return body;
}

namespace {

// Four separate edge fixtures around the body's origin; the place in the world comes from the
// body's position alone. All edges are made before the body, so a bad one costs nothing.
b2Body* buildEdgeBox(b2World& world, const b2Vec2& size, const b2Vec2& position, b2BodyType type, BodyUserData userData,
                     const FixtureSettings& s, const char* what) {
    std::string reason;
    if (!(size.x > 0) || !(size.y > 0) || !std::isfinite(size.x) || !std::isfinite(size.y))
        return failBody(world, nullptr, what, "box size not positive");
    std::vector<b2Vec2> c = boxCorners(size, {0, 0});
    // top, bottom, left, right
    const b2Vec2 ends[4][2] = {{c[3], c[2]}, {c[0], c[1]}, {c[0], c[3]}, {c[1], c[2]}};
    b2EdgeShape edges[4];
    for (int i = 0; i < 4; ++i)
        if (!PhysicsShapes::makeEdge(edges[i], ends[i][0], ends[i][1], reason))
            return failBody(world, nullptr, what, reason);
    b2BodyDef def;
    def.type = type;
    def.position = position;
    b2Body* body = PhysicsFactory::createBody(world, def, reason);
    if (!body) return failBody(world, nullptr, what, reason);
    for (const b2EdgeShape& edge : edges)
        if (!PhysicsFactory::addFixture(body, edge, s, reason)) return failBody(world, body, what, reason);
    // Edges have no area, so a dynamic edge box gets its mass only from here; other body types are
    // left as they are.
    PhysicsFactory::giveUnitMassIfMassless(body);
    userData.applyTo(body);
    return body;
}

}  // namespace

b2Body* PhysicsFactory::createEdgeBox(b2World& world, const b2Vec2& size, b2BodyType type, BodyUserData userData,
                                      bool sensor) {
    FixtureSettings s;
    s.sensor = sensor;
    return buildEdgeBox(world, size, {0, 0}, type, userData, s, "edge box");
}

// The tag goes both on the fixtures and into the body's user data, so a contact can be told by
// either.
b2Body* PhysicsFactory::createPlatform(b2World& world, const b2Vec2& size, const b2Vec2& centre, int tag, bool sensor) {
    FixtureSettings s;
    s.sensor = sensor;
    s.tag = tag;
    s.filter = CollisionFilters::platform();
    return buildEdgeBox(world, size, centre, b2_staticBody, BodyUserData::fromTag(tag), s, "platform");
}

// The vertices are relative to `position`. The type is not set because b2BodyDef starts out
// static.
b2Body* PhysicsFactory::createPlatform(b2World& world, const b2Vec2& position, const std::vector<b2Vec2>& vertices,
                                       bool closed, int tag, bool sensor) {
    std::string reason;
    b2BodyDef def;
    def.position = position;
    b2Body* body = createBody(world, def, reason);
    if (!body) return failBody(world, nullptr, "platform", reason);
    FixtureSettings s;
    s.sensor = sensor;
    s.filter = CollisionFilters::platform();
    s.tag = tag;
    if (!addChain(body, vertices, closed, s, reason)) return failBody(world, body, "platform", reason);
    BodyUserData::fromTag(tag).applyTo(body);
    return body;
}

bool PhysicsFactory::createEdgeFixture(b2Body* body, const b2Vec2& size, const b2Vec2& centre, float density,
                                       float friction, float restitution, int tag, bool sensor,
                                       const b2Filter& filter) {
    std::string reason;
    // A negative size has to be caught here: (-2, 1) would still give four distinct corners,
    // merely in clockwise order.
    if (!(size.x > 0) || !(size.y > 0) || !std::isfinite(size.x) || !std::isfinite(size.y)) {
        reportPhysicsDataError("edge fixture", "box size not positive");
        return false;
    }
    // Filled by position, so the order must match the members of FixtureSettings.
    FixtureSettings s{density, friction, restitution, sensor, filter, tag};
    if (!addChain(body, boxCorners(size, centre), true, s, reason)) {
        reportPhysicsDataError("edge fixture", reason);
        return false;
    }
    return true;
}
