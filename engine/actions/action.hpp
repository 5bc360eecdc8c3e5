#pragma once

#include <climits>

#include "engine/base/ref.hpp"

namespace engine {

class Node;

// A change of a node over time, stepped each frame by the action manager through step(dt).
// Composites drive their members through update(t) directly.
class Action : public Ref {
public:
    // Every other value, negative ones included, is a usable tag.
    static constexpr int INVALID_TAG = INT_MIN;

    // A copy in its initial state; empty when the action cannot be copied (custom actions may skip it).
    virtual RefPtr<Action> clone() const { return nullptr; }
    // The action played backwards; empty when it has none. A "To" action goes back to where it last started.
    virtual RefPtr<Action> reverse() const { return nullptr; }

    virtual void startWithTarget(Node* target) { _target = _originalTarget = target; }
    // Called when the action finishes or is removed; clears the target so later updates do nothing.
    virtual void stop() { _target = nullptr; }
    virtual void step(float dt) = 0;
    // Progress 0..1 (eases may overshoot).
    virtual void update(float t) { (void)t; }
    virtual bool isDone() const = 0;

    Node* getTarget() const { return _target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

// An action with a known length; only these can be members of sequences, spawns and repeats.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }

protected:
    explicit FiniteTimeAction(float duration) { setDuration(duration); }
    // Negative or NaN durations count as zero.
    void setDuration(float d) { _duration = d > 0 ? d : 0; }

    float _duration = 0;
};

// An action over a duration. A custom one overrides startWithTarget (calling this one) and update(t).
class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }
    float getElapsed() const { return static_cast<float>(_elapsed); }

protected:
    explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}

    double _elapsed = 0;  // double: sixty float steps of 1/60 must reach one second
    bool _done = false;
};

// An action that happens at once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override {
        FiniteTimeAction::startWithTarget(target);
        _done = false;
    }
    void step(float) override {
        _done = true;
        update(1);
    }
    bool isDone() const override { return _done; }

protected:
    ActionInstant() : FiniteTimeAction(0) {}
    bool _done = false;
};

}  // namespace engine
