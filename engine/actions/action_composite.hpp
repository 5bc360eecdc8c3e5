#pragma once

#include <cstdint>
#include <vector>

#include "engine/actions/action.hpp"

namespace engine {

// Runs its members one after another. Members of zero length (instants) run as the sequence passes them.
class Sequence : public ActionInterval {
public:
    // Empty when a member is missing or has no end (RepeatForever, Speed).
    static RefPtr<Sequence> create(const std::vector<RefPtr<Action>>& actions);
    template <typename... A>
    static RefPtr<Sequence> create(const RefPtr<A>&... actions) {
        return create(std::vector<RefPtr<Action>>{RefPtr<Action>(actions)...});
    }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    explicit Sequence(std::vector<RefPtr<FiniteTimeAction>> actions);

    enum class State : uint8_t { IDLE, RUNNING, FINISHED };
    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<double> _starts;
    std::vector<State> _states;
};

// Runs its members together; it lasts as long as its longest member.
class Spawn : public ActionInterval {
public:
    static RefPtr<Spawn> create(const std::vector<RefPtr<Action>>& actions);
    template <typename... A>
    static RefPtr<Spawn> create(const RefPtr<A>&... actions) {
        return create(std::vector<RefPtr<Action>>{RefPtr<Action>(actions)...});
    }
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    explicit Spawn(std::vector<RefPtr<FiniteTimeAction>> actions);

    enum class State : uint8_t { IDLE, RUNNING, FINISHED };
    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<State> _states;
};

// Runs its body `times` times. A body of zero length runs at most once per tick, so it never spins;
// inside another composite such a repeat therefore runs its body once.
class Repeat : public ActionInterval {
public:
    // Rounds played back to back in one update before the rest of a backlog is skipped.
    static constexpr unsigned MAX_ROUNDS_PER_UPDATE = 64;

    static RefPtr<Repeat> create(const RefPtr<Action>& body, unsigned times);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    void stop() override;
    unsigned getTimes() const { return _times; }
    FiniteTimeAction* getInnerAction() const { return _inner.get(); }

protected:
    Repeat(RefPtr<FiniteTimeAction> body, unsigned times);
    void startRound();
    void finishRound();

    RefPtr<FiniteTimeAction> _inner;
    unsigned _times;
    unsigned _round = 0;
    bool _innerRunning = false;
};

// Runs its body again and again; never done. A zero-length body runs once per tick.
class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(const RefPtr<Action>& body);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return false; }
    FiniteTimeAction* getInnerAction() const { return _inner.get(); }

protected:
    explicit RepeatForever(RefPtr<FiniteTimeAction> body) : _inner(std::move(body)) {}

    RefPtr<FiniteTimeAction> _inner;
    double _elapsed = 0;
};

// Plays another action faster or slower (a factor of 2 halves its time; 0 holds it).
class Speed : public Action {
public:
    static RefPtr<Speed> create(const RefPtr<Action>& inner, float speed);
    RefPtr<Action> clone() const override;
    RefPtr<Action> reverse() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    bool isDone() const override { return _inner->isDone(); }
    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed > 0 ? speed : 0; }
    Action* getInnerAction() const { return _inner.get(); }

protected:
    Speed(RefPtr<Action> inner, float speed) : _inner(std::move(inner)) { setSpeed(speed); }

    RefPtr<Action> _inner;
    float _speed = 1;
};

}  // namespace engine
