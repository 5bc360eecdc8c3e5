#pragma once

#include <functional>
#include <vector>

#include "engine/base/singleton.hpp"
#include "engine/core/event_listener.hpp"
#include "engine/scene/node.hpp"

namespace Lirana {

// The process-wide stack of back-key handlers. A screen or dialog pushes an entry with itself as the
// owner when it enters the running scene and pops it when it leaves; the release of the back key (Escape
// on a desktop) or of Backspace runs the top entry alone. Handlers are copied before the call, so one may
// pop itself, push another or remove its owner.
class BackKeyUtils : public engine::Node, public engine::Singleton<BackKeyUtils> {
public:
    using Handler = std::function<bool()>;

    // Tests start clean: the instance leaves the notification node with its entries.
    static void freeInstance();
    // Puts the stack under the engine's notification node (making one when there is none) and listens
    // to the keys there, so it hears them whatever scene runs.
    static void attachToNotification();

    void pushListener(Handler handler) { pushListener(nullptr, std::move(handler)); }
    void pushListener(const void* owner, Handler handler);
    // The topmost entry of the owner goes; the others keep their order.
    void popListener(const void* owner);
    size_t getDepth() const { return _entries.size(); }
    // What a release of the back key does: runs the top handler. False when there is none.
    bool runBackAction();

    ~BackKeyUtils() override;

private:
    friend class engine::Singleton<BackKeyUtils>;
    BackKeyUtils();
    void listen();

    struct Entry {
        const void* owner;
        Handler handler;
    };
    std::vector<Entry> _entries;
    engine::RefPtr<engine::EventListenerKeyboard> _keys;
};

}  // namespace Lirana
