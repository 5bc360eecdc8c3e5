/*
 * Checks geometry and builds Box2D shapes from it, so that degenerate input ends in false and a
 * reason instead of an assert. The polygon, box, circle and edge builders write their output only
 * after the last check has passed; boxes are built as polygons. Chains take two calls:
 * cleanChainPoints must succeed before makeChain, which checks nothing itself. keepsMassValid is a
 * separate question about a finished shape and the body it is meant for, to be asked before the
 * fixture is added. The functions share no state.
 */
#include "game/physics/physics_shapes.hpp"

#include <cfloat>
#include <cmath>

namespace PhysicsShapes {

namespace {

// Double precision for the hull: products of coordinates near 100000 reach 1e10, where
// neighbouring floats lie 1024 apart and small differences would vanish.
struct D2 {
    double x, y;
};
// Twice the signed area of the triangle o, a, b: positive when b lies left of the line from o to
// a. For (0,0), (1,0), (0,1) it is 1.
double cross(D2 o, D2 a, D2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
double dist(D2 a, D2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool allUsable(const std::vector<b2Vec2>& points, std::string& reason) {
    for (const b2Vec2& p : points) {
        if (!isUsable(p)) {
            reason = "vertex not finite or out of range";
            return false;
        }
    }
    return true;
}

}  // namespace

// The bound is inclusive; NaN and infinity fail.
bool isUsable(float v) { return std::isfinite(v) && std::fabs(v) <= MAX_COORDINATE; }
bool isUsable(const b2Vec2& v) { return isUsable(v.x) && isUsable(v.y); }

bool makePolygon(b2PolygonShape& out, const std::vector<b2Vec2>& vertices, std::string& reason) {
    if (vertices.size() < 3) {
        reason = "polygon with fewer than 3 vertices";
        return false;
    }
    // Counts the vertices as given, before welding, so duplicates use up the allowance.
    if (vertices.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
        reason = "polygon with more than " + std::to_string(b2_maxPolygonVertices) + " vertices";
        return false;
    }
    if (!allUsable(vertices, reason)) return false;

    // Weld as Box2D does, then wrap the hull; its result must be fat enough that Box2D's own float hull agrees.
    std::vector<D2> ps;
    // Compared in float, as Box2D does, so that both drop the same points; the first of a close
    // group stays.
    const float weld = 0.5f * b2_linearSlop;
    for (const b2Vec2& v : vertices) {
        bool unique = true;
        for (const D2& q : ps)
            if (b2DistanceSquared(v, b2Vec2(float(q.x), float(q.y))) < weld * weld) unique = false;
        if (unique) ps.push_back({v.x, v.y});
    }
    if (ps.size() < 3) {
        reason = "degenerate polygon (coincident vertices)";
        return false;
    }
    size_t start = 0;
    // The rightmost point, the lowest one on a tie, is certain to be a corner of the hull, so the
    // walk can start and end there.
    for (size_t i = 1; i < ps.size(); ++i)
        if (ps[i].x > ps[start].x || (ps[i].x == ps[start].x && ps[i].y < ps[start].y)) start = i;
    std::vector<D2> hull;
    size_t ih = start;
    // Gift wrapping: each round finds the next corner. The guard ends the walk even if rounding
    // keeps it from returning to the start.
    for (size_t guard = 0; guard <= ps.size(); ++guard) {
        hull.push_back(ps[ih]);
        size_t ie = 0;
        for (size_t j = 1; j < ps.size(); ++j) {
            // The candidate is still the current corner and gives no direction, so the next point
            // replaces it.
            if (ie == ih) {
                ie = j;
                continue;
            }
            double c = cross(ps[ih], ps[ie], ps[j]);
            double r2 = dist(ps[ih], ps[ie]), v2 = dist(ps[ih], ps[j]);
            // Takes points to the right of the candidate line, and the farther one when in line.
            // From (0,0), with (1,0), (2,0) and (2,2) to choose from, the next corner is (2,0),
            // and (1,0) drops out.
            if (c < 0 || (c == 0 && v2 > r2)) ie = j;
        }
        ih = ie;
        if (ie == start) break;
    }
    // Points on one line give a walk to the far end and back, which is two corners.
    if (hull.size() < 3) {
        reason = "collinear polygon";
        return false;
    }
    // Counter-clockwise order for the checks below.
    double area2 = 0;
    for (size_t i = 0; i < hull.size(); ++i) {
        const D2& a = hull[i];
        const D2& b = hull[(i + 1) % hull.size()];
        area2 += a.x * b.y - a.y * b.x;
    }
    // In clockwise order the cross products below would be negative, and a good polygon would be
    // refused as too thin.
    if (area2 < 0) std::vector<D2>(hull.rbegin(), hull.rend()).swap(hull);
    double slop = b2_linearSlop;
    double width = INFINITY;
    for (size_t i = 0; i < hull.size(); ++i) {
        const D2& a = hull[i];
        const D2& b = hull[(i + 1) % hull.size()];
        double len = dist(a, b);
        // Also keeps the division by the length below away from zero.
        if (len < slop) {
            reason = "polygon edge shorter than the linear slop";
            return false;
        }
        double far = 0;
        // Cross product over length is the height above the edge. The smallest of these maxima is
        // the polygon's width: a triangle of base 1 and height 0.004 fails against a slop of
        // 0.005.
        for (const D2& p : hull) far = std::max(far, cross(a, b, p) / len);
        width = std::min(width, far);
    }
    if (width < slop) {
        reason = "polygon thinner than the linear slop (collinear or tiny)";
        return false;
    }
    std::vector<b2Vec2> pts;
    for (const D2& p : hull) pts.emplace_back(float(p.x), float(p.y));
    out.Set(pts.data(), static_cast<int32>(pts.size()));
    return true;
}

bool makeBox(b2PolygonShape& out, const b2Vec2& halfSize, const b2Vec2& centre, std::string& reason) {
    if (!std::isfinite(halfSize.x) || !std::isfinite(halfSize.y) || !(halfSize.x > 0) || !(halfSize.y > 0)) {
        reason = "box size not positive";
        return false;
    }
    const b2Vec2& c = centre;
    const b2Vec2& h = halfSize;
    // The range of the corners and the minimum thickness are checked there, so a tiny positive
    // half size can still be refused.
    return makePolygon(
        out, {{c.x - h.x, c.y - h.y}, {c.x + h.x, c.y - h.y}, {c.x + h.x, c.y + h.y}, {c.x - h.x, c.y + h.y}}, reason);
}

bool makeCircle(b2CircleShape& out, const b2Vec2& centre, float radius, std::string& reason) {
    if (!isUsable(centre)) {
        reason = "circle centre not finite or out of range";
        return false;
    }
    // The lower bound is the linear slop, not zero.
    if (!std::isfinite(radius) || !(radius >= b2_linearSlop) || radius > MAX_COORDINATE) {
        reason = "circle radius not positive";
        return false;
    }
    out.m_p = centre;
    out.m_radius = radius;
    return true;
}

bool makeEdge(b2EdgeShape& out, const b2Vec2& a, const b2Vec2& b, std::string& reason) {
    if (!isUsable(a) || !isUsable(b)) {
        reason = "edge vertex not finite or out of range";
        return false;
    }
    if (!(b2DistanceSquared(a, b) > b2_linearSlop * b2_linearSlop)) {
        reason = "edge shorter than the linear slop";
        return false;
    }
    out.SetTwoSided(a, b);
    return true;
}

bool cleanChainPoints(std::vector<b2Vec2>& points, bool loop, std::string& reason) {
    if (!allUsable(points, reason)) return false;
    const float slop2 = b2_linearSlop * b2_linearSlop;
    std::vector<b2Vec2> kept;
    // Distance is measured from the last point kept, so small steps add up: with a slop of 0.005,
    // x values 0, 0.003, 0.006 leave 0 and 0.006.
    for (const b2Vec2& p : points)
        if (kept.empty() || b2DistanceSquared(kept.back(), p) > slop2) kept.push_back(p);
    // CreateLoop joins the last point to the first by itself, so a repeated first point would make
    // an edge of no length.
    if (loop)
        while (kept.size() > 1 && !(b2DistanceSquared(kept.back(), kept.front()) > slop2)) kept.pop_back();
    size_t needed = loop ? 3 : 2;
    if (kept.size() < needed) {
        reason = loop ? "loop with fewer than 3 distinct points" : "chain with fewer than 2 distinct points";
        return false;
    }
    // On failure the caller's points stay as they were.
    points.swap(kept);
    return true;
}

void makeChain(b2ChainShape& out, const std::vector<b2Vec2>& pts, bool loop) {
    // Box2D asserts when a chain is created in a shape that already holds vertices.
    out.Clear();
    if (loop) {
        out.CreateLoop(pts.data(), static_cast<int32>(pts.size()));
        return;
    }
    size_t n = pts.size();
    // Each ghost vertex mirrors the neighbour through the end point, so the chain seems to run
    // straight on: (0,0), (1,0) gets (-1,0) and (2,0). This reads two points, hence the need for
    // cleaned input.
    b2Vec2 prev = pts[0] + (pts[0] - pts[1]);
    b2Vec2 next = pts[n - 1] + (pts[n - 1] - pts[n - 2]);
    out.CreateChain(pts.data(), static_cast<int32>(n), prev, next);
}

bool keepsMassValid(b2Body* body, const b2Shape& shape, float density, std::string& reason) {
    // In these cases Box2D computes no rotational inertia from the new shape, so there is nothing
    // to go wrong.
    if (!body || body->GetType() != b2_dynamicBody || density == 0.0f || body->IsFixedRotation()) return true;
    // The same sums as the body's mass update, newest fixture first as in its fixture list.
    float mass = 0.0f, inertia = 0.0f;
    b2Vec2 centre(0.0f, 0.0f);
    b2MassData md;
    // The new shape comes first because Box2D puts a new fixture at the head of the list, and
    // float sums depend on the order.
    shape.ComputeMass(&md, density);
    mass += md.mass;
    centre += md.mass * md.center;
    inertia += md.I;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        if (f->GetDensity() == 0.0f) continue;
        f->GetMassData(&md);
        mass += md.mass;
        centre += md.mass * md.center;
        inertia += md.I;
    }
    if (!(inertia > 0.0f)) return true;
    if (mass > 0.0f) centre *= 1.0f / mass;
    // Moves the inertia from the body origin to the centre of mass. A unit box of mass 1 at
    // distance 10 has about 100.17 - 100 = 0.17 left.
    float central = inertia - mass * b2Dot(centre, centre);
    // The margin grows with the inertia to cover rounding: the same box at distance 1000 needs
    // more than about 7.6 and is refused.
    if (!(central > 64.0f * FLT_EPSILON * inertia)) {
        reason = "shape too small for its distance from the body origin";
        return false;
    }
    return true;
}

}  // namespace PhysicsShapes
