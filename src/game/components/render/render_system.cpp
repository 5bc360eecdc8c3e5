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
    Quenda::ComponentManager* components = getWorld()->getComponentManager();
    _renderBag = components->getComponentsByType(*_render.getType());
    _animationBag = components->getComponentsByType(*_animation.getType());
    _physicsBag = components->getComponentsByType(*_physics.getType());
}

void RenderSystem::begin() {
    _delta = getWorld()->getDelta();
    _levelNode = _levelView && !_levelView->isCatchingUp() ? _levelView->getLevelNode() : nullptr;
    if (!_levelNode) return;
    // The band the screen shows, in layer coordinates; a cropped screen starts at the visible origin.
    const float x = _levelNode->getPositionX();
    _bandLeft = Lirana::VisibleView::_x - x;
    _bandRight = Lirana::VisibleView::_x + Lirana::VisibleView::_width - x;
}

// A member's entity, components and node lie in different places in memory: asking for the next members'
// ones while this one is worked on lets the loads overlap instead of waiting one after another.
void RenderSystem::processEntities(const EntitySet& entities) {
    const size_t count = entities.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + 2 * PREFETCH_DISTANCE < count) __builtin_prefetch(entities.at(i + 2 * PREFETCH_DISTANCE));
        if (i + PREFETCH_DISTANCE < count) prefetch(entities.at(i + PREFETCH_DISTANCE));
        // Held: processing may end the world, which empties the set.
        process(engine::RefPtr<Quenda::Entity>(entities.at(i)).get());
    }
}

void RenderSystem::prefetch(const Quenda::Entity* entity) const {
    const unsigned id = entity->getId();
    __builtin_prefetch(_renderBag->getObject(id));
    __builtin_prefetch(_animationBag->getObject(id));
    __builtin_prefetch(_physicsBag->getObject(id));
}

void RenderSystem::process(Quenda::Entity* entity) {
    RenderComponent* render = _render.get(entity);
    engine::Node* node = render ? render->getNode() : nullptr;
    if (!node) return;
    if (_levelNode && node->getParent() == _levelNode) cull(*node);

    AnimationComponent* animation = _animation.get(entity);
    if (animation && animation->isActive()) animation->advance(_delta, render->getSprite());

    PhysicsComponent* physics = _physics.get(entity);
    if (!physics || !physics->isActive()) return;
    b2Body* body = physics->getBody();
    if (!body) return;
    syncNode(*physics, *node);
    // Culled entities stop simulating.
    if (!physics->isAlwaysActive() && body->IsEnabled() != node->isVisible())
        physics->setBodyEnabled(node->isVisible());
}

void RenderSystem::cull(engine::Node& node) const {
    const float reach = node.getContentSize().width / 2 + CULLING_MARGIN;
    const float x = node.getPositionX();
    const bool inside = x >= _bandLeft - reach && x <= _bandRight + reach;
    if (node.isVisible() != inside) node.setVisible(inside);
}

void RenderSystem::syncNode(PhysicsComponent& physics, engine::Node& node) {
    b2Body* body = physics.getBody();
    const b2Vec2& p = body->GetPosition();
    const b2Vec2& last = physics.getLastPosition();
    if (p.x != last.x || p.y != last.y) {
        node.setPosition(node.getPosition() + metersToPixels(p - last));
        physics.setLastPosition(p);
    }
    if (physics.isUpdatingAngle()) node.setRotation(bodyAngleToNodeRotation(body->GetAngle()));
}

void RenderSystem::updatePhysicsPosition(Quenda::Entity* entity, const b2Vec2& position) {
    RenderComponent* render = entity ? _render.get(entity) : nullptr;
    engine::Node* node = render ? render->getNode() : nullptr;
    PhysicsComponent* physics = entity ? _physics.get(entity) : nullptr;
    b2Body* body = physics && physics->isActive() ? physics->getBody() : nullptr;
    if (body) {
        // Checked and, while the world steps, deferred by the component; the next processing then syncs.
        physics->setBodyTransform(position, body->GetAngle());
        if (node) syncNode(*physics, *node);
        return;
    }
    if (node && PhysicsShapes::isUsable(position)) node->setPosition(metersToPixels(position));
}
