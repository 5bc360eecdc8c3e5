#pragma once

#include <box2d/b2_math.h>

#include "behaviour/ai_task_protocol.hpp"

// Tasks that move the entity's body. Speeds and impulses from data are cut to ±1000 before they reach it.

// "Move": sets the velocity to ("vx", "vy"). Not while frozen.
class AiMove : public AiTaskProtocol {
public:
    AiMove(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    b2Vec2 _velocity;
};

// "ModifyVelocity": v × ("multiplyX", "multiplyY") + ("addX", "addY"). Not while frozen, nor on a
// disabled body.
class AiModifyVelocity : public AiTaskProtocol {
public:
    AiModifyVelocity(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    b2Vec2 _add, _multiply;
};

// "StayInRange": a patrol that turns back at the edges of a box around where the body was at the first
// run. The instance's "ai.range.*" properties win over the task's bounds. Frozen, the body stops.
class AiStayInRange : public AiTaskProtocol {
public:
    AiStayInRange(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    float _minX, _minY, _maxX, _maxY;
    bool _relative = false;
};

// "Jump": the impulse (0, "impulse"). Not while frozen, nor on a disabled body.
class AiJump : public AiTaskProtocol {
public:
    AiJump(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    float _impulse;
};

// "FollowCharacter": heads for the hero at "velocity", turned along the way with "rotatingImage".
// Not while frozen, nor on a disabled body, nor without a hero.
class AiFollowCharacter : public AiTaskProtocol {
public:
    AiFollowCharacter(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    float _velocity;
    bool _rotating;
};
