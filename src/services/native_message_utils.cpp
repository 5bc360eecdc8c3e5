/*
 * Carries JSON messages between the game and the host port. Outbound calls become an object with
 * "method" and "parameters" and go to the port at once. Inbound text arrives while update() pumps
 * the port, is checked and split by receiveMessageInternal(), and is then queued by
 * receiveMessage() as an action on the bridge, which runs the callback registered under that name.
 */
#include "services/native_message_utils.hpp"

#include "data/json_utils.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/base/log.hpp"
#include "engine/core/director.hpp"
#include "host/port.hpp"

namespace {

engine::RefPtr<NativeMessageUtils> g_bridge;

}  // namespace

NativeMessageUtils* NativeMessageUtils::getInstance() {
    // Made on first use, so the first call after freeInstance() gives a new bridge without
    // callbacks.
    if (!g_bridge) {
        g_bridge = engine::makeRef<NativeMessageUtils>();
        g_bridge->setName("NativeMessageUtils");
        g_bridge->scheduleUpdate();
    }
    return g_bridge.get();
}

void NativeMessageUtils::freeInstance() {
    if (!g_bridge) return;
    g_bridge->unscheduleUpdate();
    // Replies still waiting as actions are dropped here. Leaving the parent gives up the tree's
    // reference, so the bridge does not live on there after the reset.
    g_bridge->stopAllActions();
    g_bridge->removeFromParent();
    g_bridge.reset();
}

void NativeMessageUtils::attachToNotification() {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getNotificationNode()) director->setNotificationNode(engine::Node::create());
    NativeMessageUtils* bridge = getInstance();
    // A repeated call changes nothing. A bridge under another parent is detached first, and
    // g_bridge keeps it alive between the two steps.
    if (bridge->getParent() != director->getNotificationNode()) {
        bridge->removeFromParent();
        director->getNotificationNode()->addChild(bridge);
    }
}

void NativeMessageUtils::sendMessage(const std::string& method, const DataValue& parameters) {
    host::Port* port = host::getPort();
    if (!port) return;
    DataMap message{{"method", DataValue(method)}, {"parameters", parameters}};
    std::string text = Lirana::JsonUtils::getJsonFromValue(DataValue(std::move(message)), false);
    if (text.empty()) return;
    port->send(text);
}

void NativeMessageUtils::addCallback(const std::string& method, Callback callback) {
    // One callback per name: registering again replaces the earlier one.
    _callbacks[method] = std::move(callback);
}

void NativeMessageUtils::removeCallback(const std::string& method) { _callbacks.erase(method); }

void NativeMessageUtils::receiveMessage(const std::string& method, const DataValue& parameters) {
    if (!hasCallback(method)) {
        engine::logf(engine::LogLevel::DEBUG, "bridge: no handler for \"%s\"; dropped", method.c_str());
        return;
    }
    engine::WeakRef<NativeMessageUtils> self(this);
    // Name and parameters are captured by copy, because the caller's references may be gone when
    // the action runs. The weak reference covers a bridge freed in between.
    runAction(engine::CallFunc::create([self, method, parameters]() {
        // Looked up again: the callback may have been removed since the message arrived.
        NativeMessageUtils* bridge = self.get();
        if (!bridge) return;
        auto it = bridge->_callbacks.find(method);
        if (it == bridge->_callbacks.end()) return;
        Callback callback = it->second;  // it may remove itself while it runs
        callback(parameters);
    }));
}

void NativeMessageUtils::receiveMessageInternal(const std::string& text) {
    DataValue message = Lirana::JsonUtils::getValueFromJson(text);
    if (message.getType() != DataValue::Type::MAP) {
        engine::logWarning("bridge: inbound text is not a JSON object; dropped");
        return;
    }
    const DataMap& map = message.asValueMap();
    auto method = map.find("method");
    // Only a "method" of the wrong type is refused. A missing one goes on as an empty name and
    // missing "parameters" as a null value.
    if (method != map.end() && method->second.getType() != DataValue::Type::STRING) {
        engine::logWarning("bridge: inbound \"method\" is not a string; dropped");
        return;
    }
    auto parameters = map.find("parameters");
    getInstance()->receiveMessage(method == map.end() ? std::string() : method->second.asString(),
                                  parameters == map.end() ? DataValue() : parameters->second);
}

void NativeMessageUtils::update(float /*dt*/) {
    host::Port* port = host::getPort();
    if (!port) return;
    // Set again before every pump, so a port connected or exchanged after start-up also gets the
    // handler.
    port->setInboundHandler(&NativeMessageUtils::receiveMessageInternal);
    port->pump();
}
