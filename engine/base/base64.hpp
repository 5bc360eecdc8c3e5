#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// Standard base64 with optional '=' padding; whitespace (line breaks in data files) is skipped.
// None for any other character or a truncated group.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

}  // namespace engine
