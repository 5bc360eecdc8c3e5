#pragma once

#include <string>
#include <vector>

#include "behaviour/ai_task_protocol.hpp"

// Tasks that change what the entity looks like or sounds like. Each does nothing while it is frozen.

// "Animate": one state ("animationName" a string), or a list played in order; optionally restarts the
// current state before ("resetBefore") and the resulting one after ("resetAfter").
class AiAnimate : public AiTaskProtocol {
public:
    AiAnimate(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    enum class Kind { NONE, ONE, LIST };
    Kind _kind = Kind::NONE;
    std::string _name;
    std::vector<std::string> _names;
    bool _resetBefore, _resetAfter;
};

// "Flip": toggles the node's horizontal ("flippingX") and vertical ("flippingY") flips.
class AiFlip : public AiTaskProtocol {
public:
    AiFlip(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    bool _x, _y;
};

// "UpdateAngle": turns the node along the body's velocity (180° minus its angle).
class AiUpdateAngle : public AiTaskProtocol {
public:
    AiUpdateAngle(Quenda::Entity* entity, const DataMap& description) : AiTaskProtocol(entity, description) {}

protected:
    void act(Quenda::Entity& entity) override;
};

// "PlaySound": plays "sound"; with "ifNear", only while the node is on screen or within 100 pixels of it.
class AiPlaySound : public AiTaskProtocol {
public:
    static constexpr float NEAR_MARGIN = 100.0f;
    AiPlaySound(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    std::string _sound;
    bool _ifNear;
};
