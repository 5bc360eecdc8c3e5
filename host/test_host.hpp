#pragma once

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "host/port.hpp"

namespace host {

// A scriptable host side for tests: records every outbound message with the frame it was sent in
// and answers by rule, at once, after a number of frames, or from another thread.
class TestHost : public Port {
public:
    enum class Timing { AT_ONCE, AFTER_FRAMES, FROM_THREAD };

    struct Sent {
        unsigned long long frame;
        std::string method;
        std::string parameters;  // compact JSON
        std::string text;
    };

    ~TestHost() override;

    // When `method` is sent, answer with `replyMethod` and `replyParameters` (JSON text).
    void replyTo(std::string method, std::string replyMethod, std::string replyParameters,
                 Timing timing = Timing::AT_ONCE, unsigned frames = 0);

    // Inbound messages as the host would send them, and raw texts of any shape.
    void sendMessage(const std::string& method, const std::string& parametersJson);
    void sendRaw(std::string text);
    void sendRawFromThread(std::string text);

    // Waits for every reply thread started so far.
    void joinThreads();

    const std::vector<Sent>& sent() const { return _sent; }
    std::size_t count(const std::string& method) const;
    const Sent* last(const std::string& method) const;
    void clearSent() { _sent.clear(); }

protected:
    void onSend(const std::string& text) override;
    void onFrame() override;

private:
    struct Rule {
        std::string method;
        std::string replyMethod;
        std::string replyParameters;
        Timing timing;
        unsigned frames;
    };
    struct Due {
        unsigned long long frame;
        std::string text;
    };

    std::vector<Rule> _rules;
    std::vector<Due> _due;
    std::vector<Sent> _sent;
    std::vector<std::thread> _threads;
};

}  // namespace host
