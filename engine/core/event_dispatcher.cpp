/*
 * Keeps the listeners and hands each event to those of its kind: negative fixed priorities first,
 * then listeners tied to nodes from the topmost drawn downwards, then the other fixed priorities.
 * The sorted list is kept per kind until the listeners, the node graph or the roots change.
 * Callbacks may add and remove listeners freely: additions wait in _toAdd, and removals clear a
 * flag that live checks, until the outermost dispatch ends and tidies the lists. Touches go to
 * one-by-one listeners first, which claim a finger as it goes down, and those not swallowed go on
 * to the all-at-once listeners.
 */
#include "engine/core/event_dispatcher.hpp"

#include <algorithm>
#include <unordered_map>

#include "engine/core/touch.hpp"
#include "engine/scene/node.hpp"

namespace engine {

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

void EventDispatcher::registerListener(const RefPtr<EventListener>& listener) {
    listener->_registered = true;
    // Grows with each registration, so listeners of equal rank are heard in the order they were
    // added.
    listener->_order = _nextOrder++;
    if (_dispatching > 0) {
        // A listener added by a callback does not hear the event being dispatched; endDispatch
        // moves it over.
        _toAdd.push_back(listener);
    } else {
        _listeners.push_back(listener);
        listenersChanged();
    }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(const RefPtr<EventListener>& listener, Node* node) {
    // A registered listener is left as it is; to change its node or priority, remove it and add it
    // again.
    if (!listener || !node || listener->_registered) return;
    listener->_sceneGraph = true;
    // Held weakly, so a listener does not keep its node alive; live retires the listener once the
    // node is gone.
    listener->_node = WeakRef<Node>(node);
    listener->_fixedPriority = 0;
    registerListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(const RefPtr<EventListener>& listener, int priority) {
    if (!listener || listener->_registered) return;
    listener->_sceneGraph = false;
    listener->_node = WeakRef<Node>();
    listener->_fixedPriority = priority;
    registerListener(listener);
}

RefPtr<EventListenerCustom> EventDispatcher::addCustomEventListener(const std::string& name,
                                                                    std::function<void(EventCustom*)> callback) {
    auto listener = EventListenerCustom::create(name, std::move(callback));
    // Priority 1 places it after the node listeners and the negative priorities.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    // Takes effect at once, even in the middle of a dispatch: live turns the listener down from
    // here on.
    listener->_registered = false;
    listenersChanged();
    // The kept orders hold it too (a running dispatch holds its own).
    for (Order& order : _orders) order.list.reset();
    // Erasing would release it, perhaps inside its own callback: defer while dispatching.
    if (_dispatching > 0) {
        _hasRemovals = true;
        return;
    }
    // Keeps the listener alive until both lists are in order again, so its release cannot run code
    // against a half-erased list.
    RefPtr<EventListener> keep(listener);
    auto drop = [&](std::vector<RefPtr<EventListener>>& list) {
        list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    };
    drop(_listeners);
    drop(_toAdd);
}

void EventDispatcher::removeEventListenersForTarget(const Node* node, bool recursive) {
    if (!node) return;
    std::vector<RefPtr<EventListener>> victims;  // held: a release may run code that removes others
    for (auto* list : {&_listeners, &_toAdd})
        for (auto& l : *list)
            if (l->_sceneGraph && l->_node.get() == node) victims.push_back(l);
    // A second pass, because outside a dispatch removeEventListener erases from the very lists
    // walked above.
    for (auto& l : victims) removeEventListener(l.get());
    if (recursive)
        for (const auto& child : node->getChildren()) removeEventListenersForTarget(child.get(), true);
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    std::vector<RefPtr<EventListener>> victims;  // held: a release may run code that removes others
    for (auto* list : {&_listeners, &_toAdd})
        for (auto& l : *list)
            if (l->_kind == EventListener::Kind::CUSTOM &&
                static_cast<EventListenerCustom*>(l.get())->getEventName() == name)
                victims.push_back(l);
    for (auto& l : victims) removeEventListener(l.get());
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<EventListener>> victims;  // held: a release may run code that removes others
    for (auto* list : {&_listeners, &_toAdd})
        for (auto& l : *list) victims.push_back(l);
    for (auto& l : victims) removeEventListener(l.get());
}

size_t EventDispatcher::getListenerCount() const {
    // Entries removed during a dispatch stay listed until the sweep, so the flag decides and not
    // the list sizes.
    size_t n = 0;
    for (auto* list : {&_listeners, &_toAdd})
        for (auto& l : *list)
            if (l->_registered) ++n;
    return n;
}

// Callers hold the returned pointer for their whole loop. A callback that resets or rebuilds the
// kept order therefore leaves the list being walked untouched.
std::shared_ptr<const EventDispatcher::ListenerList> EventDispatcher::ordered(EventListener::Kind kind,
                                                                              const std::vector<Node*>& roots) {
    Order& order = _orders[static_cast<size_t>(kind)];
    if (!order.list || order.listenersRevision != _listenersRevision ||
        order.graphRevision != Node::getGraphRevision() || order.roots != roots) {
        order.list = buildOrder(kind, roots);
        order.listenersRevision = _listenersRevision;
        // Read after the build, so that a revision raised during the walk would not force a
        // rebuild next time.
        order.graphRevision = Node::getGraphRevision();  // sorting children in the walk changes no order
        order.roots = roots;
    }
    return order.list;
}

std::shared_ptr<const EventDispatcher::ListenerList> EventDispatcher::buildOrder(
    EventListener::Kind kind, const std::vector<Node*>& roots) const {
    auto result = std::make_shared<ListenerList>();
    // A value of -1 stands for a listening node that the walk has not reached.
    std::unordered_map<const Node*, int> drawIndex;
    for (const auto& l : _listeners) {
        if (l->_kind != kind || !l->_registered) continue;
        result->push_back(l);
        if (l->_sceneGraph && !l->_node.expired()) drawIndex.emplace(l->_node.get(), -1);
    }
    // With no node listeners of this kind the walk over the whole tree is saved.
    if (!drawIndex.empty()) {
        // Number the listening nodes in draw order: children below zero, the node, the others.
        int next = 0;
        std::function<void(Node*)> walk = [&](Node* n) {
            // Sorted first, because the loop below splits the children at the first one whose
            // order is not negative.
            n->sortAllChildren();
            const auto& children = n->getChildren();
            size_t i = 0;
            for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) walk(children[i].get());
            auto it = drawIndex.find(n);
            // Later numbers are drawn later, so the highest number is the topmost node.
            if (it != drawIndex.end()) it->second = next++;
            for (; i < children.size(); ++i) walk(children[i].get());
        };
        for (Node* root : roots)
            if (root) walk(root);
    }
    // Running nodes outside the drawn trees (none normally) go last among scene-graph listeners.
    auto rank = [&](const RefPtr<EventListener>& l) {
        // The first number is the group, the second the place in it, and lower goes first.
        // Priority -5 gives (0, -5), priority 1 gives (2, 1), and priority 0 also falls in group
        // 2, after the nodes.
        if (!l->_sceneGraph) return std::make_pair(l->_fixedPriority < 0 ? 0 : 2, l->_fixedPriority);
        auto it = drawIndex.find(l->_node.get());
        // Negated so the topmost node goes first: number 3 gives -3 and comes before number 0. An
        // unreached or vanished node gives 1, behind them all.
        return std::make_pair(1, it == drawIndex.end() ? 1 : -it->second);
    };
    std::stable_sort(result->begin(), result->end(),
                     [&](const RefPtr<EventListener>& a, const RefPtr<EventListener>& b) {
                         auto ra = rank(a), rb = rank(b);
                         if (ra != rb) return ra < rb;
                         return a->_order < b->_order;
                     });
    return result;
}

// Called from the dispatch methods, which is why setting _hasRemovals is enough: endDispatch does
// the sweep.
bool EventDispatcher::live(EventListener& l) {
    // EventListener::isActive, here where it inlines: it runs for every listener on every touch.
    if (l._registered && l._enabled) {
        if (!l._sceneGraph) return true;
        const Node* node = l._node.get();
        // A node that exists but is not running only silences its listener, which stays registered
        // and hears events again when the node runs.
        if (node && node->isRunning()) return true;
    }
    if (l._sceneGraph && l._registered && l._node.expired()) {
        l._registered = false;  // its node is gone; swept when the dispatch ends
        _hasRemovals = true;
        listenersChanged();
    }
    return false;
}

void EventDispatcher::dispatchEvent(Event& event) {
    // Events sent while disabled are lost, not kept for later.
    if (!_enabled) return;
    // A depth and not a flag, since a callback may dispatch another event inside this one.
    ++_dispatching;
    switch (event.getType()) {
        case Event::Type::TOUCH: dispatchTouch(static_cast<EventTouch&>(event)); break;
        case Event::Type::KEYBOARD: dispatchKeyboard(static_cast<EventKeyboard&>(event)); break;
        case Event::Type::CUSTOM: dispatchCustom(static_cast<EventCustom&>(event)); break;
    }
    endDispatch();
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives only for this call, so listeners must not keep a pointer to it.
    EventCustom event(name, userData);
    dispatchEvent(event);
}

void EventDispatcher::endDispatch() {
    // An inner dispatch leaves the lists alone; only the outermost one sweeps and adds.
    if (--_dispatching > 0) return;
    if (_hasRemovals) {
        _listeners.erase(std::remove_if(_listeners.begin(), _listeners.end(), [](auto& l) { return !l->_registered; }),
                         _listeners.end());
        _hasRemovals = false;
        listenersChanged();
    }
    // A listener added and removed within one dispatch is skipped by its flag. One removed and
    // added again has its flag set, so the sweep left it in _listeners, and the search keeps it
    // from being listed twice.
    for (auto& l : _toAdd)
        if (l->_registered && std::find(_listeners.begin(), _listeners.end(), l) == _listeners.end()) {
            _listeners.push_back(l);
            listenersChanged();
        }
    _toAdd.clear();
}

// Returns whether the listener took the touch; for a finger going down, that is what its callback
// answered.
bool EventDispatcher::offerTouch(EventListenerTouchOneByOne& l, Touch* touch, EventTouch& event) {
    const EventTouch::Code code = event.getCode();
    const int id = touch->getId();
    if (code == EventTouch::Code::BEGAN) {
        // A listener without onTouchBegan can never claim a finger, so it hears none of the later
        // phases either.
        if (!l.onTouchBegan || !l.onTouchBegan(touch, &event)) return false;
        l.claimTouch(id);
        return true;
    }
    // The claim ends before the callback runs, so the callback already finds the finger released.
    if (code != EventTouch::Code::MOVED) l.forgetTouch(id);
    auto& handler = code == EventTouch::Code::MOVED   ? l.onTouchMoved
                    : code == EventTouch::Code::ENDED ? l.onTouchEnded
                                                      : l.onTouchCancelled;
    // A copy: the callback may replace its own handler.
    if (auto h = handler) h(touch, &event);
    // True even without a handler for this phase: a claimer that swallows still keeps the touch
    // from the others.
    return true;
}

void EventDispatcher::dispatchTouch(EventTouch& event) {
    const EventTouch::Code code = event.getCode();
    const std::vector<Node*> roots = _roots ? _roots() : std::vector<Node*>();
    // Both lists are fixed before any callback runs.
    const auto oneByOneList = ordered(EventListener::Kind::TOUCH_ONE_BY_ONE, roots);
    const ListenerList& oneByOne = *oneByOneList;
    const auto allAtOnce = ordered(EventListener::Kind::TOUCH_ALL_AT_ONCE, roots);
    std::vector<Touch*> unswallowed;
    for (Touch* touch : event.getTouches()) {
        const int id = touch->getId();
        bool swallowed = false;
        if (code == EventTouch::Code::BEGAN) {
            // A finger going down ends any earlier one of that id whose end was never heard (input is
            // dropped during transitions): its claimers must not take the new finger for theirs.
            for (auto& base : oneByOne) {
                auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
                if (!l->_claimed.empty()) l->forgetTouch(id);
            }
        }
        for (auto& base : oneByOne) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(base.get());
            // Later phases go to claimers only: the claim is the cheaper test.
            if (code != EventTouch::Code::BEGAN && !l->hasClaimed(id)) continue;
            if (!live(*l)) continue;  // removed or stopped by an earlier callback
            const bool heard = offerTouch(*l, touch, event);
            if (heard && l->isSwallowTouches()) {
                swallowed = true;
                // On BEGAN this keeps the listeners further down from claiming the finger, so its
                // later phases do not reach them.
                break;
            }
            if (event.isStopped()) break;
        }
        if (code == EventTouch::Code::ENDED || code == EventTouch::Code::CANCELLED) {
            // Claimers that could not hear the end forget the finger too.
            for (auto& base : oneByOne) static_cast<EventListenerTouchOneByOne*>(base.get())->forgetTouch(id);
        }
        // If two fingers go down together and the first is swallowed, the all-at-once listeners
        // get a list with only the second.
        if (!swallowed && !allAtOnce->empty()) unswallowed.push_back(touch);
        // Stopping the event also ends it for the remaining fingers and for the all-at-once
        // listeners.
        if (event.isStopped()) return;
    }
    if (unswallowed.empty()) return;
    for (auto& base : *allAtOnce) {
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(base.get());
        if (!live(*l)) continue;
        auto& handler = code == EventTouch::Code::BEGAN   ? l->onTouchesBegan
                        : code == EventTouch::Code::MOVED ? l->onTouchesMoved
                        : code == EventTouch::Code::ENDED ? l->onTouchesEnded
                                                          : l->onTouchesCancelled;
        if (auto h = handler) h(unswallowed, &event);
        if (event.isStopped()) return;
    }
}

void EventDispatcher::dispatchKeyboard(EventKeyboard& event) {
    // Keys use the same ranking as touches, so the topmost node's listener hears a key first and
    // can stop it for those below.
    const auto listeners = ordered(EventListener::Kind::KEYBOARD, _roots ? _roots() : std::vector<Node*>());
    for (auto& base : *listeners) {
        auto* l = static_cast<EventListenerKeyboard*>(base.get());
        if (!live(*l)) continue;
        // Copied, so a callback that replaces its own handler does not destroy the function being
        // run.
        auto handler = event.isPressed() ? l->onKeyPressed : l->onKeyReleased;
        if (handler) handler(event.getKeyCode(), &event);
        if (event.isStopped()) return;
    }
}

void EventDispatcher::dispatchCustom(EventCustom& event) {
    const auto listeners = ordered(EventListener::Kind::CUSTOM, _roots ? _roots() : std::vector<Node*>());
    for (auto& base : *listeners) {
        auto* l = static_cast<EventListenerCustom*>(base.get());
        // Custom listeners share one order whatever their names, so each dispatch walks them all
        // and picks by name.
        if (l->getEventName() != event.getEventName() || !live(*l)) continue;
        if (auto h = l->onEvent) h(&event);
        if (event.isStopped()) return;
    }
}

}  // namespace engine
