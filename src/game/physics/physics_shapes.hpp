#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_chain_shape.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <string>
#include <vector>

// Shapes checked before they reach Box2D, whose build asserts (and so aborts) on degenerate geometry.
// Each builder answers false with a reason and leaves the output untouched when the geometry is unsafe.
namespace PhysicsShapes {

// Coordinates and sizes beyond this many metres lose too much float precision for the solver.
constexpr float MAX_COORDINATE = 100000.0f;

bool isUsable(float v);
bool isUsable(const b2Vec2& v);

// A convex polygon of 3 to 8 vertices, neither collinear nor thinner than the linear slop.
bool makePolygon(b2PolygonShape& out, const std::vector<b2Vec2>& vertices, std::string& reason);
// A box of the half size around the centre; both half sizes must be positive.
bool makeBox(b2PolygonShape& out, const b2Vec2& halfSize, const b2Vec2& centre, std::string& reason);
bool makeCircle(b2CircleShape& out, const b2Vec2& centre, float radius, std::string& reason);
bool makeEdge(b2EdgeShape& out, const b2Vec2& a, const b2Vec2& b, std::string& reason);

// Drops points closer than the linear slop to their predecessor (and, for loops, the closing repeat of the
// first point); answers false when too few remain: 2 for an open chain, 3 for a loop.
bool cleanChainPoints(std::vector<b2Vec2>& points, bool loop, std::string& reason);
// An open chain with ghost vertices extrapolated from its ends, or a loop, from cleaned points.
void makeChain(b2ChainShape& out, const std::vector<b2Vec2>& cleanedPoints, bool loop);

// Whether adding a fixture of this shape and density keeps the body's rotational inertia positive:
// a small shape far from the body origin makes Box2D's mass update assert.
bool keepsMassValid(b2Body* body, const b2Shape& shape, float density, std::string& reason);

}  // namespace PhysicsShapes
