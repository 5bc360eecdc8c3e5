#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/ref.hpp"
#include "engine/core/event.hpp"

namespace engine {

class Node;
class Touch;

// Registered with the event dispatcher, either for a node (active while the node runs, ordered by the
// scene graph) or with a fixed priority.
class EventListener : public Ref {
public:
    enum class Kind { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };

    Kind getKind() const { return _kind; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool isRegistered() const { return _registered; }
    // Null for fixed-priority listeners, and once the node is gone.
    Node* getSceneGraphNode() const { return _node.get(); }
    int getFixedPriority() const { return _fixedPriority; }
    bool hasSceneGraphPriority() const { return _sceneGraph; }
    // Registered, enabled, and its node (if any) alive and running.
    bool isActive() const;

protected:
    explicit EventListener(Kind kind) : _kind(kind) {}

private:
    friend class EventDispatcher;
    Kind _kind;
    bool _enabled = true;
    bool _registered = false;
    bool _sceneGraph = false;
    WeakRef<Node> _node;
    int _fixedPriority = 0;
    uint64_t _order = 0;  // of registration
};

// Each touch is offered to these one listener at a time. A listener claims a touch by answering true to
// its BEGAN; the touch's later phases go only to its claimers. A swallowing claimer hides the touch from
// every listener after it.
class EventListenerTouchOneByOne : public EventListener {
public:
    static RefPtr<EventListenerTouchOneByOne> create();

    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }
    bool hasClaimed(int touchId) const {
        return std::find(_claimed.begin(), _claimed.end(), touchId) != _claimed.end();
    }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne() : EventListener(Kind::TOUCH_ONE_BY_ONE) {}
    void claimTouch(int id) {
        if (!hasClaimed(id)) _claimed.push_back(id);
    }
    void forgetTouch(int id) { _claimed.erase(std::remove(_claimed.begin(), _claimed.end(), id), _claimed.end()); }
    bool _swallow = false;
    std::vector<int> _claimed;
};

// Hears, after the one-by-one listeners, the touches of an event that none of them swallowed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static RefPtr<EventListenerTouchAllAtOnce> create();

    using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;
    Handler onTouchesBegan, onTouchesMoved, onTouchesEnded, onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Kind::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static RefPtr<EventListenerKeyboard> create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Kind::KEYBOARD) {}
};

class EventListenerCustom : public EventListener {
public:
    static RefPtr<EventListenerCustom> create(const std::string& eventName, std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return _eventName; }

    std::function<void(EventCustom*)> onEvent;

private:
    explicit EventListenerCustom(std::string name) : EventListener(Kind::CUSTOM), _eventName(std::move(name)) {}
    std::string _eventName;
};

}  // namespace engine
