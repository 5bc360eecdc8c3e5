#pragma once

#include "engine/base/ref.hpp"

namespace engine {

// One shared reference-counted instance, made on first use. `freeInstance` drops the shared reference;
// whoever still holds the object keeps it alive, and the next `getInstance` makes a new one.
// T derives from Ref and befriends Singleton<T> when its constructor is private.
template <typename T>
class Singleton {
public:
    static T* getInstance() {
        RefPtr<T>& slot = instanceSlot();
        if (!slot) slot = RefPtr<T>(new T());
        return slot.get();
    }
    static bool hasInstance() { return static_cast<bool>(instanceSlot()); }
    static void freeInstance() {
        RefPtr<T> gone = std::move(instanceSlot());  // the slot is empty before the object may go
        instanceSlot() = RefPtr<T>();
    }
    // The instance without making one: null when there is none.
    static T* peekInstance() { return instanceSlot().get(); }

private:
    static RefPtr<T>& instanceSlot() {
        static RefPtr<T> slot;
        return slot;
    }
};

}  // namespace engine
