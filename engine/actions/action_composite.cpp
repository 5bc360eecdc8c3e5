/*
 * Builds larger actions out of smaller ones: in a row, side by side, repeated or at another speed.
 * Durations are worked out from the members at construction, and progress is then mapped to each
 * member's own 0 to 1 and passed on through update(); only Speed forwards step() instead. Members
 * are started when their time comes and stopped when it ends, so each start sees the target as
 * earlier members left it. Since a member's update may stop the whole composite, _target is
 * checked again before work continues.
 */
#include "engine/actions/action_composite.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Members must have an end to be placed in time.
bool toFinite(const std::vector<RefPtr<Action>>& in, std::vector<RefPtr<FiniteTimeAction>>& out) {
    // On failure this holds just the members before the bad one, so callers must discard it.
    out.clear();
    for (const auto& a : in) {
        auto f = dynamicRefCast<FiniteTimeAction>(a);
        if (!f) return false;
        out.push_back(std::move(f));
    }
    return true;
}

RefPtr<FiniteTimeAction> finiteClone(const FiniteTimeAction& a) { return dynamicRefCast<FiniteTimeAction>(a.clone()); }
}  // namespace

// --- Sequence ---

RefPtr<Sequence> Sequence::create(const std::vector<RefPtr<Action>>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> members;
    if (!toFinite(actions, members)) return nullptr;
    return RefPtr<Sequence>(new Sequence(std::move(members)));
}

// Starts are running sums in double: lengths 1, 0 and 2 give starts 0, 1 and 1 and a total of 3.
Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions) : ActionInterval(0), _actions(std::move(actions)) {
    double total = 0;
    for (const auto& a : _actions) {
        _starts.push_back(total);
        total += a->getDuration();
    }
    setDuration(static_cast<float>(total));
    _states.assign(_actions.size(), State::IDLE);
}

// A member that cannot be copied leaves an empty entry, and create() then refuses the whole
// sequence rather than dropping one part.
RefPtr<Action> Sequence::clone() const {
    std::vector<RefPtr<Action>> copies;
    for (const auto& a : _actions) copies.push_back(a->clone());
    return create(copies);
}

// Both the order and each member are reversed; one member without a reverse means the sequence has
// none.
RefPtr<Action> Sequence::reverse() const {
    std::vector<RefPtr<Action>> reversed;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) reversed.push_back((*it)->reverse());
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _states.assign(_actions.size(), State::IDLE);
}

// With lengths 1, 0 and 2, progress 0.5 is time 1.5: the first two members are completed in order,
// then the third gets (1.5 - 1) / 2 = 0.25.
void Sequence::update(float t) {
    if (!_target || _actions.empty()) return;
    const size_t n = _actions.size();
    const double time = static_cast<double>(t) * _duration;
    // The member whose span holds the time: the first that ends after it, else the last.
    size_t current = n - 1;
    if (t < 1) {
        for (size_t k = 0; k < n; ++k) {
            if (_starts[k] + _actions[k]->getDuration() > time) {
                current = k;
                break;
            }
        }
    }
    // A member may stop this sequence (or remove the target) from inside its update: check after each.
    for (size_t k = 0; k < current; ++k) {
        if (_states[k] == State::FINISHED) continue;
        // A member that a long frame jumped over is still started and brought to its end, so its
        // effect is not lost.
        if (_states[k] == State::IDLE) _actions[k]->startWithTarget(_target);
        // Set before the update so that a stop() of the sequence from inside it does not treat
        // this member as still running.
        _states[k] = State::FINISHED;
        _actions[k]->update(1);
        if (!_target) return;
        _actions[k]->stop();
    }
    // Going back (an ease may do that): rewind what lies after the current member.
    for (size_t k = n; k-- > current + 1;) {
        if (_states[k] == State::RUNNING) {
            _actions[k]->update(0);
            if (!_target) return;
            _actions[k]->stop();
        }
        _states[k] = State::IDLE;
    }
    FiniteTimeAction& member = *_actions[current];
    // This also covers a finished member that time has moved back into: it is started afresh.
    if (_states[current] != State::RUNNING) {
        member.startWithTarget(_target);
        _states[current] = State::RUNNING;
    }
    float d = member.getDuration();
    // A zero length must not be divided by, and the last member gets exactly 1 at the end whatever
    // the rounding.
    float local = (d <= 0 || (t >= 1 && current == n - 1)) ? 1.0f : static_cast<float>((time - _starts[current]) / d);
    member.update(local);
}

// The last member is left running after progress 1, so its stop() comes from here.
void Sequence::stop() {
    for (size_t k = 0; k < _actions.size(); ++k) {
        if (_states[k] == State::RUNNING) _actions[k]->stop();
        _states[k] = State::IDLE;
    }
    ActionInterval::stop();
}

// --- Spawn ---

RefPtr<Spawn> Spawn::create(const std::vector<RefPtr<Action>>& actions) {
    std::vector<RefPtr<FiniteTimeAction>> members;
    if (!toFinite(actions, members)) return nullptr;
    return RefPtr<Spawn>(new Spawn(std::move(members)));
}

Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions) : ActionInterval(0), _actions(std::move(actions)) {
    float longest = 0;
    for (const auto& a : _actions) longest = std::max(longest, a->getDuration());
    setDuration(longest);
    _states.assign(_actions.size(), State::IDLE);
}

RefPtr<Action> Spawn::clone() const {
    std::vector<RefPtr<Action>> copies;
    for (const auto& a : _actions) copies.push_back(a->clone());
    return create(copies);
}

RefPtr<Action> Spawn::reverse() const {
    std::vector<RefPtr<Action>> reversed;
    for (const auto& a : _actions) reversed.push_back(a->reverse());
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _states.assign(_actions.size(), State::IDLE);
}

void Spawn::update(float t) {
    if (!_target) return;
    const double time = static_cast<double>(t) * _duration;
    for (size_t k = 0; k < _actions.size(); ++k) {
        FiniteTimeAction& member = *_actions[k];
        float d = member.getDuration();
        float local = (d <= 0 || t >= 1) ? 1.0f : static_cast<float>(time / d);
        // If progress falls back below a finished member's end, this check lets it through and the
        // next line starts it again.
        if (local >= 1 && _states[k] == State::FINISHED) continue;
        if (_states[k] != State::RUNNING) member.startWithTarget(_target);
        _states[k] = State::RUNNING;
        // Shorter members end early and then rest; each hears its end once.
        if (local >= 1) {
            _states[k] = State::FINISHED;
            member.update(1);
            if (!_target) return;
            member.stop();
        } else {
            member.update(local);
            if (!_target) return;
        }
    }
}

void Spawn::stop() {
    for (size_t k = 0; k < _actions.size(); ++k) {
        if (_states[k] == State::RUNNING) _actions[k]->stop();
        _states[k] = State::IDLE;
    }
    ActionInterval::stop();
}

// --- Repeat ---

RefPtr<Repeat> Repeat::create(const RefPtr<Action>& body, unsigned times) {
    auto finite = dynamicRefCast<FiniteTimeAction>(body);
    if (!finite) return nullptr;
    return RefPtr<Repeat>(new Repeat(std::move(finite), times));
}

// The base is initialised first, so the duration is read from body before it is moved into _inner.
Repeat::Repeat(RefPtr<FiniteTimeAction> body, unsigned times)
    : ActionInterval(static_cast<float>(static_cast<double>(body->getDuration()) * times)),
      _inner(std::move(body)),
      _times(times) {}

RefPtr<Action> Repeat::clone() const {
    auto inner = finiteClone(*_inner);
    return inner ? create(inner, _times) : nullptr;
}

RefPtr<Action> Repeat::reverse() const {
    auto inner = _inner->reverse();
    return inner ? create(inner, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _round = 0;
    _innerRunning = false;
}

void Repeat::startRound() {
    _inner->startWithTarget(_target);
    _innerRunning = true;
}

// Rounds skipped from a backlog were never started, so they are counted without a stop().
void Repeat::finishRound() {
    if (_innerRunning) _inner->stop();
    _innerRunning = false;
    ++_round;
}

// With a zero-length body the total duration is 0 and the base step() would be done after one
// tick. Rounds are counted here instead, so an instant repeated 3 times takes 3 ticks. Zero
// repeats go to the base and are done at once.
void Repeat::step(float dt) {
    if (_inner->getDuration() > 0 || _times == 0) {
        ActionInterval::step(dt);
        return;
    }
    update(1);
    if (_round >= _times) _done = true;
}

void Repeat::update(float t) {
    if (!_target || _round >= _times) return;
    const float d = _inner->getDuration();
    if (d <= 0) {
        // One round per call, whatever the progress says.
        startRound();
        _inner->update(1);
        if (!_target) return;
        finishRound();
        return;
    }
    const double time = static_cast<double>(t) * _duration;
    // A body of length 2 repeated 3 times lasts 6; progress 0.5 is time 3, so round 1 is wanted at
    // local progress 0.5. At progress 1 the last round stays current and running, to be ended by
    // stop().
    unsigned wanted = _times - 1;
    if (t < 1) wanted = time <= 0 ? 0 : std::min<unsigned>(wanted, static_cast<unsigned>(std::floor(time / d)));
    float local = t >= 1 ? 1.0f : static_cast<float>((time - static_cast<double>(wanted) * d) / d);
    if (wanted < _round) {  // going back
        if (_innerRunning) _inner->stop();
        _innerRunning = false;
        _round = wanted;
    }
    unsigned budget = MAX_ROUNDS_PER_UPDATE;
    while (_round < wanted) {
        // Once the budget is spent, the remaining rounds are only counted, so the repeat still
        // lands on the right round without playing them all.
        if (budget > 0) {
            --budget;
            if (!_innerRunning) startRound();
            _inner->update(1);
            if (!_target) return;
        }
        finishRound();
    }
    if (!_innerRunning) startRound();
    _inner->update(local);
}

void Repeat::stop() {
    if (_innerRunning) _inner->stop();
    _innerRunning = false;
    ActionInterval::stop();
}

// --- RepeatForever ---

RefPtr<RepeatForever> RepeatForever::create(const RefPtr<Action>& body) {
    auto finite = dynamicRefCast<FiniteTimeAction>(body);
    if (!finite) return nullptr;
    return RefPtr<RepeatForever>(new RepeatForever(std::move(finite)));
}

RefPtr<Action> RepeatForever::clone() const {
    auto inner = finiteClone(*_inner);
    return inner ? create(inner) : nullptr;
}

RefPtr<Action> RepeatForever::reverse() const {
    auto inner = _inner->reverse();
    return inner ? create(inner) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0;
    // The body is kept started between steps, so step() can update it straight away.
    _inner->startWithTarget(target);
}

void RepeatForever::step(float dt) {
    if (!_target) return;
    const float d = _inner->getDuration();
    if (d <= 0) {
        _inner->update(1);
        if (!_target) return;
        _inner->stop();
        _inner->startWithTarget(_target);
        return;
    }
    if (dt > 0) _elapsed += dt;
    unsigned budget = Repeat::MAX_ROUNDS_PER_UPDATE;
    // The tolerance ends a round that rounding left a hair short, and max() below then keeps the
    // time from going negative. For a body of length 1, a time of 2.25 ends two rounds and leaves
    // progress 0.25.
    while (_elapsed >= d * (1 - 1e-6)) {
        _inner->update(1);
        // Restarting after a stop from inside the body would start it on an empty target.
        if (!_target) return;
        _inner->stop();
        _elapsed = std::max(0.0, _elapsed - d);
        _inner->startWithTarget(_target);
        if (--budget == 0) {
            _elapsed = std::fmod(_elapsed, static_cast<double>(d));  // drop the backlog
            break;
        }
    }
    _inner->update(static_cast<float>(_elapsed / d));
}

void RepeatForever::stop() {
    _inner->stop();
    Action::stop();
}

// --- Speed ---

RefPtr<Speed> Speed::create(const RefPtr<Action>& inner, float speed) {
    // Unlike the other composites this takes actions without an end too, since it needs no
    // duration.
    if (!inner) return nullptr;
    return RefPtr<Speed>(new Speed(inner, speed));
}

RefPtr<Action> Speed::clone() const {
    auto inner = _inner->clone();
    return inner ? create(inner, _speed) : nullptr;
}

RefPtr<Action> Speed::reverse() const {
    auto inner = _inner->reverse();
    return inner ? create(inner, _speed) : nullptr;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

// The inner action keeps its own time, so a new speed affects only what is still to come: one
// second at speed 2 and one at 0.5 advance it by 2.5.
void Speed::step(float dt) { _inner->step(dt * _speed); }

void Speed::stop() {
    _inner->stop();
    Action::stop();
}

}  // namespace engine
