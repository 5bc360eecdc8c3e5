#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.hpp"

namespace engine {

// Per-frame updates and keyed timers, by target. A target is any address; give a `guard` when the
// target is reference counted, so its callbacks stop when it dies and it stays alive while they run.
// Subscribing, unsubscribing and pausing are safe from inside any callback; what is added during a
// tick runs from the next one.
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    // Extra runs after the first; this value never stops.
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;

    Scheduler() = default;
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Lower priorities run first; equal priorities in order of subscription. Subscribing again with the
    // same priority changes nothing; with another priority moves the subscription.
    void scheduleUpdate(const void* target, int priority, bool paused, Callback callback, const Ref* guard = nullptr);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // Runs `callback` after `delay` (or `interval` when there is no delay), then every `interval`,
    // `repeat` more times. An interval of 0 runs once per tick. The same key again replaces the timer.
    void schedule(Callback callback, const void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key, const Ref* guard = nullptr);
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    // Updates and timers of the target.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();

    // `paused` of a new subscription is ignored while the target already has one: it keeps its state.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    // Per-frame updates by priority, then timers.
    void update(float dt);

    // Safe from any thread; the function runs on the main thread when the queue is next drained.
    void performFunctionInMainThread(std::function<void()> fn);
    // Runs what was queued before this call; what those functions queue waits for the next drain.
    void runFunctionsQueuedForMainThread();

private:
    struct Update {
        const void* target;
        int priority;
        Callback callback;
        WeakRef<Ref> guard;
        bool guarded;
        bool removed = false;
    };
    struct Timer {
        const void* target;
        std::string key;
        Callback callback;
        double interval, delay;
        unsigned repeat;
        unsigned runs = 0;
        double elapsed = 0;
        bool waitingForDelay;
        WeakRef<Ref> guard;
        bool guarded;
        bool removed = false;
    };
    struct TargetState {
        bool paused = false;
        std::shared_ptr<Update> update;
        std::vector<std::shared_ptr<Timer>> timers;
    };

    static bool isDead(const Update& u);
    static bool isDead(const Timer& t);
    void dropDead(const void* target);
    TargetState& stateFor(const void* target, bool paused);
    void dropIfEmpty(const void* target);
    void removeTimer(const std::shared_ptr<Timer>& timer);
    void runTimer(Timer& timer, float dt);

    std::vector<std::shared_ptr<Update>> _updates;         // sorted by priority, then subscription
    std::vector<std::shared_ptr<Timer>> _timers;           // in order of scheduling
    std::vector<std::shared_ptr<Update>> _updateSnapshot;  // reused by the outermost update
    std::vector<std::shared_ptr<Timer>> _timerSnapshot;
    int _updateDepth = 0;
    std::unordered_map<const void*, TargetState> _targets;

    std::mutex _queueMutex;
    std::vector<std::function<void()>> _queue;
};

}  // namespace engine
