#pragma once

#include <string>

#include "engine/base/ref.hpp"
#include "engine/scene/node.hpp"
#include "quenda/component_mapper.hpp"
#include "quenda/entity.hpp"

class AnimationComponent;
class PhysicsComponent;
class RenderComponent;

namespace Quenda {
class World;
}

// The level's component mappers and hero-side values the driver and its rules share.
class GameDriverData {
public:
    // Mappers of the world's component kinds; the idle timer and boss fields start clear.
    void prepare(Quenda::World* world);
    void clean();

    // None for a null entity or one without that component.
    RenderComponent* getRender(const Quenda::Entity* e) const;
    AnimationComponent* getAnimation(const Quenda::Entity* e) const;
    PhysicsComponent* getPhysics(const Quenda::Entity* e) const;

    float idleTime = 0;

    // The boss fight of the level: the boss while it fights, whether it is gone, what is said then.
    engine::RefPtr<Quenda::Entity> currentBoss;
    bool bossGone = false;
    std::string departureMessage;

    // Tutorial hints on screen, each none when not shown.
    struct TutorialHintNodes {
        engine::RefPtr<engine::Node> doubleJumpPicture, doubleJumpMessage, jumpHand, rightHand, fireHand, attackMessage,
            runJumpMessage;
    } tutorial;

private:
    void clearLevelFields();

    Quenda::ComponentMapper<RenderComponent> _render;
    Quenda::ComponentMapper<AnimationComponent> _animation;
    Quenda::ComponentMapper<PhysicsComponent> _physics;
};
