#include "behaviour/coded/electric.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <optional>

#include "behaviour/behaviour_support.hpp"
#include "behaviour/coded/coded_support.hpp"
#include "game/components/render/render_component.hpp"
#include "quenda/entity.hpp"

namespace {

constexpr float PI = 3.14159265358979f;
// The farthest a side is followed, in metres from the origin of the world.
constexpr float WALK_LIMIT = 1000.0f;

// How one side is followed: walk along `step`, probing along `probe`, until a probe misses.
struct Side {
    b2Vec2 step;
    b2Vec2 probe;
};

// A 1 m probe for ground: the distance to it, or none.
std::optional<float> probe(const b2Body& body, const b2Vec2& from, const b2Vec2& direction) {
    coded::GroundProbe ray;
    if (!behaviour::castRay(&body, ray, from, from + direction) || !ray.met) return std::nullopt;
    return ray.fraction;
}

bool withinLimit(const Side& side, const b2Vec2& p) {
    const float along = side.step.x != 0 ? p.x * side.step.x : p.y * side.step.y;
    // Walking towards +: below the limit; towards -: above 0.
    return (side.step.x + side.step.y) > 0 ? along < WALK_LIMIT : along < 0;
}

// Where the side turns: the outer corner of the platform; none when the walk reaches its limit or a
// probe finds nothing.
std::optional<b2Vec2> followSide(const b2Body& body, const Side& side, b2Vec2 at) {
    std::optional<float> last;
    for (; withinLimit(side, at); at += side.step) {
        std::optional<float> lambda = probe(body, at, side.probe);
        if (!lambda) break;
        last = lambda;
    }
    if (!last || !withinLimit(side, at)) return std::nullopt;
    const b2Vec2 surface = at + *last * side.probe;
    std::optional<float> back = probe(body, surface + 0.2f * side.probe, -side.step);
    if (!back) return std::nullopt;
    return surface - *back * side.step;
}

}  // namespace

void AiElectric::init() {
    AiProtocol::init();
    Quenda::Entity* entity = getEntity();
    if (!entity) return;
    _size = coded::tuningPair(*entity, "electric.size", b2Vec2(1, 1));
    _velocity = behaviour::clampData(coded::instanceFirst(*entity, "electric.velocity", 1));
    _interval = behaviour::clampData(coded::tuning(*entity, "electric.interval", 1));
    _current = b2Vec2(_velocity, 0);
    behaviour::setVelocity(behaviour::bodyOf(*entity), _current);
    if (_velocity < 0)
        if (RenderComponent* render = behaviour::renderOf(*entity)) render->flipX(true);
}

void AiElectric::buildPath(const b2Body& body) {
    _built = true;
    const float sx = _size.x, sy = _size.y, v = _velocity;
    // Per corner: the side followed, then the trigger and exit from the turning point k.
    struct Layout {
        Side side;
        b2Vec2 lower, size, exit;
        float angle;
        b2Vec2 velocity;
    };
    // Clockwise: the top's right end, the right side's bottom, the bottom's left end, the left side's top.
    const Layout clockwise[4] = {
        {{{1, 0}, {0, -1}}, {-sx / 2, 0}, {5 * sx, sy}, {sy / 2, -sx / 2}, -PI / 2, {0, -v}},
        {{{0, -1}, {-1, 0}}, {0, -5 * sx + sx / 2}, {sy, 5 * sx}, {-sx / 2, -sy / 2}, -PI, {-v, 0}},
        {{{-1, 0}, {0, 1}}, {-5 * sx + sx / 2, -sy}, {5 * sx, sy}, {-sy / 2, sx / 2}, PI / 2, {0, v}},
        {{{0, 1}, {1, 0}}, {-sy, -sy / 2}, {sy, 5 * sx}, {sx / 2, sy / 2}, 0, {v, 0}},
    };
    // Its mirror image, for a negative speed.
    const Layout counterClockwise[4] = {
        {{{-1, 0}, {0, -1}}, {-5 * sx + sx / 2, 0}, {5 * sx, sy}, {-sy / 2, -sx / 2}, PI / 2, {0, v}},
        {{{0, -1}, {1, 0}}, {-sy, -5 * sx + sx / 2}, {sy, 5 * sx}, {sx / 2, -sy / 2}, PI, {-v, 0}},
        {{{1, 0}, {0, 1}}, {-sx / 2, -sy}, {5 * sx, sy}, {sy / 2, sx / 2}, -PI / 2, {0, -v}},
        {{{0, 1}, {-1, 0}}, {0, -sx / 2}, {sy, 5 * sx}, {-sx / 2, sy / 2}, 0, {v, 0}},
    };
    const Layout* layouts = v > 0 ? clockwise : counterClockwise;
    b2Vec2 at = body.GetPosition();
    for (int i = 0; i < 4; ++i) {
        const Layout& l = layouts[i];
        std::optional<b2Vec2> k = followSide(body, l.side, at);
        // Past a side with no corner the outline is unknown: the path ends there.
        if (!k) return;
        Corner corner;
        corner.lower = *k + l.lower;
        corner.size = l.size;
        corner.exit = *k + l.exit;
        corner.angle = l.angle;
        corner.velocity = l.velocity;
        _path.push_back(corner);
        at = corner.exit;
    }
}

void AiElectric::update(float dt) {
    AiProtocol::update(dt);
    Quenda::Entity* entity = getEntity();
    b2Body* body = entity && isBound() ? behaviour::bodyOf(*entity) : nullptr;
    if (!body) return;
    if (!_built) buildPath(*body);
    _timer += dt;
    if (!(_timer >= _interval)) return;
    _timer -= _interval;
    check(*entity, *body);
}

void AiElectric::check(Quenda::Entity& entity, b2Body& body) {
    const bool frozen = behaviour::isFrozen(entity);
    if (!frozen) {
        for (size_t i = 0; i < _path.size(); ++i) {
            const Corner& corner = _path[i];
            if (static_cast<int>(i) == _last || !corner.contains(body.GetPosition())) continue;
            _last = static_cast<int>(i);
            _current = corner.velocity;
            if (!body.GetWorld()->IsLocked()) body.SetTransform(corner.exit, corner.angle);
            break;
        }
    }
    behaviour::setVelocity(&body, frozen ? b2Vec2(0, 0) : _current);
}
