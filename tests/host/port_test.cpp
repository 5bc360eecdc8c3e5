/*
 * Passes texts through the host ports and checks when and how replies come back. An inbound text
 * is queued by whichever thread sends it and reaches the handler during a pump, so the tests pump
 * before they look for replies. The test host answers by rules set beforehand and counts pumps as
 * frames; the desktop host answers with fixed replies. The message text functions at the end are
 * checked on malformed and unusual input.
 */
#include "host/port.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/desktop_host.hpp"
#include "host/message_text.hpp"
#include "host/test_host.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using host::TestHost;

struct Collector {
    std::vector<std::string> texts;
    void attach(host::Port& port) {
        // The handler keeps a pointer to this collector, so the port must not be pumped after the
        // collector is gone unless another handler has been set.
        port.setInboundHandler([this](const std::string& text) { texts.push_back(text); });
    }
};

TEST(PortTest, InboundTextsWaitForTheNextPumpWhateverThreadSentThem) {
    TestHost port;
    Collector collector;
    collector.attach(port);
    port.sendRaw("{\"method\":\"a\"}");
    port.sendRawFromThread("{\"method\":\"b\"}");
    // Without the join the second text might not be queued yet, and the count of 2 below would
    // depend on thread timing.
    port.joinThreads();
    EXPECT_TRUE(collector.texts.empty());
    EXPECT_EQ(port.pendingCount(), 2u);
    EXPECT_EQ(port.pump(), 2u);
    EXPECT_EQ(collector.texts.size(), 2u);
    EXPECT_EQ(port.pump(), 0u);
}

TEST(PortTest, AHandlerThatClearsItselfStopsLaterDeliveriesOfTheSameBatch) {
    TestHost port;
    int calls = 0;
    port.setInboundHandler([&](const std::string&) {
        ++calls;
        // Replaces the handler while it is running, so the port has to keep the running one alive
        // until it returns.
        port.setInboundHandler(nullptr);
    });
    port.sendRaw("1");
    port.sendRaw("2");
    // Both texts are taken off the queue in this pump. The second finds no handler and is dropped
    // rather than kept for later.
    port.pump();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(port.pendingCount(), 0u);
}

TEST(PortTest, TestHostRecordsFramesAndRepliesByRule) {
    TestHost port;
    Collector collector;
    collector.attach(port);
    // Each rule names the method to wait for, the reply's method and its parameters. With no
    // timing given, the reply arrives at the next pump.
    port.replyTo("now", "r-now", "{\"v\":1}");
    port.replyTo("later", "r-later", "null", TestHost::Timing::AFTER_FRAMES, 3);
    port.replyTo("thread", "r-thread", "[]", TestHost::Timing::FROM_THREAD);

    port.pump();  // frame 1
    port.send("now", "null");
    port.send("later", "{\"x\":2}");
    port.send("thread", "");
    // The threaded reply has to be in the queue before frame 2, or the count of 2 there would be a
    // matter of luck.
    port.joinThreads();
    ASSERT_EQ(port.sent().size(), 3u);
    EXPECT_EQ(port.sent()[1].frame, 1u);
    EXPECT_EQ(port.last("later")->parameters, "{\"x\":2}");

    port.pump();  // frame 2: the immediate and the threaded reply
    ASSERT_EQ(collector.texts.size(), 2u);
    port.pump();  // frame 3
    EXPECT_EQ(collector.texts.size(), 2u);
    port.pump();  // frame 4 = sent frame + 3
    ASSERT_EQ(collector.texts.size(), 3u);
    auto reply = host::parseMessageText(collector.texts[2]);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->method, "r-later");
    EXPECT_EQ(reply->parameters, "null");
}

TEST(PortTest, DesktopHostPrintsAddressesWithoutControlCharacters) {
    testing_support::LogCapture log;
    host::DesktopHost port;
    // The raw string leaves the escapes to the JSON parser, which turns them into a real escape
    // character and a line break. Each is printed as a question mark, and the printable "[2J"
    // between them stays.
    port.send(host::makeMessageText("openUrl", R"({"url":"http://a.example/\u001b[2Jx\n"})"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("open url http://a.example/?[2Jx?"), std::string::npos) << log.lines()[0];
}

TEST(PortTest, DesktopHostAnswersThePackageIdentifier) {
    host::DesktopHost port("org.example.game");
    Collector collector;
    collector.attach(port);
    port.send(host::makeMessageText(host::PACKAGE_ID_REQUEST, "null"));
    // Neither this request nor the malformed text after it may produce a reply, so one text in
    // total is expected.
    port.send(host::makeMessageText("vibrateDevice", "null"));
    port.send("not json at all");
    port.pump();
    ASSERT_EQ(collector.texts.size(), 1u);
    auto reply = host::parseMessageText(collector.texts[0]);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->method, host::PACKAGE_ID_REPLY);
    EXPECT_EQ(host::stringParameter(*reply, "pid").value_or(""), "org.example.game");
}

TEST(PortTest, DesktopHostAnswersRequestsThatWaitForAReplyAsASignedOutPlayer) {
    struct Case {
        const char* request;
        const char* replyMethod;  // null: no reply
        const char* replyParameters;
    };
    const Case cases[] = {
        {"getTapjoyPoints", "onTapjoyCallback", R"({"points":0})"},
        {"onFacebookSignIn", "onFacebookCallback", R"({"type":"SignIn","status":0})"},
        {"onFacebookPostScore", "onFacebookCallback", R"({"type":"PostScore","status":0})"},
        {"onGoogleGamesSigninCheck", "onGoogleGamesCallback", R"({"type":"SignInCheck","status":0})"},
        {"onGoogleGamesSignIn", "onGoogleGamesCallback", R"({"type":"SignIn","status":0,"successful":0})"},
        {"onGoogleGamesLoadScore", "onGoogleGamesCallback", R"({"type":"LoadScore","status":0})"},
        {"onFacebookShareApp", nullptr, nullptr},
        {"onGoogleGamesSubmitScore", nullptr, nullptr},
        {"showInterstitialAd", nullptr, nullptr},
        {"ShareTwitter", nullptr, nullptr},
    };
    host::DesktopHost port;
    for (const Case& c : cases) {
        Collector collector;
        // Replaces the handler of the previous round, whose collector no longer exists. Nothing is
        // pumped in between.
        collector.attach(port);
        port.send(host::makeMessageText(c.request, "null"));
        port.pump();
        if (!c.replyMethod) {
            EXPECT_TRUE(collector.texts.empty()) << c.request;
            // Only the absence of a reply matters here; there is nothing to parse.
            continue;
        }
        ASSERT_EQ(collector.texts.size(), 1u) << c.request;
        auto reply = host::parseMessageText(collector.texts[0]);
        ASSERT_TRUE(reply) << c.request;
        EXPECT_EQ(reply->method, c.replyMethod);
        EXPECT_EQ(reply->parameters, c.replyParameters);
    }
}

TEST(MessageTextTest, HostileTextsAreRefusedAndShapesNormalised) {
    struct Case {
        std::string text;
        bool accepted;
        std::string method;
        std::string parameters;
    };
    // A method that is missing or not a string becomes empty, and missing parameters become
    // "null". A top-level array is refused, as is text after the object. The last case is
    // well-formed JSON, refused for its 5000 nested arrays alone.
    const std::vector<Case> cases = {
        {"{\"method\":\"m\",\"parameters\":{\"a\":1}}", true, "m", "{\"a\":1}"},
        {"{\"parameters\":5}", true, "", "5"},
        {"{\"method\":7}", true, "", "null"},
        {"[1,2]", false, "", ""},
        {"{\"method\":", false, "", ""},
        {"{} trailing", false, "", ""},
        {"", false, "", ""},
        {std::string(100000, '['), false, "", ""},
        {"{\"method\":\"m\",\"parameters\":" + std::string(5000, '[') + std::string(5000, ']') + "}", false, "", ""},
    };
    for (const Case& c : cases) {
        auto message = host::parseMessageText(c.text);
        // Cut to 40 characters because one of the texts is 100000 long and would flood a failure
        // message.
        EXPECT_EQ(message.has_value(), c.accepted) << c.text.substr(0, 40);
        if (message && c.accepted) {
            EXPECT_EQ(message->method, c.method);
            EXPECT_EQ(message->parameters, c.parameters);
        }
    }
    EXPECT_EQ(host::makeMessageText("m", ""), "{\"method\":\"m\",\"parameters\":null}");
    // A number written as a string is not converted, so the result is empty rather than 3.
    EXPECT_FALSE(host::intParameter(*host::parseMessageText("{\"parameters\":{\"points\":\"3\"}}"), "points"));
}

}  // namespace
