/*
 * Answers HTTP requests on the loopback interface from one background thread, one client after
 * another. The socket is listening before the thread starts, so a client may connect as soon as
 * the constructor returns. Waits are short polls, which lets the thread notice the stop flag.
 */
#include "tests/support/loopback_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace testing_support {

LoopbackHttpServer::LoopbackHttpServer(std::map<std::string, Route> routes) : _routes(std::move(routes)) {
    _listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system for a free port; getsockname below finds out which one it chose.
    addr.sin_port = 0;
    if (_listener < 0 || bind(_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(_listener, 16) != 0)
        return;
    socklen_t len = sizeof addr;
    getsockname(_listener, reinterpret_cast<sockaddr*>(&addr), &len);
    _port = ntohs(addr.sin_port);
    _thread = std::thread([this] { run(); });
}

// The thread uses the listener and the list of hanging clients without a lock, so it must be
// joined before they are closed.
LoopbackHttpServer::~LoopbackHttpServer() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
    for (int fd : _hanging) close(fd);
    if (_listener >= 0) close(_listener);
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

void LoopbackHttpServer::run() {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!_stop && std::chrono::steady_clock::now() < giveUp) {
        pollfd p{_listener, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        int client = accept(_listener, nullptr, nullptr);
        if (client >= 0) serve(client);
    }
}

void LoopbackHttpServer::serve(int client) {
    std::string request;
    char buffer[1024];
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Reads up to the blank line that ends the headers, bounded by 16384 bytes and five seconds so
    // that a silent client cannot block the server.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384 && !_stop &&
           std::chrono::steady_clock::now() < giveUp) {
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        ssize_t n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, size_t(n));
    }
    ++_requests;
    // "GET /path HTTP/1.1"
    size_t start = request.find(' ') + 1, end = request.find(' ', start);
    std::string path = start > 0 && end != std::string::npos ? request.substr(start, end - start) : "";
    auto it = _routes.find(path);
    Route route = it != _routes.end() ? it->second : Route{404, "no such route", true, false};
    if (route.hang) {
        // Kept open so the client sees neither a reply nor a closed connection; the destructor
        // closes it.
        _hanging.push_back(client);
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " Status\r\nConnection: close\r\n";
    if (route.sendLength) head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    std::string reply = head + "\r\n" + route.body;
    for (size_t sent = 0; sent < reply.size() && !_stop;) {
        // send may take only part of the reply, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone away into an error instead of a SIGPIPE that would end the test process.
        ssize_t n = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += size_t(n);
    }
    close(client);
}

}  // namespace testing_support
