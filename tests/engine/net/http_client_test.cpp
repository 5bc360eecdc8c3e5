/*
 * Tests HttpClient against a server on the local machine, and with addresses it must refuse
 * without connecting. Requests are started with get, and their callbacks run only from a later
 * poll, called either by the test or by the Director's frames. Callbacks store what they receive
 * in locals of the test, so a test has to poll until its requests are settled before it checks
 * them or returns. Waiting is bounded by a deadline of 20 s.
 */
#include "engine/net/http_client.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/core/director.hpp"
#include "engine/core/scheduler.hpp"
#include "tests/support/loopback_http_server.hpp"

using namespace engine;
using testing_support::LoopbackHttpServer;

namespace {

class HttpClientTest : public testing::Test {
protected:
    // The client goes first, while the Director whose scheduler it registers with still exists.
    void TearDown() override {
        HttpClient::freeInstance();
        Director::freeInstance();
    }

    // Polls as a frame loop would until nothing is pending; the bound only keeps a broken client from hanging.
    static void pollUntilIdle() {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        HttpClient& client = HttpClient::getInstance();
        // Polls before testing the count, so at least one poll takes place even with nothing
        // pending.
        do {
            client.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (client.getPendingCount() > 0 && std::chrono::steady_clock::now() < giveUp);
        client.poll();
    }
};

}  // namespace

TEST_F(HttpClientTest, DeliversStatusAndBodyOrTheReasonItFailed) {
    LoopbackHttpServer server({
        {"/ok", {200, "<a>link</a><b>pic</b>"}},
        {"/missing", {404, "gone"}},
        {"/slow", {200, "", true, true}},
        {"/big", {200, std::string(5000, 'x')}},
        {"/big-unsized", {200, std::string(5000, 'y'), false}},
        {"/just-fits", {200, std::string(1024, 'z'), false}},
    });
    HttpRequestOptions small;
    // The limit is inclusive: the body of exactly 1024 bytes is accepted and those of 5000 are
    // not.
    small.maxBodyBytes = 1024;
    HttpRequestOptions impatient;
    impatient.totalTimeoutMs = 200;

    // A 404 is not ok yet has no error text, as the exchange itself worked. A body over the limit
    // keeps its status of 200 but is delivered empty, and a timeout leaves the status at 0. The
    // error column is matched as a substring, so an empty one matches anything.
    struct Case {
        const char* path;
        HttpRequestOptions options;
        bool ok;
        long status;
        size_t bodySize;
        const char* error;
    } cases[] = {
        {"/ok", {}, true, 200, 21, ""},
        {"/missing", {}, false, 404, 4, ""},
        {"/slow", impatient, false, 0, 0, "timed out"},
        {"/big", small, false, 200, 0, "larger than 1024"},
        {"/big-unsized", small, false, 200, 0, "larger than 1024"},
        {"/just-fits", small, true, 200, 1024, ""},
    };
    // An empty optional means the callback never ran, which differs from an empty reply. The
    // vector has its full size from the start, so callbacks can write to their slots by index.
    std::vector<std::optional<HttpResponse>> replies(std::size(cases));
    HttpClient& client = HttpClient::getInstance();
    // All requests are started before the first poll, so they are pending together. The index is
    // captured by value because the loop has moved on when a callback runs.
    for (size_t i = 0; i < std::size(cases); ++i)
        client.get(
            server.url(cases[i].path), [&replies, i](const HttpResponse& r) { replies[i] = r; }, cases[i].options);
    // Nothing is delivered outside a poll.
    for (const auto& r : replies) EXPECT_FALSE(r);
    pollUntilIdle();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.path);
        // Stops here if no reply came, since the lines below dereference it.
        ASSERT_TRUE(replies[i]);
        EXPECT_EQ(replies[i]->ok(), c.ok);
        EXPECT_EQ(replies[i]->status, c.status);
        EXPECT_EQ(replies[i]->body.size(), c.bodySize);
        EXPECT_NE(replies[i]->error.find(c.error), std::string::npos) << replies[i]->error;
    }
    EXPECT_EQ(std::string(replies[0]->body.begin(), replies[0]->body.end()), "<a>link</a><b>pic</b>");
    // Completed and ok are separate: the 404 arrived in full but does not count as a success.
    EXPECT_TRUE(replies[1]->completed);
}

TEST_F(HttpClientTest, RefusesWhatIsNotAbsoluteHttpOnTheNextPoll) {
    HttpClient& client = HttpClient::getInstance();
    std::vector<std::string> errors;
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "/relative", "", "http://a b"})
        client.get(url, [&](const HttpResponse& r) {
            EXPECT_FALSE(r.completed);
            errors.push_back(r.error);
        });
    // Even a refusal that needs no network waits for a poll, so get does not call back into its
    // caller.
    EXPECT_TRUE(errors.empty());
    // One poll without any waiting is enough for all five.
    client.poll();
    ASSERT_EQ(errors.size(), 5u);
    for (const std::string& e : errors) EXPECT_NE(e.find("absolute"), std::string::npos);
}

TEST_F(HttpClientTest, GoneOwnersAndCancelledRequestsAreNeverCalledBack) {
    LoopbackHttpServer server({{"/ok", {200, "hi"}}});
    HttpClient& client = HttpClient::getInstance();
    int called = 0;
    auto owner = makeRef<Ref>();
    auto keeper = makeRef<Ref>();
    // The weak reference does not keep the owner alive, so the reset below really destroys it.
    client.get(server.url("/ok"), WeakRef<Ref>(owner), [&](const HttpResponse&) { ++called; });
    auto cancelled = client.get(server.url("/ok"), [&](const HttpResponse&) { ++called; });
    std::optional<HttpResponse> kept;
    client.get(server.url("/ok"), WeakRef<Ref>(keeper), [&](const HttpResponse& r) {
        kept = r;
        // A callback may start the next request.
        client.get(server.url("/ok"), [&](const HttpResponse&) { ++called; });
    });
    // The owner goes and the cancel comes after a first poll, so both act on requests the client
    // has already begun to handle.
    client.poll();
    owner.reset();
    client.cancel(cancelled);
    // The request started inside the callback is pending too, so this waits for it as well.
    pollUntilIdle();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->ok());
    EXPECT_EQ(called, 1);  // only the request started from the callback
}

TEST_F(HttpClientTest, TheDirectorsFramesPollWhileRequestsArePending) {
    LoopbackHttpServer server({{"/ok", {200, "hi"}}});
    Director* director = Director::getInstance();
    HttpClient& client = HttpClient::getInstance();
    std::optional<HttpResponse> reply;
    client.get(server.url("/ok"), [&](const HttpResponse& r) { reply = r; });
    // Starting a request is what puts the client on the scheduler; the test has not polled or
    // stepped anything yet.
    EXPECT_TRUE(director->getScheduler()->isUpdateScheduled(&client));
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Only the Director is stepped here, so a reply shows that its frames do the polling.
    while (!reply && std::chrono::steady_clock::now() < giveUp) {
        director->step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->ok());
    // Idle, it stops following the frames.
    EXPECT_FALSE(director->getScheduler()->isUpdateScheduled(&client));
}
