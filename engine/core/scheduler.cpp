#include "engine/core/scheduler.hpp"

#include <algorithm>

namespace engine {

namespace {
// Summed frame times fall a hair short of an interval; count that as reached.
constexpr double TIME_TOLERANCE = 1e-6;

template <typename T>
void eraseOne(std::vector<T>& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}
}  // namespace

Scheduler::~Scheduler() { unscheduleAll(); }

bool Scheduler::isDead(const Update& u) { return u.guarded && u.guard.expired(); }
bool Scheduler::isDead(const Timer& t) { return t.guarded && t.guard.expired(); }

// What a dead guarded target left waits for a tick to sweep it; until then another object may be made at
// the same address, and must not find its subscription already made or its pause state taken over.
void Scheduler::dropDead(const void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    std::vector<std::shared_ptr<Timer>> dead;
    for (const auto& t : it->second.timers)
        if (isDead(*t)) dead.push_back(t);
    bool deadUpdate = it->second.update && isDead(*it->second.update);
    for (const auto& t : dead) removeTimer(t);
    if (deadUpdate) unscheduleUpdate(target);
}

Scheduler::TargetState& Scheduler::stateFor(const void* target, bool paused) {
    dropDead(target);
    auto [it, inserted] = _targets.try_emplace(target);
    if (inserted) it->second.paused = paused;
    return it->second;
}

void Scheduler::dropIfEmpty(const void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end() && !it->second.update && it->second.timers.empty()) _targets.erase(it);
}

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused, Callback callback, const Ref* guard) {
    if (!target || !callback) return;
    TargetState& state = stateFor(target, paused);
    if (state.update) {
        if (state.update->priority == priority) return;
        bool wasPaused = state.paused;
        unscheduleUpdate(target);
        scheduleUpdate(target, priority, wasPaused, std::move(callback), guard);
        return;
    }
    auto entry =
        std::make_shared<Update>(Update{target, priority, std::move(callback), WeakRef<Ref>(guard), guard != nullptr});
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), priority,
                                [](int p, const std::shared_ptr<Update>& u) { return p < u->priority; });
    _updates.insert(pos, entry);
    state.update = std::move(entry);
}

void Scheduler::unscheduleUpdate(const void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end() || !it->second.update) return;
    std::shared_ptr<Update> entry = std::move(it->second.update);
    entry->removed = true;
    eraseOne(_updates, entry);
    dropIfEmpty(target);
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && it->second.update && !isDead(*it->second.update);
}

void Scheduler::schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key, const Ref* guard) {
    if (!target || !callback) return;
    unschedule(key, target);
    TargetState& state = stateFor(target, paused);
    auto timer = std::make_shared<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = interval > 0 ? interval : 0;
    timer->delay = delay > 0 ? delay : 0;
    timer->repeat = repeat;
    timer->waitingForDelay = timer->delay > 0;
    timer->guard = WeakRef<Ref>(guard);
    timer->guarded = guard != nullptr;
    state.timers.push_back(timer);
    _timers.push_back(std::move(timer));
}

void Scheduler::removeTimer(const std::shared_ptr<Timer>& timer) {
    if (timer->removed) return;
    timer->removed = true;
    eraseOne(_timers, timer);
    auto it = _targets.find(timer->target);
    if (it == _targets.end()) return;
    eraseOne(it->second.timers, timer);
    dropIfEmpty(timer->target);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    for (const auto& t : it->second.timers) {
        if (t->key == key) {
            removeTimer(std::shared_ptr<Timer>(t));  // a copy: removal erases the list's own
            return;
        }
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    auto it = _targets.find(target);
    if (it == _targets.end()) return false;
    return std::any_of(it->second.timers.begin(), it->second.timers.end(),
                       [&](const std::shared_ptr<Timer>& t) { return t->key == key && !isDead(*t); });
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = _targets.find(target);
    if (it == _targets.end()) return;
    auto timers = it->second.timers;
    for (const auto& t : timers) removeTimer(t);
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    for (auto& u : _updates) u->removed = true;
    for (auto& t : _timers) t->removed = true;
    // Callbacks are destroyed after the lists are empty: what they own may call back in.
    auto updates = std::move(_updates);
    auto timers = std::move(_timers);
    auto targets = std::move(_targets);
    _updates.clear();
    _timers.clear();
    _targets.clear();
}

void Scheduler::pauseTarget(const void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto it = _targets.find(target);
    if (it != _targets.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = _targets.find(target);
    return it != _targets.end() && it->second.paused;
}

void Scheduler::update(float dt) {
    // Snapshots: callbacks may change both lists; removed entries are flagged and skipped. The outer
    // update reuses its snapshot storage so that a frame allocates nothing.
    std::vector<std::shared_ptr<Update>> nestedUpdates;
    std::vector<std::shared_ptr<Timer>> nestedTimers;
    auto& updates = _updateDepth == 0 ? _updateSnapshot : nestedUpdates;
    auto& timers = _updateDepth == 0 ? _timerSnapshot : nestedTimers;
    ++_updateDepth;
    updates.assign(_updates.begin(), _updates.end());
    // The guard is checked first, so a dead target's entries go even while it was paused.
    for (const auto& u : updates) {
        if (u->removed) continue;
        RefPtr<Ref> keepAlive;
        if (u->guarded) {
            keepAlive = u->guard.lock();
            if (!keepAlive) {
                unscheduleUpdate(u->target);
                continue;
            }
        }
        if (isTargetPaused(u->target)) continue;
        // The snapshot keeps the entry alive; a replaced subscription is a new entry, never this one.
        u->callback(dt);
    }
    updates.clear();
    timers.assign(_timers.begin(), _timers.end());
    for (const auto& t : timers) {
        if (t->removed) continue;
        RefPtr<Ref> keepAlive;
        if (t->guarded) {
            keepAlive = t->guard.lock();
            if (!keepAlive) {
                removeTimer(t);
                continue;
            }
        }
        if (isTargetPaused(t->target)) continue;
        runTimer(*t, dt);
        if (!t->removed && t->repeat != REPEAT_FOREVER && t->runs > t->repeat) removeTimer(t);
    }
    timers.clear();
    --_updateDepth;
}

// At most one run per tick: a long frame is caught up over the following ticks, never in a loop.
void Scheduler::runTimer(Timer& t, float dt) {
    if (dt > 0) t.elapsed += dt;
    double due = t.waitingForDelay ? t.delay : t.interval;
    if (t.elapsed < due - TIME_TOLERANCE) return;
    float passed = static_cast<float>(t.elapsed);
    t.elapsed = due > 0 ? std::max(0.0, t.elapsed - due) : 0;
    t.waitingForDelay = false;
    ++t.runs;
    auto callback = t.callback;
    callback(passed);
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard<std::mutex> lock(_queueMutex);
    _queue.push_back(std::move(fn));
}

void Scheduler::runFunctionsQueuedForMainThread() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        ready.swap(_queue);
    }
    for (auto& fn : ready) fn();
}

}  // namespace engine
