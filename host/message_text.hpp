#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// Names the host side itself speaks; the rest of the catalogue belongs to the game library.
inline constexpr const char* PACKAGE_ID_REQUEST = "getPackageId";
inline constexpr const char* PACKAGE_ID_REPLY = "onPackageIdCallback";

// One message as the host side sees it: the method and the parameters as compact JSON text.
struct MessageText {
    std::string method;
    std::string parameters = "null";
};

// Parses a message text; none when it is not a JSON object. A missing or non-string "method" reads
// as the empty name, missing "parameters" as null. Deep nesting is refused, never recursed into.
std::optional<MessageText> parseMessageText(std::string_view text);

// Builds the compact text of a message; `parametersJson` must be JSON (null when empty).
std::string makeMessageText(std::string_view method, std::string_view parametersJson);

// Reads a string or integer member of the parameters object; none when absent or of another type.
std::optional<std::string> stringParameter(const MessageText& message, const char* key);
std::optional<long long> intParameter(const MessageText& message, const char* key);

}  // namespace host
