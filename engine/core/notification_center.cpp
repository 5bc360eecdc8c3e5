/*
 * Keeps one shared list of observers and calls those whose name matches a post. Removal flags an
 * entry as well as erasing it: erasing hides it from later posts, while the flag reaches a post
 * that is already walking its own copy of the list.
 */
#include "engine/core/notification_center.hpp"

#include <algorithm>

namespace engine {

namespace {
NotificationCenter* g_center = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
    if (!g_center) g_center = new NotificationCenter();
    return g_center;
}

void NotificationCenter::freeInstance() {
    delete g_center;
    // Cleared so that the next getInstance builds a new, empty center instead of returning the
    // deleted one.
    g_center = nullptr;
}

void NotificationCenter::addObserver(const void* owner, const std::string& name, Callback callback) {
    // An empty callback leaves before the removal below, so an observer already registered stays.
    if (!callback) return;
    // One observer per owner and name: adding again replaces the callback.
    removeObserver(owner, name);
    _observers.push_back(std::make_shared<Observer>(Observer{owner, name, std::move(callback)}));
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
    for (auto& o : _observers)
        if (o->owner == owner && o->name == name) o->removed = true;
    std::erase_if(_observers, [](const auto& o) { return o->removed; });
}

int NotificationCenter::removeAllObservers(const void* owner) {
    int n = 0;
    for (auto& o : _observers) {
        if (o->owner == owner) {
            o->removed = true;
            ++n;
        }
    }
    std::erase_if(_observers, [](const auto& o) { return o->removed; });
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // Copies the pointers, not the observers, so callbacks can change the list without
    // invalidating this loop.
    auto snapshot = _observers;
    for (const auto& o : snapshot) {
        if (o->removed || o->name != name) continue;
        auto callback = o->callback;
        callback(object);
    }
}

}  // namespace engine
