#pragma once

#include <box2d/b2_math.h>

#include <string>

#include "behaviour/ai_task_protocol.hpp"

// Tasks that make, remove or replace entities, or call a component's command. Not while frozen.

// "Shoot": a new entity of "prototype" next to the body, launched ahead with an impulse drawn from the
// "vx" and "vy" ranges (either order), its node beside the shooter's. Not on a disabled body; nothing is
// built while the shooter's node is in no scene tree.
class AiShoot : public AiTaskProtocol {
public:
    AiShoot(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    std::string _prototype;
    float _vx[2] = {1, 1}, _vy[2] = {0, 0};
    b2Vec2 _offset;
    bool _flipping;
};

// "RemoveSelf": takes the entity out of the level at once, without the dying effect.
class AiRemoveSelf : public AiTaskProtocol {
public:
    AiRemoveSelf(Quenda::Entity* entity, const DataMap& description) : AiTaskProtocol(entity, description) {}

protected:
    void act(Quenda::Entity& entity) override;
};

// "ReplaceSelf": on its first run, a new entity of "with" takes the entity's place; later runs do nothing.
// An unknown prototype leaves the entity as it is.
class AiReplaceSelf : public AiTaskProtocol {
public:
    AiReplaceSelf(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    std::string _with;
    bool _done = false;
};

// "Command": the command "function" with "parameters" to the entity's component of kind "component".
class AiCommand : public AiTaskProtocol {
public:
    AiCommand(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    std::string _component, _function;
    DataMap _parameters;
};
