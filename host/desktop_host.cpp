#include "host/desktop_host.hpp"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/log.hpp"
#include "host/message_text.hpp"

namespace host {

namespace {

std::string jsonString(const std::string& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    return buffer.GetString();
}

}  // namespace

DesktopHost::DesktopHost(std::string packageId) : _packageId(std::move(packageId)) {}

void DesktopHost::onSend(const std::string& text) {
    auto message = parseMessageText(text);
    if (!message) {
        engine::logWarning("host: outbound text is not a message object; ignored");
        return;
    }
    const std::string& method = message->method;
    if (method == PACKAGE_ID_REQUEST) {
        receive(makeMessageText(PACKAGE_ID_REPLY, "{\"pid\":" + jsonString(_packageId) + "}"));
    } else if (method == "getTapjoyPoints") {
        receive(makeMessageText("onTapjoyCallback", "{\"points\":0}"));
    } else if (method == "vibrateDevice") {
        engine::logInfo("host: vibrate");
    } else if (method == "openUrl") {
        engine::logf(engine::LogLevel::INFO, "host: open url %s",
                     stringParameter(*message, "url").value_or("").c_str());
    } else if (method == "openRateUrl") {
        engine::logInfo("host: open the rating page");
    } else if (method == "LogAppView" || method == "LogAppEvent" || method == "LogFlurryEvent") {
        engine::logf(engine::LogLevel::INFO, "host: analytics %s %s", method.c_str(), message->parameters.c_str());
    } else {
        engine::logf(engine::LogLevel::DEBUG, "host: %s is not available on a desktop", method.c_str());
    }
}

}  // namespace host
