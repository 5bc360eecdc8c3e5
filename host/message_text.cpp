/*
 * Converts between message texts and their method and parameters, using rapidjson. Each parse goes
 * through parseDocument, which checks the nesting before the parser sees the text. Parameters are
 * kept as JSON text, so stringParameter and intParameter parse them again on each call.
 */
#include "host/message_text.hpp"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace host {

namespace {

// The 64th open level is still accepted; the 65th opening bracket refuses the text.
constexpr int MAX_DEPTH = 64;

// Counts nesting before parsing: rapidjson's DOM parser recurses once per level.
bool nestingWithinLimit(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        // Brackets inside strings are not nesting: {"a":"[["} has depth 1.
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > MAX_DEPTH) return false;
        } else if (c == '}' || c == ']') {
            // Stray closing brackets can take the count below zero; the parser rejects such text
            // afterwards.
            --depth;
        }
    }
    return true;
}

std::string compact(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// HasMember and operator[] rather than FindMember: comparing member iterators is ambiguous in C++20.
const rapidjson::Value* member(const rapidjson::Value& object, const char* key) {
    // Callers must pass an object. The pointer refers into that object's document and is valid
    // only while the document lives.
    return object.HasMember(key) ? &object[key] : nullptr;
}

bool parseDocument(std::string_view text, rapidjson::Document& document) {
    if (!nestingWithinLimit(text)) return false;
    document.Parse(text.data(), text.size());
    return !document.HasParseError();
}

}  // namespace

std::optional<MessageText> parseMessageText(std::string_view text) {
    rapidjson::Document document;
    if (!parseDocument(text, document) || !document.IsObject()) return std::nullopt;
    MessageText message;
    if (const rapidjson::Value* method = member(document, "method"); method && method->IsString()) {
        message.method.assign(method->GetString(), method->GetStringLength());
    }
    // Any JSON type is accepted here and written back without whitespace.
    if (const rapidjson::Value* parameters = member(document, "parameters")) message.parameters = compact(*parameters);
    return message;
}

std::string makeMessageText(std::string_view method, std::string_view parametersJson) {
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    // Stays null when the text is empty or does not parse, so the message is still built: method
    // "a" with empty text gives {"method":"a","parameters":null}.
    rapidjson::Value parameters;
    rapidjson::Document parsed;
    if (!parametersJson.empty() && parseDocument(parametersJson, parsed)) {
        // The parsed value belongs to its own document's allocator, so it is deep-copied into the
        // one that will hold it.
        parameters.CopyFrom(parsed, allocator);
    }
    document.AddMember("method",
                       rapidjson::Value(method.data(), static_cast<rapidjson::SizeType>(method.size()), allocator),
                       allocator);
    document.AddMember("parameters", parameters, allocator);
    return compact(document);
}

std::optional<std::string> stringParameter(const MessageText& message, const char* key) {
    rapidjson::Document document;
    if (!parseDocument(message.parameters, document) || !document.IsObject()) return std::nullopt;
    const rapidjson::Value* value = member(document, key);
    if (!value || !value->IsString()) return std::nullopt;
    return std::string(value->GetString(), value->GetStringLength());
}

std::optional<long long> intParameter(const MessageText& message, const char* key) {
    rapidjson::Document document;
    if (!parseDocument(message.parameters, document) || !document.IsObject()) return std::nullopt;
    const rapidjson::Value* value = member(document, key);
    // Numbers written with a fraction, such as 3.0, and integers beyond 64-bit signed range give
    // none.
    if (!value || !value->IsInt64()) return std::nullopt;
    return value->GetInt64();
}

}  // namespace host
