#include "services/native_message_utils.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"
#include "host/test_host.hpp"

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
    EXPECT_EQ(port.sent()[0].parameters, "null");
    EXPECT_EQ(port.sent()[1].parameters, "{\"url\":\"https://example.org\"}");
}

TEST_F(BridgeTest, RepliesFromAnotherThreadArriveOnALaterFrameAndOnlyWhileRegistered) {
    std::vector<int> points;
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
    std::vector<DataValue> got;
    bridge->addCallback("m", [&](const DataValue& p) { got.push_back(p); });
    bridge->addCallback("", [&](const DataValue&) { got.push_back(DataValue("unnamed")); });
    for (const char* text : {"[1,2,3]", "not json", "{\"method\":\"m\",", "\"m\"", "{\"method\":\"m\"}"}) {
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
}

}  // namespace
