/*
 * Binds the component mappers to one world and puts a null check in front of each lookup. Both
 * prepare and clean end in clearLevelFields, so no boss, message or hint node is carried from one
 * level into the next.
 */
#include "game/driver/game_driver_data.hpp"

#include "game/components/animation/animation_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/physics/physics_component.hpp"

void GameDriverData::prepare(Quenda::World* world) {
    _render = Quenda::ComponentMapper<RenderComponent>(world);
    _animation = Quenda::ComponentMapper<AnimationComponent>(world);
    _physics = Quenda::ComponentMapper<PhysicsComponent>(world);
    clearLevelFields();
}

void GameDriverData::clearLevelFields() {
    idleTime = 0;
    currentBoss = nullptr;
    bossGone = false;
    departureMessage.clear();
    // Assigning an empty struct drops the references to all hint nodes together, including hints
    // added later.
    tutorial = {};
}

void GameDriverData::clean() {
    _render = {};
    _animation = {};
    _physics = {};
    clearLevelFields();
}

RenderComponent* GameDriverData::getRender(const Quenda::Entity* e) const { return e ? _render.get(e) : nullptr; }

AnimationComponent* GameDriverData::getAnimation(const Quenda::Entity* e) const {
    return e ? _animation.get(e) : nullptr;
}

PhysicsComponent* GameDriverData::getPhysics(const Quenda::Entity* e) const { return e ? _physics.get(e) : nullptr; }
