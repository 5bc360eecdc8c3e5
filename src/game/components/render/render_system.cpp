/*
 * Runs once per step over entities with a render component and brings node, animation and body
 * into line. begin() takes the delta and the visible band, and process() then culls, advances the
 * animation, moves the node by the body's displacement and switches the body on or off to match
 * the node's visibility. The mappers filled in initialize() must be ready before either process()
 * or updatePhysicsPosition() is called.
 */
#include "game/components/render/render_system.hpp"

#include "engine/scene/node.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/render/level_view.hpp"
#include "game/components/render/render_component.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_shapes.hpp"
#include "game/physics/physics_units.hpp"
#include "lirana/visible_view.hpp"

RenderSystem::RenderSystem()
    : EntityProcessingSystem(Quenda::Aspect::getAspectForAll({RenderComponent::classId(), 0})) {}

void RenderSystem::initialize() {
    _render = Quenda::ComponentMapper<RenderComponent>(getWorld());
    _animation = Quenda::ComponentMapper<AnimationComponent>(getWorld());
    _physics = Quenda::ComponentMapper<PhysicsComponent>(getWorld());
}

void RenderSystem::begin() {
    _delta = getWorld()->getDelta();
    // A null here turns culling off for the whole step, so while the view is catching up nodes
    // keep the visibility they had.
    _levelNode = _levelView && !_levelView->isCatchingUp() ? _levelView->getLevelNode() : nullptr;
    if (!_levelNode) return;
    // The band the screen shows, in layer coordinates; a cropped screen starts at the visible origin.
    const float x = _levelNode->getPositionX();
    // Subtracting the layer's x turns screen into layer coordinates: with the layer at -500, a
    // visible origin of 0 and a width of 960, the band is 500 to 1460.
    _bandLeft = Lirana::VisibleView::_x - x;
    _bandRight = Lirana::VisibleView::_x + Lirana::VisibleView::_width - x;
}

void RenderSystem::process(Quenda::Entity* entity) {
    // All three looked up first: their loads overlap instead of waiting one after another.
    RenderComponent* render = _render.get(entity);
    AnimationComponent* animation = _animation.get(entity);
    PhysicsComponent* physics = _physics.get(entity);
    engine::Node* node = render ? render->getNode() : nullptr;
    if (!node) return;
    // Only direct children of the level node qualify, since the band is in that node's
    // coordinates.
    if (_levelNode && node->getParent() == _levelNode) cull(*node);

    if (animation && animation->isActive() && animation->advance(_delta, render->getSprite())) {
        // A listener ran: it may have replaced the node or detached components.
        render = _render.get(entity);
        node = render ? render->getNode() : nullptr;
        if (!node) return;
        physics = _physics.get(entity);
    }

    if (!physics || !physics->isActive()) return;
    b2Body* body = physics->getBody();
    if (!body) return;
    // Culling above used the position from before this move, so crossing the edge changes
    // visibility at the next step at the earliest.
    syncNode(*physics, *body, *node);
    // Culled entities stop simulating.
    if (!physics->isAlwaysActive() && body->IsEnabled() != node->isVisible())
        physics->setBodyEnabled(node->isVisible());
}

void RenderSystem::cull(engine::Node& node) const {
    // A node 100 wide has a reach of 50 + 50 = 100, so with a band of 500 to 1460 it shows from x
    // 400 to 1560.
    const float reach = node.getContentSize().width / 2 + CULLING_MARGIN;
    const float x = node.getPositionX();
    const bool inside = x >= _bandLeft - reach && x <= _bandRight + reach;
    if (node.isVisible() != inside) node.setVisible(inside);
}

void RenderSystem::syncNode(PhysicsComponent& physics, const b2Body& body, engine::Node& node) {
    const b2Vec2& p = body.GetPosition();
    const b2Vec2& last = physics.getLastPosition();
    if (p.x != last.x || p.y != last.y) {
        // Adding the displacement instead of assigning the position keeps any offset the node has
        // from its body. A move of 0.5 m adds 24 pixels.
        node.setPosition(node.getPosition() + metersToPixels(p - last));
        // Must follow the node's move, or the same displacement would be added again at the next
        // sync.
        physics.setLastPosition(p);
    }
    if (physics.isUpdatingAngle()) node.setRotation(bodyAngleToNodeRotation(body.GetAngle()));
}

void RenderSystem::updatePhysicsPosition(Quenda::Entity* entity, const b2Vec2& position) {
    RenderComponent* render = entity ? _render.get(entity) : nullptr;
    engine::Node* node = render ? render->getNode() : nullptr;
    PhysicsComponent* physics = entity ? _physics.get(entity) : nullptr;
    b2Body* body = physics && physics->isActive() ? physics->getBody() : nullptr;
    if (body) {
        // Checked and, while the world steps, deferred by the component; the next processing then syncs.
        physics->setBodyTransform(position, body->GetAngle());
        if (node) syncNode(*physics, *body, *node);
        return;
    }
    // With no body to follow, the position is assigned outright, and an unusable one is dropped.
    if (node && PhysicsShapes::isUsable(position)) node->setPosition(metersToPixels(position));
}
