/*
 * Keeps the handlers in a vector whose last element is the top, and feeds it from one keyboard
 * listener. Entries can be pushed and popped at any time, but key releases reach them only after
 * attachToNotification has placed the node and started listening.
 */
#include "lirana/back_key_utils.hpp"

#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"

namespace Lirana {

BackKeyUtils::BackKeyUtils() { setName("BackKeyUtils"); }

BackKeyUtils::~BackKeyUtils() {
    // The director may be gone by now, so it is peeked at; then there is nothing left to
    // unregister from.
    if (_keys && _keys->isRegistered())
        if (engine::Director* director = engine::Director::peekInstance())
            director->getEventDispatcher()->removeEventListener(_keys.get());
}

void BackKeyUtils::freeInstance() {
    if (BackKeyUtils* instance = peekInstance()) {
        // The parent may own the last other reference, so this one keeps the object alive until
        // its entries are cleared.
        engine::RefPtr<BackKeyUtils> hold(instance);
        instance->removeFromParent();
        instance->_entries.clear();
    }
    engine::Singleton<BackKeyUtils>::freeInstance();
}

void BackKeyUtils::attachToNotification() {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getNotificationNode()) director->setNotificationNode(engine::Node::create());
    BackKeyUtils* self = getInstance();
    engine::Node* notification = director->getNotificationNode();
    if (self->getParent() != notification) {
        // Keeps the node alive between leaving the old parent and joining the new one.
        engine::RefPtr<BackKeyUtils> hold(self);
        self->removeFromParent();
        notification->addChild(hold);
    }
    self->listen();
}

void BackKeyUtils::listen() {
    // A listener of a director that has gone was let go with it: listen again to the current one.
    if (_keys && _keys->isRegistered()) return;
    _keys = engine::EventListenerKeyboard::create();
    _keys->onKeyReleased = [](engine::KeyCode key, engine::Event*) {
        if (key != engine::KeyCode::BACK && key != engine::KeyCode::BACKSPACE) return;
        if (BackKeyUtils* self = peekInstance()) self->runBackAction();
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_keys, this);
}

void BackKeyUtils::pushListener(const void* owner, Handler handler) {
    _entries.push_back(Entry{owner, std::move(handler)});
}

void BackKeyUtils::popListener(const void* owner) {
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) {
        if (it->owner != owner) continue;
        // The base of a reverse iterator lies one past its element, hence the step. With owners A,
        // B, A, popping A erases index 2 and leaves A, B.
        _entries.erase(std::next(it).base());
        return;
    }
}

bool BackKeyUtils::runBackAction() {
    if (_entries.empty()) return false;
    engine::RefPtr<BackKeyUtils> hold(this);
    Handler handler = _entries.back().handler;
    if (handler) handler();
    // Reports that an entry existed; the handler's own result is ignored, and an empty handler
    // also counts.
    return true;
}

}  // namespace Lirana
