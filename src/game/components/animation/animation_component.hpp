#pragma once

#include <map>
#include <string>
#include <vector>

#include "data/animation_property.hpp"
#include "data/data_value.hpp"
#include "engine/base/ref.hpp"
#include "game/components/animation/animation_listener_protocol.hpp"
#include "game/components/animation/animation_state.hpp"
#include "game/components/command_listener_protocol.hpp"
#include "quenda/component.hpp"

namespace engine {
class Sprite;
}

// Named frame animations played on the entity's render node: one current state and a queue of states to
// play after it. The render system advances the current state (see `advance`).
// Commands: "change" {"name", "randomFrame"}, "enqueue" {"name" or "names", "clearCurrent"}.
class AnimationComponent : public Quenda::Component, public CommandListenerProtocol {
    QUENDA_CLASS_NAME(AnimationComponent)
public:
    static constexpr const char* KIND = "animation";
    using States = std::map<std::string, engine::RefPtr<AnimationState>>;

    static engine::RefPtr<AnimationComponent> create();
    // Empties states, current and queue; registers the commands.
    bool init();
    void onIntoPool() override;

    // States from the record's "map": state name -> catalogue name, or an inline animation definition.
    static engine::RefPtr<Quenda::Component> inflate(const DataMap& record, const DataMap* instance);
    // Starts "default" (instance "animation_default"), on a random frame with "randomFrame".
    static void initPrototype(Quenda::Component* component, const DataMap& init, const DataMap* instance);
    static void registerKind();

    // Inserts or replaces the state; false (nothing added) when the animation has no frame to show.
    bool addAnimation(const std::string& name, AnimationProperty* animation);
    // Unknown names are ignored; the current state becomes none if it was this one.
    void removeAnimation(const std::string& name);
    bool hasAnimation(const std::string& name) const { return _states.count(name) != 0; }
    AnimationState* getAnimation(const std::string& name) const;
    const States& getStates() const { return _states; }

    // An unknown name stops the animation: the node keeps its last frame.
    void changeAnimation(const std::string& name, bool randomFrame = false);
    // Unknown names are ignored (after clearCurrent has applied); with no current state the named one
    // plays at once, else it waits in the queue.
    void enqueueAnimation(const std::string& name, bool clearCurrent = false);
    void clearAnimation() { _current = nullptr; }
    // The current state shows its frame 0 at the next processing.
    void resetAnimation();
    // The front of the queue becomes current (true); an empty queue leaves none (false).
    bool nextAnimation();
    AnimationState* getCurrent() const { return _current.get(); }
    size_t getQueueSize() const { return _queue.size(); }
    // Seconds of one cycle of the current state; 0 without one.
    float getCurrentDuration() const { return _current ? _current->getDuration() : 0.0f; }
    // Puts the current state at that time into its cycle (frame index and elapsed) and shows that
    // frame, so neighbours playing the same animation do not move in step.
    void setCurrentTime(float seconds);

    // The listener is not owned: it is called only while `lifetime` (usually the listener itself)
    // lives.
    void setListener(AnimationListenerProtocol* listener, const engine::Ref* lifetime);
    template <typename T>
    void setListener(T* listener) {
        setListener(listener, listener);
    }
    void clearListener() { setListener(nullptr, nullptr); }
    // None when unset or gone.
    AnimationListenerProtocol* getListener() const { return _listenerLife.expired() ? nullptr : _listener; }

    // One processing of the current state: at most one frame, shown only on a visible sprite (the node
    // may be a container, or null). True when a listener was told, which may have changed anything.
    bool advance(float delta, engine::Sprite* sprite);

private:
    friend class Quenda::Component;
    AnimationComponent() = default;
    void setCurrentState(AnimationState* state);
    // The index the state moves to as the listener allows; a finished state moves the queue on.
    int nextIndex(AnimationState& state, AnimationListenerProtocol* listener);
    void registerCommands();
    void onEnqueueCommand(const DataMap& parameters);

    // What every frame reads first.
    engine::RefPtr<AnimationState> _current;
    AnimationListenerProtocol* _listener = nullptr;
    engine::WeakRef<engine::Ref> _listenerLife;
    States _states;
    std::vector<engine::RefPtr<AnimationState>> _queue;  // short: a few states at most
};
