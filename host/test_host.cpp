/*
 * Each outbound text is recorded and then compared with the rules, whose replies are queued at
 * once, held in a list until their frame, or sent from a new thread. All three ways end in
 * receive, so a pump is still needed to deliver them.
 */
#include "host/test_host.hpp"

#include <utility>

#include "host/message_text.hpp"

namespace host {

// The threads use this object, and destroying a std::thread that is still joinable ends the
// process.
TestHost::~TestHost() { joinThreads(); }

void TestHost::replyTo(std::string method, std::string replyMethod, std::string replyParameters, Timing timing,
                       unsigned frames) {
    _rules.push_back({std::move(method), std::move(replyMethod), std::move(replyParameters), timing, frames});
}

void TestHost::sendMessage(const std::string& method, const std::string& parametersJson) {
    receive(makeMessageText(method, parametersJson));
}

void TestHost::sendRaw(std::string text) { receive(std::move(text)); }

void TestHost::sendRawFromThread(std::string text) {
    _threads.emplace_back([this, text = std::move(text)]() mutable { receive(std::move(text)); });
}

void TestHost::joinThreads() {
    for (std::thread& thread : _threads) {
        if (thread.joinable()) thread.join();
    }
    _threads.clear();
}

std::size_t TestHost::count(const std::string& method) const {
    std::size_t n = 0;
    for (const Sent& sent : _sent) n += sent.method == method ? 1 : 0;
    return n;
}

// The pointer refers into the record, so a later send or clearSent can invalidate it.
const TestHost::Sent* TestHost::last(const std::string& method) const {
    for (auto it = _sent.rbegin(); it != _sent.rend(); ++it) {
        if (it->method == method) return &*it;
    }
    return nullptr;
}

void TestHost::onSend(const std::string& text) {
    auto message = parseMessageText(text);
    // Text that does not parse is recorded too, with an empty method and "null" parameters.
    Sent sent{frame(), message ? message->method : std::string(), message ? message->parameters : "null", text};
    _sent.push_back(sent);
    if (!message) return;
    // Every matching rule answers, in the order the rules were added.
    for (const Rule& rule : _rules) {
        if (rule.method != message->method) continue;
        std::string reply = makeMessageText(rule.replyMethod, rule.replyParameters);
        switch (rule.timing) {
            case Timing::AT_ONCE: receive(std::move(reply)); break;
            // Sent in frame 10 with frames 2, the reply is due at the pump that starts frame 12;
            // with frames 0 it goes out at the next pump.
            case Timing::AFTER_FRAMES: _due.push_back({frame() + rule.frames, std::move(reply)}); break;
            case Timing::FROM_THREAD: sendRawFromThread(std::move(reply)); break;
        }
    }
}

void TestHost::onFrame() {
    // Replies due by this frame enter the queue now and are delivered by this pump.
    std::vector<Due> later;
    for (Due& due : _due) {
        if (due.frame <= frame()) {
            receive(std::move(due.text));
        } else {
            later.push_back(std::move(due));
        }
    }
    // Keeps the replies not yet due, in their original order.
    _due.swap(later);
}

}  // namespace host
