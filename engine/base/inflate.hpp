#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// Inflates gzip or zlib data (the header tells which). None when the data is corrupt, truncated, or would
// inflate to more than `maxSize` bytes, so a small forged file cannot exhaust memory.
std::optional<std::vector<uint8_t>> inflateBytes(const uint8_t* data, size_t size, size_t maxSize);

// Whether the bytes begin like gzip or zlib data.
bool looksCompressed(const uint8_t* data, size_t size);

}  // namespace engine
