#pragma once

#include "behaviour/ai_condition_protocol.hpp"

// Conditions on the entity itself, on chance, and on other conditions.

// "Flipped": the node is flipped horizontally ("checkX") and, with "checkY", vertically too. Never true
// without "checkX".
class IfFlipped : public AiConditionProtocol {
public:
    IfFlipped(Quenda::Entity* entity, const DataMap& parameters);

protected:
    bool test(Quenda::Entity& entity) override;

private:
    bool _checkX, _checkY;
};

// "Probable": a fresh draw of the engine's random source in [0, 99] is at most "probability".
class IfProbable : public AiConditionProtocol {
public:
    IfProbable(Quenda::Entity* entity, const DataMap& parameters);

protected:
    bool test(Quenda::Entity& entity) override;

private:
    int _probability;
};

// "And" and "Or" of the conditions "first" and "second" ({"condition", "parameters"}); the second is only
// checked when the first does not decide. A side that cannot be built reads false.
class IfAnd : public AiConditionProtocol {
public:
    IfAnd(Quenda::Entity* entity, const DataMap& parameters);
    ~IfAnd() override;

protected:
    bool test(Quenda::Entity& entity) override;

private:
    engine::RefPtr<AiConditionProtocol> _first, _second;
};

class IfOr : public AiConditionProtocol {
public:
    IfOr(Quenda::Entity* entity, const DataMap& parameters);
    ~IfOr() override;

protected:
    bool test(Quenda::Entity& entity) override;

private:
    engine::RefPtr<AiConditionProtocol> _first, _second;
};
