/*
 * Shifts nodes by their speed times the frame's duration. begin() reads that duration once and
 * process() uses it for each entity, so begin() has to run before them in every pass. Entities
 * with a physics component are left out, as only the node is written here and a body would not
 * follow.
 */
#include "game/components/move/move_system.hpp"

#include "engine/scene/node.hpp"
#include "game/components/move/move_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_units.hpp"

MoveSystem::MoveSystem()
    : EntityProcessingSystem(Quenda::Aspect::getAspectForAll({MoveComponent::classId(), RenderComponent::classId(), 0})
                                 .excludeAspects({PhysicsComponent::classId(), 0})) {}

void MoveSystem::initialize() {
    _move = Quenda::ComponentMapper<MoveComponent>(getWorld());
    _render = Quenda::ComponentMapper<RenderComponent>(getWorld());
}

void MoveSystem::begin() { _delta = getWorld()->getDelta(); }

void MoveSystem::process(Quenda::Entity* entity) {
    MoveComponent* move = _move.get(entity);
    RenderComponent* render = _render.get(entity);
    engine::Node* node = render ? render->getNode() : nullptr;
    if (!move || !move->isActive() || !node) return;
    // PTM_RATIO turns metres into node units: were it 10, then 2 m/s over 0.5 s would shift the
    // node by 10.
    node->setPosition(node->getPosition() +
                      engine::Vec2(move->getVx() * PTM_RATIO * _delta, move->getVy() * PTM_RATIO * _delta));
}
