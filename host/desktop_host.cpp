/*
 * Answers outbound messages by matching the method name against a chain of cases. Replies go
 * through receive, so they wait in the port's queue and reach the game at a pump, not inside the
 * send that caused them. Methods without a reply end as a log line.
 */
#include "host/desktop_host.hpp"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/log.hpp"
#include "host/message_text.hpp"

namespace host {

namespace {

// The result includes the surrounding quotes, with special characters escaped: a"b becomes "a\"b".
// This lets the package identifier be joined into JSON text as it is.
std::string jsonString(const std::string& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    return buffer.GetString();
}

// Addresses come from a server: no control characters reach the terminal.
std::string printable(std::string text) {
    for (char& c : text) {
        // Where char is signed, bytes from 0x80 up would compare as negative and be replaced; the
        // cast keeps UTF-8 text whole.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return text;
}

// The reply a signed-out player gets to a request that expects one; null when none is expected.
const char* notSignedInReply(const std::string& method) {
    // Names starting with onFacebook are answered through onFacebookCallback, the others here
    // through onGoogleGamesCallback. The "type" tells replies on the same callback apart.
    if (method == "onFacebookSignIn") return R"({"type":"SignIn","status":0})";
    if (method == "onFacebookPostScore") return R"({"type":"PostScore","status":0})";
    if (method == "onGoogleGamesSigninCheck") return R"({"type":"SignInCheck","status":0})";
    if (method == "onGoogleGamesSignIn") return R"({"type":"SignIn","status":0,"successful":0})";
    if (method == "onGoogleGamesLoadScore") return R"({"type":"LoadScore","status":0})";
    // Null lets the chain in onSend go on to its later cases.
    return nullptr;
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
    } else if (const char* reply = notSignedInReply(method)) {
        // No account on a desktop: every sign-in fails at once, so waiting completions still run.
        receive(makeMessageText(method.rfind("onFacebook", 0) == 0 ? "onFacebookCallback" : "onGoogleGamesCallback",
                                reply));
    } else if (method == "vibrateDevice") {
        engine::logInfo("host: vibrate");
    } else if (method == "openUrl") {
        // A missing or non-string "url" is logged as an empty address.
        engine::logf(engine::LogLevel::INFO, "host: open url %s",
                     printable(stringParameter(*message, "url").value_or("")).c_str());
    } else if (method == "openRateUrl") {
        engine::logInfo("host: open the rating page");
    } else if (method == "LogAppView" || method == "LogAppEvent" || method == "LogFlurryEvent") {
        engine::logf(engine::LogLevel::INFO, "host: analytics %s %s", method.c_str(), message->parameters.c_str());
    } else {
        engine::logf(engine::LogLevel::DEBUG, "host: %s is not available on a desktop", method.c_str());
    }
}

}  // namespace host
