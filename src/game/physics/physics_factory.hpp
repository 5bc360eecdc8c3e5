#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <string>
#include <vector>

#include "data/data_enums.hpp"
#include "game/physics/body_user_data.hpp"

// How one fixture is set up; the defaults are Box2D's.
struct FixtureSettings {
    float density = 0.0f;
    float friction = 0.2f;
    float restitution = 0.0f;
    bool sensor = false;
    b2Filter filter;
    int tag = 0;
};

// Bodies and fixtures that code builds: the hero, platforms, boxes. Every operation checks its geometry
// first and answers null (logging the reason) instead of letting Box2D abort; none works while the world
// is locked (queue such work through PhysicsWorld::whenUnlocked).
class PhysicsFactory {
public:
    // Fixture tags of the hero's fixtures.
    static constexpr int TAG_CHARACTER_BODY = static_cast<int>(PhysicsTag::CharacterBody);
    static constexpr int TAG_CHARACTER_ARM = static_cast<int>(PhysicsTag::CharacterArm);
    static constexpr int TAG_CHARACTER_FOOT = static_cast<int>(PhysicsTag::CharacterFoot);

    // The hero: dynamic, fixed rotation, gravity scale 4.5, with the fixtures below.
    static b2Body* createCharacterBox(b2World& world, const b2Vec2& size);
    // Adds the hero's octagon, foot sensor and two arm sensors to a body; false when the size is unusable.
    static bool createCharacterBox(b2Body* body, const b2Vec2& size);
    static b2Body* createSolidBox(b2World& world, const b2Vec2& size, b2BodyType type, BodyUserData userData,
                                  bool sensor);
    // Four two-sided edges around the box: top, bottom, left, right.
    static b2Body* createEdgeBox(b2World& world, const b2Vec2& size, b2BodyType type, BodyUserData userData,
                                 bool sensor);
    // A static edge box at the centre with the platform filter; body and fixtures carry the tag.
    static b2Body* createPlatform(b2World& world, const b2Vec2& size, const b2Vec2& centre, int tag, bool sensor);
    // A static chain platform at the position (a loop when closed), stopping bodies on both of its sides
    // whichever way it was drawn. Its fixtures carry the tag; callers may retag every fixture of the body.
    static b2Body* createPlatform(b2World& world, const b2Vec2& position, const std::vector<b2Vec2>& vertices,
                                  bool closed, int tag, bool sensor);
    // A closed four-vertex chain around the rectangle of the size at the centre.
    static bool createEdgeFixture(b2Body* body, const b2Vec2& size, const b2Vec2& centre, float density, float friction,
                                  float restitution, int tag, bool sensor, const b2Filter& filter);

    // Far above any bounce a level wants, far below what overflows the solver.
    static constexpr float MAX_RESTITUTION = 1000.0f;

    // The checked building blocks. Null (and the reason) when the body's world is locked or the mass would
    // become invalid.
    static b2Fixture* addFixture(b2Body* body, const b2Shape& shape, const FixtureSettings& settings,
                                 std::string& reason);
    // Box2D's chains collide on one side only; the chain goes in once per winding so that it is solid from
    // both sides, with smooth junctions. Answers the first fixture; the points are cleaned first.
    static b2Fixture* addChain(b2Body* body, std::vector<b2Vec2> points, bool loop, const FixtureSettings& settings,
                               std::string& reason);
    // A body from a definition whose numbers are checked first (position, angle, velocities, damping).
    static b2Body* createBody(b2World& world, const b2BodyDef& def, std::string& reason);
    // Box2D leaves a dynamic body without density massless: it ignores gravity and its joints turn its
    // position into NaN. Such a body gets a mass of 1 kg at its origin (no rotational inertia), as content
    // written for the old rule expects.
    static void giveUnitMassIfMassless(b2Body* body);
};

// Content that cannot be built is reported once through the log and skipped.
void reportPhysicsDataError(const std::string& what, const std::string& reason);
