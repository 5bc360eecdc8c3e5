/*
 * Exercises the message bridge from both ends: what the game sends is read back from a test host,
 * and what that host sends is watched through registered callbacks. The fixture gives every test a
 * host port, a director running a plain scene, and an attached bridge. Tests then register
 * handlers, send, and step frames by hand, since delivery happens during a frame and not inside
 * the host's call. The listener node ties a registration to its time in the scene.
 */
#include "services/native_message_utils.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"
#include "host/test_host.hpp"
#include "tests/support/log_capture.hpp"

namespace {

class BridgeTest : public testing::Test {
protected:
    void SetUp() override {
        host::setPort(&port);
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        NativeMessageUtils::attachToNotification();
        bridge = NativeMessageUtils::getInstance();
    }
    void TearDown() override {
        NativeMessageUtils::freeInstance();
        engine::Director::freeInstance();
        // Cleared last because the port is a member of the fixture: a host pointer left behind
        // would dangle once this test object is destroyed.
        host::setPort(nullptr);
    }
    void frame() { engine::Director::getInstance()->step(1.0f / 60); }

    host::TestHost port;
    NativeMessageUtils* bridge = nullptr;
};

TEST_F(BridgeTest, OutboundTextsCarryMethodAndParameters) {
    NativeMessageUtils::sendMessage("vibrateDevice", DataValue());
    NativeMessageUtils::sendMessage("openUrl", DataValue(DataMap{{"url", DataValue("https://example.org")}}));
    ASSERT_EQ(port.sent().size(), 2u);
    EXPECT_EQ(port.sent()[0].method, "vibrateDevice");
    // A null value is still written out as the JSON text null, not as an empty text.
    EXPECT_EQ(port.sent()[0].parameters, "null");
    EXPECT_EQ(port.sent()[1].parameters, "{\"url\":\"https://example.org\"}");
}

// A screen that wants the offer-wall answer while it is shown.
class PointsListener : public engine::Node {
public:
    void onEnter() override {
        engine::Node::onEnter();
        NativeMessageUtils::getInstance()->addCallback("onTapjoyCallback", [this](const DataValue& p) {
            // A payload that is not a map counts as 0, as at() is only meant for maps. Adding up
            // instead of assigning makes a double delivery visible: 5 sent once must not become
            // 10.
            points += p.getType() == DataValue::Type::MAP ? p.asValueMap().at("points").asInt() : 0;
        });
    }
    // The handler captures this node, so it has to be removed before the node can be destroyed, or
    // the bridge would call into a dead object.
    void onExit() override {
        NativeMessageUtils::getInstance()->removeCallback("onTapjoyCallback");
        engine::Node::onExit();
    }
    int points = 0;
};

TEST_F(BridgeTest, AReplyFromAnotherThreadReachesItsHandlerOnTheNextFrame) {
    int calls = 0;
    bridge->addCallback("onTapjoyCallback", [&](const DataValue&) { ++calls; });
    port.replyTo("getTapjoyPoints", "onTapjoyCallback", "{\"points\":7}", host::TestHost::Timing::FROM_THREAD);
    NativeMessageUtils::sendMessage("getTapjoyPoints", DataValue());
    // Joining first makes sure the reply has been handed over, so the zero below shows that its
    // arrival alone does not run the handler.
    port.joinThreads();
    EXPECT_EQ(calls, 0);
    frame();
    EXPECT_EQ(calls, 1);
}

TEST_F(BridgeTest, HandlersOfANodeReceiveOnlyWhileItIsInTheScene) {
    auto scene = engine::Scene::create();
    // This reference keeps the listener alive after its scene has been replaced, so its points can
    // still be read at the end.
    auto listener = engine::makeRef<PointsListener>();
    scene->addChild(listener);
    engine::Director::getInstance()->replaceScene(scene);
    // Gives the scene change a frame to take effect, so that onEnter has registered the handler
    // before the message is sent.
    frame();
    port.sendMessage("onTapjoyCallback", "{\"points\":5}");
    frame();
    EXPECT_EQ(listener->points, 5);

    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    frame();
    EXPECT_FALSE(bridge->hasCallback("onTapjoyCallback"));
    port.sendMessage("onTapjoyCallback", "{\"points\":6}");
    frame();
    frame();
    // The 6 must not be added: a handler still registered would make this 11.
    EXPECT_EQ(listener->points, 5);
}

TEST_F(BridgeTest, ACallbackThatRemovesItselfWhileRunningIsSafe) {
    struct Counter {
        int calls = 0;
    };
    auto counter = std::make_shared<Counter>();
    bridge->addCallback("once", [this, counter](const DataValue&) {
        bridge->removeCallback("once");  // destroys the stored callback and its captures
        // Uses a capture after the removal, which works only if the bridge keeps the running
        // closure alive until it returns.
        ++counter->calls;
    });
    // Both messages are waiting before the first frame. The first one removes the handler, so the
    // second finds nobody and the count stays at 1.
    port.sendMessage("once", "null");
    port.sendMessage("once", "null");
    frame();
    frame();
    EXPECT_EQ(counter->calls, 1);
    EXPECT_FALSE(bridge->hasCallback("once"));
}

TEST_F(BridgeTest, RepliesFromAnotherThreadArriveOnALaterFrameAndOnlyWhileRegistered) {
    std::vector<int> points;
    // Registered first under the same name and expected to be replaced by the next call; if it
    // still ran, a -1 would show up beside the 7.
    bridge->addCallback("onTapjoyCallback", [&](const DataValue&) { points.push_back(-1); });
    bridge->addCallback("onTapjoyCallback", [&](const DataValue& p) {
        points.push_back(p.getType() == DataValue::Type::MAP ? p.asValueMap().at("points").asInt() : -2);
    });
    port.replyTo("getTapjoyPoints", "onTapjoyCallback", "{\"points\":7}", host::TestHost::Timing::FROM_THREAD);
    NativeMessageUtils::sendMessage("getTapjoyPoints", DataValue());
    port.joinThreads();
    EXPECT_TRUE(points.empty());  // never inside the host's call
    frame();
    frame();
    EXPECT_EQ(points, std::vector<int>{7});

    // Removed after the reply arrived but before the action step: not called.
    port.sendMessage("onTapjoyCallback", "{\"points\":8}");
    bridge->removeCallback("onTapjoyCallback");
    frame();
    frame();
    EXPECT_EQ(points, std::vector<int>{7});
}

TEST_F(BridgeTest, HostilePayloadsAreDroppedWithoutDisturbingLaterMessages) {
    testing_support::LogCapture log;
    std::vector<DataValue> got;
    bridge->addCallback("m", [&](const DataValue& p) { got.push_back(p); });
    bridge->addCallback("", [&](const DataValue&) { got.push_back(DataValue("unnamed")); });
    // Would catch the number 7 if it were turned into text to find a handler; "seven" is not among
    // the expected results.
    bridge->addCallback("7", [&](const DataValue&) { got.push_back(DataValue("seven")); });
    for (const char* text : {"[1,2,3]", "not json", "{\"method\":\"m\",", "\"m\"", "{\"method\":7}",
                             "{\"method\":[\"m\"]}", "{\"method\":\"m\"}"}) {
        port.sendRaw(text);
    }
    port.sendRaw("{\"parameters\":{\"a\":1}}");
    port.sendRaw(std::string(200000, '['));
    port.sendMessage("m", "{\"points\":\"many\"}");
    frame();
    frame();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].isNull());  // without "parameters": null
    EXPECT_EQ(got[1].asString(), "unnamed");
    EXPECT_EQ(got[2].asValueMap().at("points").asString(), "many");
    // The five are the array, the plain words, the cut-off object, the bare string and the long
    // run of brackets. The two below are the methods given as a number and as an array.
    EXPECT_EQ(log.count("not a JSON object"), 5);
    EXPECT_EQ(log.count("\"method\" is not a string"), 2);
}

}  // namespace
