#pragma once

#include <box2d/b2_math.h>
#include <box2d/b2_world_callbacks.h>

class AiComponent;
class GameDriver;
class RenderComponent;
class b2Body;
class b2Fixture;

namespace engine {
class Node;
}
namespace Quenda {
class Entity;
}

// What tasks and conditions read of their entity and of the hero, looked up at each run (a component
// may have been replaced since the last one), and the guarded ways they touch bodies.
namespace behaviour {

// Speeds, impulses, forces and ray lengths from data are cut to this (metres, seconds).
constexpr float DATA_LIMIT = 1000.0f;
// Not finite reads as 0; beyond the limit is cut to it.
float clampData(float value);
b2Vec2 clampData(const b2Vec2& value);

b2Body* bodyOf(const Quenda::Entity& entity);
RenderComponent* renderOf(const Quenda::Entity& entity);
engine::Node* nodeOf(const Quenda::Entity& entity);
AiComponent* aiOf(const Quenda::Entity& entity);
bool isFrozen(const Quenda::Entity& entity);
// The node's horizontal flip; false without a node.
bool isFlipped(const Quenda::Entity& entity);
// +1 when the entity faces +x, -1 when its node is flipped.
float sideOf(const Quenda::Entity& entity);
// The body's first fixture tagged Monster, or none.
b2Fixture* monsterFixture(const b2Body* body);

// The driver of the level being played; none outside one.
GameDriver* levelDriver();
// None outside a level or while the hero has no body.
b2Body* heroBody();
// The hero's data component holds true under the key ("invisible", "shield").
bool heroHas(const char* key);

// Static bodies are left alone; a non-zero velocity wakes the body.
void setVelocity(b2Body* body, const b2Vec2& velocity);
// Dynamic bodies only, at the centre of mass, waking them.
void applyImpulse(b2Body* body, const b2Vec2& impulse);

// Casts in the body's world; false (nothing cast) for a ray of zero length or one that is not finite,
// which Box2D would assert on.
bool castRay(const b2Body* body, b2RayCastCallback& callback, const b2Vec2& from, const b2Vec2& to);

// Ends at the first fixture with the tag; every other fixture lets the ray through.
class TagRay : public b2RayCastCallback {
public:
    explicit TagRay(int tag) : _tag(tag) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    bool found() const { return _found; }

private:
    int _tag;
    bool _found = false;
};

// Ends at the first solid fixture that belongs neither to the hero nor to the caster.
class ObstacleRay : public b2RayCastCallback {
public:
    explicit ObstacleRay(const b2Body* caster) : _caster(caster) {}
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override;
    bool hit() const { return _hit; }

private:
    const b2Body* _caster;
    bool _hit = false;
};

// Bounds the recursion of records built inside records (If, List, Delayed, And/Or, CmdList): each
// kind of record counts its own depth while it is being built.
template <typename Kind>
class BuildDepth {
public:
    static constexpr int MAX = 32;
    BuildDepth() { ++depth(); }
    ~BuildDepth() { --depth(); }
    BuildDepth(const BuildDepth&) = delete;
    BuildDepth& operator=(const BuildDepth&) = delete;
    static bool full() { return depth() >= MAX; }

private:
    static int& depth() {
        static int d = 0;
        return d;
    }
};

}  // namespace behaviour
