/*
 * Lets a behaviour spawn, remove or replace entities and send a command to one of the entity's
 * components. Each act returns early while the entity is frozen. Spawning, removing and replacing
 * go through the current level driver and do nothing without one, whereas a command goes straight
 * to the dispatcher. Data is read and clamped at construction, but shot impulses are drawn afresh
 * on each run.
 */
#include "behaviour/tasks/entity_tasks.hpp"

#include <box2d/b2_body.h>

#include <algorithm>

#include "behaviour/behaviour_support.hpp"
#include "data/value_map_utils.hpp"
#include "engine/base/random.hpp"
#include "engine/scene/node.hpp"
#include "game/components/command_dispatch.hpp"
#include "game/components/render/render_component.hpp"
#include "game/driver/game_driver.hpp"
#include "game/factory/entity_factory.hpp"
#include "quenda/entity.hpp"

using behaviour::clampData;
using Lirana::ValueMapUtils;

namespace {

// A [low, high] pair from a list of exactly two numbers; anything else keeps the default.
void readRange(const DataMap& d, const char* key, float (&range)[2]) {
    // A list of another length leaves the range untouched, so the member's initial values stay in
    // force: 1 to 1 for "vx" and 0 to 0 for "vy".
    const DataValue* v = ValueMapUtils::find(key, d);
    if (!v || !v->isVector() || v->asValueVector().size() != 2) return;
    range[0] = clampData(v->asValueVector()[0].asFloat());
    range[1] = clampData(v->asValueVector()[1].asFloat());
}

// Uniform between the two ends, whichever is given first.
float draw(const float (&range)[2]) {
    // Sorting the ends lets data give them in either order: [3, -1] draws between -1 and 3.
    const float low = std::min(range[0], range[1]), high = std::max(range[0], range[1]);
    return engine::Random::getInstance().range(low, high);
}

}  // namespace

AiShoot::AiShoot(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d),
      _prototype(ValueMapUtils::tryGetString("prototype", d, "")),
      _offset(clampData(ValueMapUtils::tryGetFloat("x", d, 0)), clampData(ValueMapUtils::tryGetFloat("y", d, 0))),
      _flipping(ValueMapUtils::tryGetBool("flipping", d, true)) {
    readRange(d, "vx", _vx);
    readRange(d, "vy", _vy);
}

void AiShoot::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity) || _prototype.empty()) return;
    b2Body* body = behaviour::bodyOf(entity);
    engine::Node* node = behaviour::nodeOf(entity);
    GameDriver* driver = behaviour::levelDriver();
    // These checks come before the shot is created, so that no entity is built that could not be
    // shown or placed.
    if (!body || !body->IsEnabled() || !node || !node->getParent() || !driver) return;
    const float vx = draw(_vx), vy = draw(_vy);
    engine::RefPtr<Quenda::Entity> shot = EntityFactory::createFromPrototype(_prototype);
    if (!shot) return;
    const float side = behaviour::sideOf(entity);
    // Only the x part is mirrored by the side; "vy" and the y offset further down act the same
    // whichever way the shooter faces.
    behaviour::applyImpulse(behaviour::bodyOf(*shot), b2Vec2(side * vx, vy));
    if (RenderComponent* render = behaviour::renderOf(*shot)) {
        engine::RefPtr<engine::Node> shotNode(render->getNode());
        // A node that already has a parent is left where it is; otherwise it joins the shooter's
        // parent, one step higher in z-order.
        if (shotNode && !shotNode->getParent()) node->getParent()->addChild(shotNode, node->getLocalZOrder() + 1);
        if (_flipping) render->flipX(behaviour::isFlipped(entity));
    }
    // The offset is measured from the shooter's body. With a side of -1, an x offset of 2 and a
    // body at x 10, the shot is placed at x 8.
    driver->adjustPosition(shot.get(), body->GetPosition() + b2Vec2(side * _offset.x, _offset.y));
}

void AiRemoveSelf::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity)) return;
    if (GameDriver* driver = behaviour::levelDriver()) driver->removeEntity(&entity);
}

AiReplaceSelf::AiReplaceSelf(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d), _with(ValueMapUtils::tryGetString("with", d, "")) {}

void AiReplaceSelf::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity) || _done) return;
    // Set before the attempt, so it is spent even when there is no driver or the prototype is
    // unknown. A run while frozen returns earlier and does not use it up.
    _done = true;
    GameDriver* driver = behaviour::levelDriver();
    if (driver && !_with.empty()) driver->replaceEntity(&entity, _with);
}

AiCommand::AiCommand(Quenda::Entity* entity, const DataMap& d)
    : AiTaskProtocol(entity, d),
      _component(ValueMapUtils::tryGetString("component", d, "")),
      _function(ValueMapUtils::tryGetString("function", d, "")) {
    const DataValue* parameters = ValueMapUtils::find("parameters", d);
    // When "parameters" is missing or not a map, _parameters stays empty and the command is still
    // sent.
    if (parameters && parameters->isMap()) _parameters = parameters->asValueMap();
}

void AiCommand::act(Quenda::Entity& entity) {
    if (behaviour::isFrozen(entity)) return;
    dispatchCommand(&entity, _component, _function, _parameters);
}
