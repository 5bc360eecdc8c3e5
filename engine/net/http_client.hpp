#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.hpp"

namespace engine {

struct HttpResponse {
    bool completed = false;  // a response arrived in full; false for timeouts, refusals and the like
    long status = 0;         // the HTTP status, 0 without a response
    std::vector<uint8_t> body;
    std::string error;  // why it did not complete

    bool ok() const { return completed && status >= 200 && status < 300; }
};

struct HttpRequestOptions {
    long connectTimeoutMs = 10000;
    long totalTimeoutMs = 10000;
    size_t maxBodyBytes = 4u << 20;
};

// Asynchronous GETs on one libcurl multi handle, without threads of our own: `poll` advances every
// transfer without blocking and runs the callbacks of finished ones, on the calling (main) thread.
// While requests are pending the client polls itself once per frame through the director's scheduler
// (when there is a director; otherwise the owner of the loop calls `poll`).
class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    using RequestId = uint64_t;

    static HttpClient& getInstance();
    // Drops every transfer without calling back.
    static void freeInstance();

    // `url` must be absolute http or https; anything else fails (called back on the next poll).
    // With an owner, the request is cancelled without calling back once the owner is gone.
    RequestId get(const std::string& url, Callback callback, const HttpRequestOptions& options = {});
    RequestId get(const std::string& url, WeakRef<Ref> owner, Callback callback,
                  const HttpRequestOptions& options = {});
    // Stops a request; its callback never runs.
    void cancel(RequestId id);

    // Not to be called from a callback (a nested call does nothing); callbacks must not free the client.
    void poll();
    size_t getPendingCount() const;

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

private:
    struct Transfer;
    HttpClient();
    RequestId start(const std::string& url, bool owned, WeakRef<Ref> owner, Callback callback,
                    const HttpRequestOptions& options);
    void finish(Transfer& transfer, int curlCode);
    static size_t writeBody(char* data, size_t size, size_t count, void* transfer);
    void followFrames(bool follow);

    void* _multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> _transfers;
    std::vector<std::unique_ptr<Transfer>> _delivering;  // finished, their callbacks running
    RequestId _nextId = 1;
    bool _polling = false;
};

}  // namespace engine
