/*
 * Both send forms end in onSend, while receive fills a queue that pump empties. The mutex guards
 * only that queue; the handler and the frame counter are left to the main thread.
 */
#include "host/port.hpp"

#include <utility>

#include "host/message_text.hpp"

namespace host {

namespace {
Port* g_port = nullptr;
}

void Port::send(const std::string& text) { onSend(text); }

void Port::send(std::string_view method, std::string_view parametersJson) {
    onSend(makeMessageText(method, parametersJson));
}

void Port::receive(std::string text) {
    std::lock_guard<std::mutex> lock(_mutex);
    _inbound.push_back(std::move(text));
}

void Port::setInboundHandler(InboundHandler handler) { _handler = std::move(handler); }

std::size_t Port::pump() {
    ++_frame;
    // Runs before the queue is taken, so texts received here go out in this same pump.
    onFrame();
    std::deque<std::string> batch;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Handlers run without the lock, so they may call receive; such texts wait for the next
        // pump.
        batch.swap(_inbound);
    }
    std::size_t delivered = 0;
    for (const std::string& text : batch) {
        // Copy: the handler may replace itself while it runs.
        InboundHandler handler = _handler;
        if (handler) {
            handler(text);
            ++delivered;
        }
    }
    return delivered;
}

std::size_t Port::pendingCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _inbound.size();
}

Port* getPort() { return g_port; }
void setPort(Port* port) { g_port = port; }

}  // namespace host
