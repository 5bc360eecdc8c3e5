#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.hpp"
#include "engine/core/event.hpp"
#include "engine/core/event_listener.hpp"

namespace engine {

class Node;

// Hands events to listeners in priority order: fixed priorities below zero first (lower first), then
// scene-graph listeners in reverse draw order (higher z and later siblings first), then fixed priorities
// of zero and above. Listeners added or removed while an event is being dispatched take effect when the
// dispatch ends (a removed one hears nothing more at once).
class EventDispatcher {
public:
    // The trees whose nodes give scene-graph priorities, in draw order (the director: scene, then the
    // notification node).
    using RootsProvider = std::function<std::vector<Node*>()>;

    EventDispatcher() = default;
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    void setRootsProvider(RootsProvider provider) { _roots = std::move(provider); }

    // A listener can be registered once; further calls are ignored.
    void addEventListenerWithSceneGraphPriority(const RefPtr<EventListener>& listener, Node* node);
    void addEventListenerWithFixedPriority(const RefPtr<EventListener>& listener, int priority);
    RefPtr<EventListenerCustom> addCustomEventListener(const std::string& name,
                                                       std::function<void(EventCustom*)> callback);
    void removeEventListener(EventListener* listener);
    // The listeners of the node, and of its descendants when asked.
    void removeEventListenersForTarget(const Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();
    size_t getListenerCount() const;

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void dispatchEvent(Event& event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);

private:
    using ListenerList = std::vector<RefPtr<EventListener>>;
    void registerListener(const RefPtr<EventListener>& listener);
    // The registered listeners of one kind in dispatch order (each still to be checked with live()). Kept
    // while the listeners, the shape and order of the trees and the roots stay as they were, so a touch
    // does not walk the scene graph; a dispatch holds its list, so one nested in it may build another.
    std::shared_ptr<const ListenerList> ordered(EventListener::Kind kind, const std::vector<Node*>& roots);
    std::shared_ptr<const ListenerList> buildOrder(EventListener::Kind kind, const std::vector<Node*>& roots) const;
    // Active; a listener whose node is gone is unregistered on the way.
    bool live(EventListener& listener);
    void dispatchTouch(EventTouch& event);
    // Hands one touch to a live listener (a claimer, past BEGAN); true when it heard it.
    bool offerTouch(EventListenerTouchOneByOne& listener, Touch* touch, EventTouch& event);
    void dispatchKeyboard(EventKeyboard& event);
    void dispatchCustom(EventCustom& event);
    void endDispatch();
    void listenersChanged() { ++_listenersRevision; }

    struct Order {
        std::shared_ptr<const ListenerList> list;
        uint64_t listenersRevision = 0;
        uint64_t graphRevision = 0;
        std::vector<Node*> roots;
    };
    static constexpr size_t KINDS = 4;

    std::vector<RefPtr<EventListener>> _listeners;
    std::vector<RefPtr<EventListener>> _toAdd;  // registered during a dispatch
    RootsProvider _roots;
    Order _orders[KINDS];
    uint64_t _listenersRevision = 1;
    int _dispatching = 0;
    bool _hasRemovals = false;
    bool _enabled = true;
    uint64_t _nextOrder = 1;
};

}  // namespace engine
