#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// A tiny HTTP/1.1 server on 127.0.0.1 and a free port, serving fixed routes from its own thread.
// It stops when destroyed, or by itself after a minute, so a stuck test cannot keep it alive.
class LoopbackHttpServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        bool sendLength = true;  // without it the body ends when the connection closes
        bool hang = false;       // read the request, never answer
    };

    explicit LoopbackHttpServer(std::map<std::string, Route> routes);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string url(const std::string& path) const;
    int requestCount() const { return _requests; }

private:
    void run();
    void serve(int client);

    std::map<std::string, Route> _routes;
    int _listener = -1;
    int _port = 0;
    std::atomic<bool> _stop{false};
    std::atomic<int> _requests{0};
    std::vector<int> _hanging;
    std::thread _thread;
};

}  // namespace testing_support
