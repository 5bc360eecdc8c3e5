/*
 * Fires gleams from a coil, each cut short where a ray meets ground, with a ball at the hit. The
 * update charges a timer, shows the charge on the progress decoration and, when the cooldown is
 * reached, fires the direction of the current step or all four. Firing casts the ray first,
 * because the measured length decides the size handed to the factory, the scale of the picture and
 * whether a ball is built. Gleam and ball then join the coil's parent node and are placed through
 * the level driver.
 */
#include "behaviour/coded/tesla.hpp"

#include <box2d/b2_body.h>

#include <cmath>

#include "behaviour/behaviour_support.hpp"
#include "behaviour/coded/coded_support.hpp"
#include "data/data_error.hpp"
#include "engine/scene/node.hpp"
#include "game/components/render/render_component.hpp"
#include "game/decor/decor_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/entity_factory.hpp"
#include "quenda/entity.hpp"

namespace {

// Pixels per metre: body positions and lengths times this give map coordinates.
constexpr float TILE = 48.0f;

// Puts the entity's node under `parent`, leaving any other parent.
void adopt(Quenda::Entity& entity, engine::Node& parent) {
    engine::Node* node = behaviour::nodeOf(entity);
    if (!node) return;
    // Without this reference, leaving the old parent could destroy the node before it is added to
    // the new one.
    engine::RefPtr<engine::Node> keep(node);
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    parent.addChild(keep, 0);
}

}  // namespace

void AiTesla::init() {
    AiProtocol::init();
    Quenda::Entity* entity = getEntity();
    if (!entity) return;
    _horizontal = coded::tuningMap(*entity, "tesla.gleam_hor");
    _vertical = coded::tuningMap(*entity, "tesla.gleam_ver");
    _ball = coded::tuningMap(*entity, "tesla.gleam_ball");
    // The fallback is 1 rather than 0, since the update divides by the cooldown and subtracts it.
    _cooldown = coded::period(*entity, "tesla.cooldown", 1, 1);
    _offsetHor = behaviour::clampData(coded::tuning(*entity, "tesla.offset_hor", 1));
    _offsetVer = behaviour::clampData(coded::tuning(*entity, "tesla.offset_ver", 1));
    _maxLength = behaviour::clampData(coded::tuning(*entity, "tesla.max_length", 1));
    // A starting charge, which a placed coil can set for itself to fire out of step with others.
    // With a cooldown of 1 and a start of 0.75, the first shot comes after 0.25 s.
    _timer = behaviour::clampData(coded::instanceFirst(*entity, "antenna.t0", 0));
}

ProgressDecor* AiTesla::progress(Quenda::Entity& entity) {
    // The weak reference tells whether the raw pointer still leads to a living decoration; once it
    // has expired, the bar is looked up afresh.
    if (_progress && !_progressLife.expired()) return _progress;
    auto* decor = entity.getComponent<DecorComponent>();
    _progress = decor ? decor->getDecor<ProgressDecor>() : nullptr;
    _progressLife = engine::WeakRef<engine::Ref>(_progress);
    return _progress;
}

void AiTesla::update(float dt) {
    Quenda::Entity* entity = getEntity();
    if (!entity || !isBound()) return;
    _timer += dt;
    // Set before the cooldown is subtracted, so the bar gets its full value on the update that
    // fires.
    if (ProgressDecor* bar = progress(*entity)) bar->setValue(_timer / _cooldown);
    if (_timer < _cooldown) return;
    _timer -= _cooldown;
    // Keeps the coil alive to the end of the update, even if firing drops the other references to
    // it.
    engine::RefPtr<Quenda::Entity> held(entity);
    if (_step < ALL_FOUR) {
        fire(*entity, static_cast<Direction>(_step));
    } else {
        for (Direction d : {LEFT, UP, RIGHT, DOWN}) fire(*entity, d);
    }
    // Steps 0 to 3 are the values of Direction in their declared order, 4 is all four at once, and
    // then the cycle restarts at 0.
    _step = _step < ALL_FOUR ? _step + 1 : 0;
}

engine::RefPtr<Quenda::Entity> AiTesla::build(const DataMap& prototype, const char* key, const DataMap* instance) {
    // Told apart by address, so the caller must pass the member map itself; a copy would count as
    // the ball.
    const int which = &prototype == &_horizontal ? 0 : &prototype == &_vertical ? 1 : 2;
    engine::RefPtr<Quenda::Entity> made =
        prototype.empty() ? nullptr : EntityFactory::createFromPrototype(prototype, instance);
    if (!made && !_reported[which]) {
        _reported[which] = true;
        reportDataError("data", key, "no gleam prototype that can be built; the coil fires nothing of it");
    }
    return made;
}

void AiTesla::fire(Quenda::Entity& entity, Direction direction) {
    b2Body* body = behaviour::bodyOf(entity);
    engine::Node* node = behaviour::nodeOf(entity);
    GameDriver* driver = behaviour::levelDriver();
    // Written as a negated comparison so that a length that is not a number is turned away as
    // well.
    if (!body || !node || !node->getParent() || !driver || !(_maxLength > 0)) return;
    const bool horizontal = direction == LEFT || direction == RIGHT;
    const b2Vec2 unit = direction == LEFT    ? b2Vec2(-1, 0)
                        : direction == UP    ? b2Vec2(0, 1)
                        : direction == RIGHT ? b2Vec2(1, 0)
                                             : b2Vec2(0, -1);
    const b2Vec2 from = body->GetPosition() + (horizontal ? _offsetHor : _offsetVer) * unit;
    coded::GroundProbe ray;
    behaviour::castRay(body, ray, from, from + _maxLength * unit);
    // A hit at fraction 0 would give a gleam of no length, so it counts as a miss: full length and
    // no ball.
    const bool met = ray.met && ray.fraction > 0;
    const float d = met ? ray.fraction * _maxLength : _maxLength;
    // With a maximum of 4 and a hit at 0.5, d is 2. Fired right from x = 1, the centre is at 2,
    // the width is 96 pixels and the left edge lies at 96 - 48 = 48.
    const b2Vec2 centre = from + (d / 2) * unit;
    const float width = horizontal ? d * TILE : TILE, height = horizontal ? TILE : d * TILE;
    // Placed the way the map places an object: the lower-left corner, in pixels.
    DataMap instance;
    instance["x"] = DataValue(centre.x * TILE - width / 2);
    instance["y"] = DataValue(centre.y * TILE - height / 2);
    instance["width"] = DataValue(width);
    instance["height"] = DataValue(height);
    const DataMap& prototype = horizontal ? _horizontal : _vertical;
    engine::RefPtr<Quenda::Entity> gleam =
        build(prototype, horizontal ? "tesla.gleam_hor" : "tesla.gleam_ver", &instance);
    // Without a gleam there is no ball either, even when the ray met ground.
    if (!gleam) return;
    engine::Node* parent = node->getParent();
    if (RenderComponent* render = behaviour::renderOf(*gleam)) {
        if (direction == LEFT || direction == DOWN) render->flipY(true);
        // Shortened along its length, so that what is drawn stops where the hit area does.
        if (met && render->getNode()) {
            if (horizontal)
                render->getNode()->setScaleX(d / _maxLength);
            else
                render->getNode()->setScaleY(d / _maxLength);
        }
    }
    if (met) {
        if (engine::RefPtr<Quenda::Entity> ball = build(_ball, "tesla.gleam_ball", nullptr)) {
            // The right gleam's ball sits at the gleam's start.
            const b2Vec2 at = direction == RIGHT ? from : from + d * unit;
            adopt(*ball, *parent);
            driver->adjustPosition(ball.get(), at);
        }
    }
    adopt(*gleam, *parent);
    // Bodies are placed by their centre in metres, unlike the corner in pixels given to the
    // factory.
    driver->adjustPosition(gleam.get(), centre);
}
