#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "data/data_value.hpp"
#include "engine/scene/node.hpp"

// The channel to the host: named messages with a JSON payload. Replies are handed to the engine's
// action step, so a callback never runs inside the host's call, and reach the callback registered
// for their name at that moment.
class NativeMessageUtils : public engine::Node {
public:
    using Callback = std::function<void(const DataValue& parameters)>;

    static NativeMessageUtils* getInstance();
    // Tests start clean; the running game keeps the bridge for the whole process.
    static void freeInstance();

    // Puts the bridge under the engine's notification node (making one when there is none), so it
    // runs whatever scene is shown.
    static void attachToNotification();

    // Fire and forget; dropped when no host is connected.
    static void sendMessage(const std::string& method, const DataValue& parameters);

    void addCallback(const std::string& method, Callback callback);
    void removeCallback(const std::string& method);
    bool hasCallback(const std::string& method) const { return _callbacks.count(method) != 0; }

    void receiveMessage(const std::string& method, const DataValue& parameters);
    // The inbound entry: one message text from the host.
    static void receiveMessageInternal(const std::string& text);

    // Collects what the host has queued for this frame.
    void update(float dt) override;

private:
    std::unordered_map<std::string, Callback> _callbacks;
};
