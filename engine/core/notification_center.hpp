#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Ref;

// Named notifications to observers registered by owner. Observers may be added or removed from inside
// a notification: a removed one is not called again, an added one hears the next post.
class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();
    static void freeInstance();

    void addObserver(const void* owner, const std::string& name, Callback callback);
    void removeObserver(const void* owner, const std::string& name);
    // Every observer of the owner; answers how many.
    int removeAllObservers(const void* owner);
    void postNotification(const std::string& name, Ref* object = nullptr);
    size_t getObserverCount() const { return _observers.size(); }

private:
    struct Observer {
        const void* owner;
        std::string name;
        Callback callback;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> _observers;
};

}  // namespace engine
