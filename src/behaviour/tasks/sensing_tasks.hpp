#pragma once

#include "behaviour/ai_task_protocol.hpp"

class b2Body;

// Tasks that look around with rays or distances. A ray from data of zero length is never cast.

// "AvoidObstacles": walks at "speed" the way the node faces and turns back where the foot ray finds no
// ground ahead or a face ray meets something solid (never the hero). Not while frozen, nor on a disabled
// body, nor on a body without a Monster fixture.
class AiAvoidObstacles : public AiTaskProtocol {
public:
    static constexpr int MAX_FACE_RAYS = 16;
    AiAvoidObstacles(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    // False when the foot ray finds no ground (a ray of zero length finds nothing to miss).
    bool groundAhead(const b2Body& body, float side) const;
    bool obstacleAhead(const b2Body& body, float side) const;

    float _width, _height, _speed;
    bool _footSensing, _faceSensing;
    float _footDistance, _footDepth, _faceDistance;
    int _faceRays;
};

// "Punch": a ray ahead of the body at height "y" of length "x"; when it meets the hero's body, the hero
// is punched with "force". Not while frozen or while the hero is shielded.
class AiPunch : public AiTaskProtocol {
public:
    AiPunch(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    float _x, _y, _force;
};

// "PoisonCharacter": touches the hero within "distance" (and ahead, with "ifSee") unless it is shielded.
// Not while frozen.
class AiPoisonCharacter : public AiTaskProtocol {
public:
    AiPoisonCharacter(Quenda::Entity* entity, const DataMap& description);

protected:
    void act(Quenda::Entity& entity) override;

private:
    float _distance;
    bool _ifSee;
};
