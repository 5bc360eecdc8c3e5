#pragma once

#include "behaviour/ai_condition_protocol.hpp"

// Conditions on where the hero is. Without a hero body (or an own body) every one of them is false.

// "SeeCharacter": a ray of "distance" ahead of the body's centre meets the hero's body; nothing else
// blocks it. False while the hero is invisible, and for a distance of 0.
class IfSeeCharacter : public AiConditionProtocol {
public:
    IfSeeCharacter(Quenda::Entity* entity, const DataMap& parameters);

protected:
    bool test(Quenda::Entity& entity) override;

private:
    float _distance;
};

// "CharacterBehind": the visible hero is at most "distance" away along x, on the side the entity turns
// its back to.
class IfCharacterBehind : public AiConditionProtocol {
public:
    IfCharacterBehind(Quenda::Entity* entity, const DataMap& parameters);

protected:
    bool test(Quenda::Entity& entity) override;

private:
    int _distance;
};

// "CharacterInFront": the hero is at most "distance" away along x, either side, visible or not.
class IfCharacterInFront : public AiConditionProtocol {
public:
    IfCharacterInFront(Quenda::Entity* entity, const DataMap& parameters);

protected:
    bool test(Quenda::Entity& entity) override;

private:
    int _distance;
};

// "CharacterUpon": whether the hero is above the entity within 1 m along x equals "upon".
class IfCharacterUpon : public AiConditionProtocol {
public:
    IfCharacterUpon(Quenda::Entity* entity, const DataMap& parameters);

protected:
    bool test(Quenda::Entity& entity) override;

private:
    bool _upon;
};
