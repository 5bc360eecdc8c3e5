#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace host {

// The one channel between the game library and the platform around it. Messages both ways are
// texts of one JSON object {"method": name, "parameters": value}. Outbound texts go to the host
// side through `send`; inbound texts may arrive on any thread through `receive`, wait in a queue
// and are handed to the inbound handler on the main thread by `pump`, once per frame.
class Port {
public:
    using InboundHandler = std::function<void(const std::string& text)>;

    Port() = default;
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    virtual ~Port() = default;

    // Main thread: hand a message text to the host side.
    void send(const std::string& text);
    // Main thread: the same for a named message; `parametersJson` is JSON text, null when empty.
    void send(std::string_view method, std::string_view parametersJson);

    // Any thread: queue a message text from the host side for the main thread.
    void receive(std::string text);

    // Main thread: the handler that takes inbound texts. Looked up again for every delivered text,
    // so a handler may replace or clear itself while it runs.
    void setInboundHandler(InboundHandler handler);

    // Main thread, once per frame: lets the host side act on the frame, then delivers every text
    // queued before this call. Answers how many texts were delivered.
    std::size_t pump();

    std::size_t pendingCount() const;
    unsigned long long frame() const { return _frame; }

protected:
    // The host side's reaction to an outbound text.
    virtual void onSend(const std::string& text) = 0;
    // Called at the start of every pump, after the frame counter moved on.
    virtual void onFrame() {}

private:
    mutable std::mutex _mutex;
    std::deque<std::string> _inbound;
    InboundHandler _handler;
    unsigned long long _frame = 0;
};

// The port the game library talks to; none until the runner or a test installs one.
Port* getPort();
void setPort(Port* port);

}  // namespace host
