/*
 * Decides whether a listener may hear events at this moment, and builds the concrete listener
 * kinds, whose private constructors leave these factories as the way to get one, already held by a
 * RefPtr.
 */
#include "engine/core/event_listener.hpp"

#include "engine/scene/node.hpp"

namespace engine {

bool EventListener::isActive() const {
    if (!_registered || !_enabled) return false;
    // Fixed-priority listeners have no node, so they must be answered here; the null test below
    // would silence them.
    if (!_sceneGraph) return true;
    Node* node = _node.get();
    return node && node->isRunning();
}

RefPtr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return RefPtr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne());
}

RefPtr<EventListenerTouchAllAtOnce> EventListenerTouchAllAtOnce::create() {
    return RefPtr<EventListenerTouchAllAtOnce>(new EventListenerTouchAllAtOnce());
}

RefPtr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return RefPtr<EventListenerKeyboard>(new EventListenerKeyboard());
}

RefPtr<EventListenerCustom> EventListenerCustom::create(const std::string& eventName,
                                                        std::function<void(EventCustom*)> callback) {
    RefPtr<EventListenerCustom> l(new EventListenerCustom(eventName));
    l->onEvent = std::move(callback);
    return l;
}

}  // namespace engine
